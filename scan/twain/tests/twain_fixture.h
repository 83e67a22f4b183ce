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
#include "win/plat_debug.h"
#include "sim_device.h"
#include "twain_app.h"

namespace m714e::test {

constexpr const char* kSourceName = "Corvane M714e Scanner";

inline std::filesystem::path scannerFolder() { return twainFolder() / "Corvane M714e"; }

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

class TwainSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m714e::hosts::stageScanner()) << GetLastError(); }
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
