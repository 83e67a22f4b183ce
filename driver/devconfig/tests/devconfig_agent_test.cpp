// devconfig with the real devoptions against simulated devices' agents on loopback: the silent
// selection of the printer on a port, its options read, and the community sent when the
// caller's is empty. The agents start once for the program; each case registers the
// addresses it uses in its own host root.
#include "devconfig.h"

#include "device_model.h"
#include "net/simulated_agents.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sim_device.h"

#include <winuser.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using m714e::device::AgentState;

const char* const kPrinter = "192.0.2.10";  // answers the default community only
const char* const kSecond = "192.0.2.11";   // another of the model, under its own host name

struct Agents {
    m714e::test::SimDevice printer;
    m714e::test::SimDevice second;
};
Agents* g_agents = nullptr;

class AgentsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_agents = new Agents;
        g_agents->printer.startWithAgent(plat::hostRoot() / "device" / kPrinter, AgentState::standard());
        AgentState second = AgentState::standard();
        second.sysName = "M714e-second";
        g_agents->second.startWithAgent(plat::hostRoot() / "device" / kSecond, second);
    }
    void TearDown() override { delete g_agents; }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new AgentsEnvironment);

// devconfig loaded as its callers load it (its entry makes its heap), its exports by name.
struct Devconfig {
    HMODULE module = LoadLibraryA("devconfig.dll");
    template <class F> F bind(const char* name) { return reinterpret_cast<F>(GetProcAddress(module, name)); }
    decltype(&TZZADC_OpenDevice) open = bind<decltype(&TZZADC_OpenDevice)>("TZZADC_OpenDevice");
    decltype(&TZZADC_CloseDevice) close = bind<decltype(&TZZADC_CloseDevice)>("TZZADC_CloseDevice");
    decltype(&TZZADC_SelectDevice) select = bind<decltype(&TZZADC_SelectDevice)>("TZZADC_SelectDevice");
    decltype(&TZZADC_SetAttribute) set = bind<decltype(&TZZADC_SetAttribute)>("TZZADC_SetAttribute");
    decltype(&TZZADC_GetValueInteger) getInteger = bind<decltype(&TZZADC_GetValueInteger)>("TZZADC_GetValueInteger");
    decltype(&TZZADC_GetValueUInteger) getUInteger =
        bind<decltype(&TZZADC_GetValueUInteger)>("TZZADC_GetValueUInteger");
    decltype(&TZZADC_GetValueString) getString = bind<decltype(&TZZADC_GetValueString)>("TZZADC_GetValueString");
    ~Devconfig() { FreeLibrary(module); }
};

template <class F> bool eventually(F done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// The progress dialog runs until its worker reports.
plat::ui::ModalStep untilDone() {
    return [](HWND dlg) {
        EXPECT_TRUE(eventually([&] {
            (void)plat::ui::testing::pump(dlg);
            return !IsWindowVisible(dlg);
        }));
    };
}

class WithAgents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dc.open && dc.close && dc.select && dc.set && dc.getInteger && dc.getUInteger && dc.getString);
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kPrinter, g_agents->printer.agentPort()));
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kSecond, g_agents->second.agentPort()));
        device = dc.open("portresolver.dll", "devoptions.dll");
        ASSERT_NE(device, nullptr);
        const LONG one = 1;
        ASSERT_EQ(dc.set(device, "_TZZADC_RetrTimeout", &one), 0);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(dc.close(device), 0);
        }
    }
    LONG selectOn(const char* port) {
        return dc.select(device, nullptr, port, m714e::model::kSupportedModelName,
                                   m714e::model::kSupportedModelOid);
    }
    Devconfig dc;
    TZZADC_HANDLE device = nullptr;
};

TEST_F(WithAgents, ThePrinterOnAPortIsSelectedAndItsOptionsRead) {
    plat::ui::ScriptedModalSteps steps({untilDone()});
    plat::ui::ScriptedMessageBoxes boxes({}, 0);
    ASSERT_EQ(selectOn("IP_192.0.2.10"), 0);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    char text[256] = {};
    ASSERT_EQ(dc.getString(device, "_TZZADC_NetworkAddress", 0, text), 0);
    EXPECT_STREQ(text, "192.0.2.10");
    LONG trays = 0;
    EXPECT_EQ(dc.getInteger(device, "NumberOfInputTray", 0, &trays), 0);
    EXPECT_EQ(trays, 3);
    DWORD memory = 0;
    EXPECT_EQ(dc.getUInteger(device, "MemorySizeInMByte", 0, &memory), 3) << "no unsigned options";
    EXPECT_EQ(dc.getInteger(device, "NoSuchOption", 0, &trays), 3);
    ASSERT_EQ(dc.getString(device, "_TZZADC_HostName", 0, text), 0);
    EXPECT_STREQ(text, AgentState::standard().sysName.c_str());
}

