// The simulated M714e with its SNMP agent, started once a program at the documentation address,
// and what a devconfig session shows while drvui asks it: its progress dialog, waited for until
// its worker reports, and a search wizard, cancelled; both counted.
#pragma once

#include <gtest/gtest.h>
#include <prsht.h>

#include <chrono>
#include <thread>
#include <vector>

#include "agent_state.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sim_device.h"
#include "win/plat.h"

namespace devconfig_dialogs {

inline constexpr char kDeviceAddress[] = "192.0.2.10";

// The program's device; each program registers the environment once.
inline m714e::test::SimDevice*& simDevice() {
    static m714e::test::SimDevice* device = nullptr;
    return device;
}
class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        simDevice() = new m714e::test::SimDevice;
        simDevice()->startWithAgent(plat::hostRoot() / "device" / kDeviceAddress,
                                    m714e::device::AgentState::standard());
    }
    void TearDown() override {
        delete simDevice();
        simDevice() = nullptr;
    }
};

template <class F> bool eventually(F done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

struct Dialogs {
    int progress = 0, wizards = 0;
    plat::ui::ModalStep step() {
        return [this](HWND dlg) {
            if (HWND cancel = plat::ui::testing::sheetButton(dlg, PSBTN_CANCEL)) {
                ++wizards;
                EXPECT_TRUE(plat::ui::testing::click(cancel));
                return;
            }
            ++progress;
            EXPECT_TRUE(eventually([&] {
                (void)plat::ui::testing::pump(dlg);
                return !IsWindowVisible(dlg);
            }));
        };
    }
    std::vector<plat::ui::ModalStep> steps(int n) {
        std::vector<plat::ui::ModalStep> out;
        for (int i = 0; i < n; ++i) out.push_back(step());
        return out;
    }
};

}  // namespace devconfig_dialogs
