// Test helper: the scanner's source installed on the case's machine as the host installs it,
// optionally with the simulated M714e running, and an application of the protocol with the
// source manager open.
#pragma once

#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "m714e_install.h"
#include "plat_ui.h"
#include "win/plat.h"
#include "win/plat_debug.h"
#include "sim_device.h"
#include "twain_app.h"

namespace m714e::test {

constexpr const char* kSourceName = "Corvane M714e Scanner";

inline std::filesystem::path scannerFolder() { return twainFolder() / "Corvane M714e"; }

// The engine draws text in the fonts of the machine's font folder: the dialogs' face, plain and
// bold, put there for a case that draws dialogs.
inline void installDialogFonts() {
    const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    std::filesystem::create_directories(fonts);
    for (int weight : {400, 700})
        std::filesystem::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", weight, false),
                                   fonts / (weight == 400 ? "DejaVuSans.ttf" : "DejaVuSans-Bold.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
}

// Every "StiCommand ..." line the recording device library reports while it lives.
class DeviceCallRecord {
public:
    DeviceCallRecord() {
        installModuleCopy("twain_devtunnel_recorder.so", scannerFolder() / "devtunnel.so");
        plat::setDebugSink([this](std::u16string_view text) {
            std::string line(text.begin(), text.end());
            if (line.rfind("StiCommand ", 0) == 0) {
                calls.push_back(line.substr(11));
                ticks.push_back(GetTickCount());
            }
        });
    }
    ~DeviceCallRecord() { plat::setDebugSink({}); }
    std::vector<std::string> calls;
    std::vector<DWORD> ticks;  // the platform clock at each call
};

// CAP_FEEDERLOADED as the application reads it: the return code, and the value on success.
inline TW_UINT16 feederLoaded(TwainApp& app, TW_UINT16& value) {
    TW_CAPABILITY cap{CAP_FEEDERLOADED, TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = app.ds(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    if (rc == TWRC_SUCCESS) {
        auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap.hContainer));
        value = TW_UINT16(one->Item);
        EXPECT_EQ(one->ItemType, TWTY_BOOL);
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
    }
    return rc;
}

// MSG_SET of a capability as one value.
inline TW_UINT16 setOneValue(TwainApp& app, TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(h));
    one->ItemType = type;
    one->Item = value;
    GlobalUnlock(h);
    TW_CAPABILITY c{cap, TWON_ONEVALUE, h};
    const TW_UINT16 rc = app.ds(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    GlobalFree(h);
    return rc;
}

class TwainSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageScanner()) << GetLastError();
        // The filter library's raster core keeps a block pool it never frees, so unloading the
        // library after a band was filtered would lose it: the case keeps its copy loaded.
        keptFilter = LoadLibraryW(plat::windowsPath(scannerFolder() / "imgfilter.so").c_str());
        ASSERT_NE(keptFilter, nullptr);
    }
    // For a case that puts another filter library in the source's folder, before it does.
    void releaseFilter() {
        if (keptFilter) FreeLibrary(keptFilter);
        keptFilter = nullptr;
    }
    HMODULE keptFilter = nullptr;
    // The application, its source manager open.
    std::unique_ptr<TwainApp> openApplication(const char* name = "M714e Test Application") {
        auto app = std::make_unique<TwainApp>(name);
        EXPECT_TRUE(app->loaded());
        EXPECT_EQ(app->openManager(), TWRC_SUCCESS);
        return app;
    }
    SimDevice device;
};

}  // namespace m714e::test
