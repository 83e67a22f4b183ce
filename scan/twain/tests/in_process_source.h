// Test helper: the scanner's source module loaded into the test's own process beside the
// source's core, so that a case calls the source's steps directly while they read the module's
// strings and resources as inside the source; the session and switches start and end fresh.
#pragma once

#include <windows.h>

#include "image_filter_binding.h"
#include "source_session.h"
#include "source_switches.h"
#include "twain_fixture.h"

namespace m714e::test {

class InProcessSourceTest : public TwainSourceTest {
protected:
    void SetUp() override {
        TwainSourceTest::SetUp();
        source = LoadLibraryW(plat::windowsPath(scannerFolder() / "twainsource.ds").c_str());
        ASSERT_NE(source, nullptr);
        twainsource::Session().instance = source;
    }
    void TearDown() override {
        twainsource::UnbindImageFilter();
        twainsource::Session() = twainsource::SourceSession{};
        twainsource::Switches() = twainsource::SourceSwitches{};
        if (source) FreeLibrary(source);
    }
    HMODULE source = nullptr;
};

}  // namespace m714e::test
