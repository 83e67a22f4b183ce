// The device configuration client against the simulated M714e's agent through the real
// device configuration library: a session selects the device and reads its address, a device
// that does not answer gives no session, and a second library path loads nothing. The agent
// starts once for the program; each case registers the address it uses in its own host root.
#include <windows.h>
#include <winuser.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <chrono>

#include "device_model.h"
#include "net/simulated_agents.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ps_adc.h"
#include "sim_device.h"

namespace {

using m714e::device::AgentState;

const char* const kPrinter = "192.0.2.10";

m714e::test::SimDevice* g_device = nullptr;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_device = new m714e::test::SimDevice;
        g_device->startWithAgent(plat::hostRoot() / "device" / kPrinter, AgentState::standard());
    }
    void TearDown() override { delete g_device; }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// Whether a module whose file name begins with `file` is mapped into the process now.
bool mapped(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, file.size(), file) == 0) return true;
    }
    return false;
}

class AdcSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kPrinter, g_device->agentPort()));
        config = {};
        std::strcpy(config.libraryPath, "devconfig.dll");
        std::strcpy(config.attributeSetName, "portresolver.dll");
        std::strcpy(config.productName, m714e::model::kSupportedModelName);
        std::strcpy(config.communityName, "public");
        config.languageId = 1033;
        config.mode = 1;
        parameters.size = sizeof parameters;
        parameters.libraryName = "devoptions.dll";
        parameters.objectId = m714e::model::kSupportedModelOid;
        parameters.thirdText = "";
    }
    std::string address(AdcDevice device) {
        char text[256] = {};
        return AdcClient_GetValueString(device, "_TZZADC_NetworkAddress", 0, text) == 0 ? text : "<none>";
    }
    AdcSessionConfig config;
    OupmAdcParameters parameters{};
};

TEST_F(AdcSession, SelectsTheDeviceAndReadsItsAddress) {
    struct Case {
        const char* port;
        WORD mode;
        const char* tryAddress;
        const char* expected;  // null: no session
        bool stopped;          // the agent is stopped (SIGSTOP) meanwhile
    };
    const Case cases[] = {
        {"IP_192.0.2.10", 1, "", kPrinter, false},
        {"IP_192.0.2.10", 2, "", kPrinter, false},  // no try address: the port's device
        {"IP_192.0.2.10", 1, "", nullptr, true},    // nothing answers, and the user cancels the search
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.port);
        std::strcpy(config.portName, k.port);
        config.mode = k.mode;
        std::strcpy(config.tryAddress, k.tryAddress);
        plat::ui::ScriptedMessageBoxes boxes({}, IDCANCEL);
        // The search's progress runs until its worker reports; the user cancels the choice
        // of a device the library then offers.
        const plat::ui::ModalStep step = [&k](HWND dialog) {
            for (int i = 0; i < 5000 && IsWindowVisible(dialog); ++i) {
                if (!k.expected) {
                    HWND cancel = plat::ui::testing::sheetButton(dialog, PSBTN_CANCEL);
                    if (cancel && plat::ui::testing::click(cancel)) break;
                }
                (void)plat::ui::testing::pump(dialog);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!k.expected && IsWindow(dialog)) EndDialog(dialog, IDCANCEL);
        };
        plat::ui::ScriptedModalSteps steps({step, step, step, step});
        if (k.stopped) g_device->pauseAgent(true);
        AdcDevice device = OpenAdcSession(&config, &parameters);
        if (k.stopped) g_device->pauseAgent(false);
        if (!k.expected) {
            // The library may answer the cancelled search as a session without a device: no
            // address can be read from it either way.
            if (device) {
                EXPECT_EQ(address(device), "<none>");
                CloseAdcSession(device);
            }
            continue;
        }
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(address(device), k.expected);
        CloseAdcSession(device);
    }
}

TEST_F(AdcSession, ASecondLibraryPathLoadsNothing) {
    ASSERT_TRUE(AdcClient_SetModulePath("devconfig.dll")) << "the path every case of the program uses";
    std::strcpy(config.libraryPath, "ownerstamp.dll");
    std::strcpy(config.portName, "IP_192.0.2.10");
    const bool before = mapped("ownerstamp");
    EXPECT_EQ(OpenAdcSession(&config, &parameters), nullptr);
    EXPECT_EQ(mapped("ownerstamp"), before);
    EXPECT_FALSE(AdcClient_SetModulePath(nullptr));
    EXPECT_EQ(AdcClient_CloseDevice(nullptr), 2) << "the library's own answer for no device";
}

}  // namespace