// An empty community name sets the flag, and the read then sends the default community: the
// printer's agent, configured with that community only, answers it.
TEST_F(WithAgents, AnEmptyCommunitySendsTheDefault) {
    ASSERT_EQ(g_agents->printer.agentState().community, m714e::model::kDefaultCommunity);
    ASSERT_EQ(dc.set(device, "_TZZADC_CommunityName", ""), 0);
    plat::ui::ScriptedModalSteps steps({untilDone()});
    ASSERT_EQ(selectOn("IP_192.0.2.10"), 0);
    LONG trays = 0;
    EXPECT_EQ(dc.getInteger(device, "NumberOfInputTray", 0, &trays), 0);
    EXPECT_EQ(trays, 3);
}

// Whether a module whose file name begins with `file` is mapped into the process now.
bool mapped(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + file) != std::string::npos) return true;
    return false;
}

// net-snmp cannot hand back all it sets up, so the device-probe library keeps itself and net-snmp
// for the process: devoptions goes with each device, the two stay, and the next device reads
// through them as they are (the sanitizer build finds nothing lost over the rounds).
TEST_F(WithAgents, NetSnmpStaysForTheProcessWhileDevoptionsComesAndGoes) {
    for (int round = 0; round < 3; ++round) {
        if (!device) device = dc.open("portresolver.dll", "devoptions.dll");
        ASSERT_NE(device, nullptr);
        {
            plat::ui::ScriptedModalSteps steps({untilDone()});
            ASSERT_EQ(selectOn("IP_192.0.2.10"), 0) << round;
        }
        EXPECT_TRUE(mapped("devoptions.so"));
        EXPECT_EQ(dc.close(device), 0);
        device = nullptr;
        EXPECT_TRUE(eventually([] { return !mapped("devoptions.so"); })) << "devoptions goes with its device";
        EXPECT_TRUE(mapped("devprobe.so")) << round;
        EXPECT_TRUE(mapped("libnetsnmp.so")) << round;
    }
}

// The wizard's broadcast search lists both agents' printers as "address<TAB>host name" with
// TCP/IP as their data (in the order devoptions hands them out), the first chosen; Finish reads
// the other one, chosen by the user.
TEST_F(WithAgents, TheWizardListsBothPrintersAndReadsTheOneChosen) {
    namespace uit = plat::ui::testing;
    const LONG one = 1;
    ASSERT_EQ(dc.set(device, "_TZZADC_FindTimeout", &one), 0);
    std::vector<std::u16string> entries;
    std::vector<LRESULT> data;
    int chosen = -2;
    std::u16string other;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                            (void)uit::pump(sheet);
                                            ASSERT_TRUE(uit::click(uit::sheetButton(sheet, PSBTN_NEXT)));
                                            (void)uit::pump(sheet);
                                            HWND page = reinterpret_cast<HWND>(
                                                SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                                            HWND list = uit::findById(page, 3401);
                                            ASSERT_NE(list, nullptr);
                                            chosen = uit::selectionOf(list);
                                            for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
                                                WCHAR text[300] = {};
                                                SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                                                entries.push_back(text);
                                                data.push_back(SendMessageW(list, LB_GETITEMDATA, WPARAM(i), 0));
                                            }
                                            ASSERT_EQ(entries.size(), 2u);
                                            ASSERT_TRUE(uit::choose(list, 1));
                                            other = entries[1].substr(0, entries[1].find(u'\t'));
                                            ASSERT_TRUE(uit::click(uit::sheetButton(sheet, PSBTN_FINISH)));
                                        },
                                        untilDone(), untilDone()});
    ASSERT_EQ(selectOn("USB001"), 0);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"192.0.2.10\tM714e", u"192.0.2.11\tM714e-second"}));
    EXPECT_EQ(data, (std::vector<LRESULT>{1, 1}));
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    char text[256] = {};
    ASSERT_EQ(dc.getString(device, "_TZZADC_NetworkAddress", 0, text), 0);
    EXPECT_EQ(std::u16string(text, text + std::strlen(text)), other);
    ASSERT_EQ(dc.getString(device, "_TZZADC_HostName", 0, text), 0);
    EXPECT_STREQ(text, other == u"192.0.2.11" ? "M714e-second" : "M714e");
}

}  // namespace
