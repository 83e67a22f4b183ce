// The installable options from the simulated M714e: drvui's devconfig proxies and session over
// the real devconfig and devoptions against the device's SNMP agent on loopback (started once
// for the program), the values drvui works out from the device's trays, the whole query of the
// printer on its network port beside net-snmp's own walk of the tray table, and the same printer
// on a local port read from the printer data the outside option writer keeps.
#include "devopts_fixture.h"
#include "devconfig_dialogs.h"

#include <prsht.h>

#include "agent_state.h"
#include "ddd_access.h"
#include "drvdma.h"
#include "module_attach.h"
#include "page_handlers.h"
#include "page_procs.h"
#include "net/simulated_agents.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "setting_names.h"
#include "sim_device.h"
#include "snmp_tools.h"
#include "stamp_defaults.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

using namespace devopts_fixture;
using namespace devconfig_dialogs;
using m714e::device::AgentState;

namespace {

const char* const kAddress = "192.0.2.10";
const char16_t* const kNetworkPort = u"IP_192.0.2.10";

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
m714e::test::SimDevice*& g_device = simDevice();

class Device : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kAddress, g_device->agentPort()));
        setPort(kNetworkPort, true);
    }
    void TearDown() override {
        if (changed) g_device->changeAgentState(AgentState::standard());
        SheetOverPrinter::TearDown();
        EXPECT_TRUE(eventually([] { return !mapped("devconfig.so"); })) << "devconfig goes with its last device";
    }
    void changeDevice(const AgentState& s) {
        changed = true;
        g_device->changeAgentState(s);
    }
    DevConfigArgs* args() {
        DevConfigArgs* a = DevConfigArgs_Create(description, kNetworkPort, u"Corvane M714e", u"M714e Office");
        EXPECT_NE(a, nullptr);
        return a;
    }
    // A session of the printer on its network port, selected silently.
    TZZADC_HANDLE open() {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
        DevConfigArgs* a = args();
        TZZADC_HANDLE device = a ? DevConfig_OpenSession(dialog, a, kSessionSilent, nullptr) : nullptr;
        DevConfigArgs_Free(a);
        return device;
    }
    LONG readLong(TZZADC_HANDLE device, const char16_t* name, WORD index) {
        LONG v = -1;
        EXPECT_EQ(DevConfig_GetOptionValue(kReadInteger, nullptr, device, name, index, &v), 1);
        return v;
    }
    SHORT readBool(TZZADC_HANDLE device, const char16_t* name) {
        SHORT v = -1;
        EXPECT_EQ(DevConfig_GetOptionValue(kReadBoolean, nullptr, device, name, 0, &v), 1);
        return v;
    }
    // The whole query as the page makes it; null when it fails.
    DevConfigQuery* query(int modalSteps = 2) {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(modalSteps));
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        std::vector<TrayRow> rows(kTrayRowCount);
        for (WORD i = 1; i <= kTrayRowCount; ++i) {
            WORD row = i;
            EXPECT_EQ(InputTrayTable_Read(&row, session->working.printerSettings, &rows[i - 1].trayCode,
                                          &rows[i - 1].size1, &rows[i - 1].size2, nullptr),
                      1);
        }
        DevConfigQuery* q = nullptr;
        const std::u16string port = state.portName ? state.portName : kNetworkPort;
        if (!InstallOptions_QueryDevice(dialog, description, port.c_str(), u"Corvane M714e", u"M714e Office",
                                        WORD(rows.size()), rows.data(), &q))
            return nullptr;
        return q;
    }
    Dialogs dialogs;
    bool changed = false;
};

TEST_F(Device, DevconfigStaysMappedOnlyWhileADeviceLives) {
    DevConfigArgs* a = args();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(AdcProxy_SetModulePath(a->devconfigPath), 1);
    EXPECT_FALSE(mapped("devconfig.so"));
    TZZADC_HANDLE device = AdcProxy_OpenDevice(a->resolverName, a->optionsName);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(mapped("devconfig.so")) << "the device keeps its module";
    const WORD mode = kSessionSilent;
    EXPECT_EQ(AdcProxy_SetAttribute(device, "_TZZADC_Mode", &mode), 0);
    EXPECT_TRUE(mapped("devconfig.so"));
    EXPECT_EQ(AdcProxy_SetAttribute(device, "NoSuchAttribute", &mode), 3) << "devconfig answers unknown names itself";
    EXPECT_EQ(AdcProxy_CloseDevice(device), 0);
    EXPECT_TRUE(eventually([] { return !mapped("devconfig.so"); }));
    DevConfigArgs_Free(a);
}

TEST_F(Device, ASessionSelectsThePrinterAndReadsItsOptions) {
    TZZADC_HANDLE device = open();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(dialogs.wizards, 0);
    OptionSetting address{};
    ASSERT_EQ(DevConfig_GetNetworkAddress(device, &address), 1);
    EXPECT_EQ(address.functionId, kFidDeviceAddress);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(UINT_PTR(address.value))), u"192.0.2.10");
    EXPECT_EQ(address.size, 22u);
    OptionSetting_Clear(&address);
    EXPECT_EQ(readLong(device, u"NumberOfInputTray", 0), 3);
    WCHAR text[kOptionTextChars] = {};
    ASSERT_EQ(DevConfig_GetOptionValue(kReadText, nullptr, device, u"InputTrayMediaType", 2, text), 1);
    EXPECT_EQ(std::u16string(text), u"transparency");
    LONG v = 0;
    EXPECT_EQ(DevConfig_GetOptionValue(kReadInteger, nullptr, device, u"NoSuchOption", 0, &v), 0);
    EXPECT_EQ(DevConfig_GetOptionValue(3, nullptr, device, u"NumberOfInputTray", 0, &v), 0) << "no such read type";
    EXPECT_EQ(AdcProxy_CloseDevice(device), 0);
}

TEST_F(Device, ASecondSessionNamingAnotherDevconfigOpensNothing) {
    TZZADC_HANDLE first = open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AdcProxy_CloseDevice(first), 0);
    ASSERT_TRUE(eventually([] { return !mapped("devconfig.so"); }));
    DevConfigArgs* other = args();
    ASSERT_NE(other, nullptr);
    const std::string path = std::string(other->devconfigPath);
    GlobalFree(other->devconfigPath);
    const std::string elsewhere = path.substr(0, path.rfind("devconfig.dll")) + "devoptions.dll";
    other->devconfigPath = static_cast<char*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, elsewhere.size() + 1));
    std::memcpy(other->devconfigPath, elsewhere.c_str(), elsewhere.size());
    dialogs = Dialogs{};
    {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
        EXPECT_EQ(DevConfig_OpenSession(dialog, other, kSessionSilent, nullptr), nullptr);
    }
    EXPECT_EQ(dialogs.progress + dialogs.wizards, 0) << "nothing was asked";
    EXPECT_FALSE(mapped("devconfig.so"));
    DevConfigArgs_Free(other);
    // The remembered path still opens.
    TZZADC_HANDLE again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AdcProxy_CloseDevice(again), 0);
}

TEST_F(Device, WithoutTheLanguageStringEverySessionFails) {
    // The program plays a driver module whose resource module has no string 5146.
    HMODULE other = LoadLibraryW(u"drvui_devopts_nolang.dll");
    ASSERT_NE(other, nullptr);
    Module_Detach();
    Module_Attach(other);
    for (WORD mode : {kSessionSilent, kSessionTryAddress}) {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
        DevConfigArgs* a = args();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(DevConfig_OpenSession(dialog, a, mode, u"192.0.2.10"), nullptr) << mode;
        DevConfigArgs_Free(a);
    }
    EXPECT_EQ(dialogs.progress + dialogs.wizards, 0);
    char out[256] = {};
    EXPECT_EQ(DevConfig_QueryNetworkAddress(dialog, description, kNetworkPort, u"M", u"T", u"192.0.2.10", out), 0);
    Module_Detach();
    Module_Attach(GetModuleHandleW(nullptr));
    FreeLibrary(other);
}

TEST_F(Device, ExtraTrayFlagsAndCapacityLevelsFromTheDevice) {
    struct Case {
        int trays;
        const char* secondModel;
        int32_t capacity;
        SHORT ex1, ex2;
        LONG first, second;
    } cases[] = {
        {3, "M714e-C250(L)", 250, 1, 0, 4, 1},
        {4, "M714e-C250", 250, 0, 1, 3, 0},
        {5, "M714e-C500", 500, 1, 1, 5, 1},
    };
    for (const Case& c : cases) {
        AgentState s = AgentState::standard();
        while (int(s.inputTrays.size()) < c.trays) {
            auto t = s.inputTrays[1];
            t.index = int32_t(s.inputTrays.size() + 1);
            s.inputTrays.push_back(t);
        }
        for (int i : {0, 1}) {
            s.inputTrays[i].model = c.secondModel;
            s.inputTrays[i].maxCapacity = c.capacity;
        }
        changeDevice(s);
        TZZADC_HANDLE device = open();
        ASSERT_NE(device, nullptr) << c.trays;
        EXPECT_EQ(readLong(device, u"NumberOfInputTray", 0), c.trays);
        EXPECT_EQ(readBool(device, u"EMU_InTrayEx1"), c.ex1) << c.trays;
        EXPECT_EQ(readBool(device, u"EMU_InTrayEx2"), c.ex2) << c.trays;
        EXPECT_EQ(readLong(device, u"EMU_InputTrayMaxCapacityLevel", 0), c.first) << c.secondModel;
        EXPECT_EQ(readLong(device, u"EMU_InputTrayMaxCapacityLevel", 1), c.second) << c.secondModel;
        EXPECT_EQ(AdcProxy_CloseDevice(device), 0);
    }
}

// With the community a printer setting, the session sends the sheet's community and the query
// hands back the one devconfig used.
TEST_F(Device, TheCommunityOfTheSheetGoesWithTheSession) {
    DddHandle* caps = openCapsModel();
    ASSERT_NE(caps, nullptr);
    state.description = caps;
    ASSERT_EQ(SheetState_LoadCapabilities(&state, caps), 1);
    const char16_t* community = u"public";
    ASSERT_EQ(
        DrvDmaSetValue(kFidCommunity, session->working.devmode, session->working.printerSettings, 6, 14, &community),
        0);
    DevConfigQuery* q = nullptr;
    {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
        ASSERT_EQ(InstallOptions_QueryDevice(dialog, caps, kNetworkPort, u"Corvane M714e", u"M714e Office", 0, nullptr,
                                             &q),
                  1);
    }
    EXPECT_EQ(q->community.functionId, kFidCommunity);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(UINT_PTR(q->community.value))), u"public");
    EXPECT_EQ(q->community.size, 14u);
    EXPECT_EQ(DevConfigQuery_Destroy(q), 1);
    // A sheet without the setting's text: the session is refused before devconfig is asked.
    UiSession* kept = session;
    UiSession bare = *session;
    bare.working.devmode = nullptr;
    bare.working.printerSettings = nullptr;
    (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&bare));
    dialogs = Dialogs{};
    {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
        DevConfigArgs* a = args();
        EXPECT_EQ(DevConfig_OpenSession(dialog, a, kSessionSilent, nullptr), nullptr);
        DevConfigArgs_Free(a);
    }
    EXPECT_EQ(dialogs.progress + dialogs.wizards, 0);
    (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(kept));
    state.description = description;
    Ddd_Close(caps);
}

// The tray settings of a query by function ID.
std::map<WORD, UINT64> traySettings(const DevConfigQuery* q) {
    std::map<WORD, UINT64> out;
    for (WORD i = 0; i < q->traySettings.count; ++i)
        if (q->traySettings.items[i].functionId)
            out[q->traySettings.items[i].functionId] =
                q->traySettings.items[i].valueType == 6
                    ? std::hash<std::u16string>{}(reinterpret_cast<const WCHAR*>(UINT_PTR(q->traySettings.items[i].value)))
                    : q->traySettings.items[i].value;
    return out;
}

TEST_F(Device, TheQueryOfTheNetworkPrinterHoldsWhatTheDeviceReports) {
    DevConfigQuery* q = query();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(dialogs.wizards, 0) << "silent";
    EXPECT_EQ(q->networkAddress.functionId, kFidDeviceAddress);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(UINT_PTR(q->networkAddress.value))), u"192.0.2.10");
    EXPECT_EQ(q->community.functionId, 0) << "the model keeps no community";
    // net-snmp's own walk of the tray table: the chosen dimensions and media of each tray.
    const auto walk = m714e::test::snmpWalk(g_device->agentPort(), "public", ".1.3.6.1.2.1.43.8.2.1");
    std::map<std::string, std::string> column;
    for (const auto& [oid, value] : walk) column[oid] = value;
    const std::string row = ".1.3.6.1.2.1.43.8.2.1.";
    auto trayValue = [&](int col, int tray) { return column[row + std::to_string(col) + ".1." + std::to_string(tray)]; };
    ASSERT_EQ(trayValue(21, 2), "stationery");
    ASSERT_EQ(trayValue(21, 3), "transparency");
    EXPECT_EQ(q->traySettings.count, 18);
    struct Expected {
        WORD trayCode;
        int tray;
        WORD paper, orientation, media;
    } expected[] = {{1, 1, 1, 1, 1}, {2, 2, 9, 1, 1}, {3, 3, 1, 2, 2}};  // the bypass feeds short edge first
    const auto got = traySettings(q);
    for (const Expected& e : expected) {
        WORD ids[5] = {};
        ASSERT_TRUE(Paper_MapToIds(e.trayCode, ids));
        const long feed = std::stol(trayValue(6, e.tray)), cross = std::stol(trayValue(7, e.tray));
        EXPECT_EQ(got.at(ids[0]), e.paper) << e.tray;
        EXPECT_EQ(got.at(ids[1]), e.orientation) << e.tray;
        EXPECT_EQ(got.at(ids[2]), e.media) << e.tray;
        EXPECT_EQ(got.at(ids[3]), UINT64(std::min(feed, cross) / 100)) << e.tray;
        EXPECT_EQ(got.at(ids[4]), UINT64(std::max(feed, cross) / 100)) << e.tray;
    }
    // The rule input and the options the device answers.
    ASSERT_EQ(q->ruleInputs.count, 1);
    EXPECT_EQ(q->ruleInputs.items[0].value, 1u);
    std::map<WORD, UINT64> others;
    for (WORD i = 0; i < q->others.count; ++i) others[q->others.items[i].functionId] = q->others.items[i].value;
    EXPECT_EQ(others, (std::map<WORD, UINT64>{{4103, 1}, {4125, 1}, {4354, 1}, {4355, 1}, {4357, 1}, {4360, 3}}));
    EXPECT_EQ(DevConfigQuery_Destroy(q), 1);

    // Tray 2 loaded with A5: the next query gives A5's code.
    AgentState a5 = AgentState::standard();
    a5.inputTrays[1].feedChosen = 210000;
    a5.inputTrays[1].crossFeedChosen = 148000;
    a5.inputTrays[1].mediaName = "A5";
    changeDevice(a5);
    q = query();
    ASSERT_NE(q, nullptr);
    WORD ids[5] = {};
    ASSERT_TRUE(Paper_MapToIds(2, ids));
    EXPECT_EQ(traySettings(q).at(ids[0]), 11u);
    EXPECT_EQ(DevConfigQuery_Destroy(q), 1);
}

TEST_F(Device, TheSamePrinterOnALocalPortReadsTheOptionWritersValues) {
    DevConfigQuery* network = query();
    ASSERT_NE(network, nullptr);
    const auto fromDevice = traySettings(network);
    EXPECT_EQ(DevConfigQuery_Destroy(network), 1);
    ASSERT_TRUE(eventually([] { return !mapped("devconfig.so"); }));

    setPort(u"USB001", true);
    const std::string command = "timeout 20 " + (m714e::test::binDir() / "m714e-optionwriter").string() +
                                " --printer 'M714e Office' --state '" + (g_device->folder() / "agent-state").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    bool devconfigSeen = false;
    plat::ui::ScriptedModalSteps steps({[&](HWND) { devconfigSeen = true; }});
    DevConfigQuery* q = nullptr;
    std::vector<TrayRow> rows;
    ASSERT_EQ(InstallOptions_QueryDevice(dialog, description, u"USB001", u"Corvane M714e", u"M714e Office", 0,
                                         nullptr, &q),
              1);
    EXPECT_FALSE(devconfigSeen);
    EXPECT_FALSE(mapped("devconfig.so")) << "no devconfig and so no SNMP request";
    EXPECT_EQ(q->networkAddress.functionId, 0);
    EXPECT_EQ(traySettings(q), fromDevice);
    EXPECT_EQ(DevConfigQuery_Destroy(q), 1);
}

TEST_F(Device, ALocalPortWithoutBidirectionalSupportGoesThroughDevconfig) {
    setPort(u"USB001", false);
    DevConfigQuery* q = query(3);
    ASSERT_NE(q, nullptr);
    EXPECT_GE(dialogs.progress, 1) << "devconfig searched";
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(UINT_PTR(q->networkAddress.value))), u"192.0.2.10");
    EXPECT_EQ(DevConfigQuery_Destroy(q), 1);
}

}  // namespace

namespace {

// The status monitor, played by a window of its class and title in this process: it answers
// WM_COPYDATA with `answer` and keeps the printer name it was sent.
struct Monitor {
    static inline LRESULT answer = 0;
    static inline std::u16string received;
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
            received.assign(static_cast<const WCHAR*>(data->lpData), data->cbData / sizeof(WCHAR));
            return answer;
        }
        return DefWindowProcW(h, m, w, l);
    }
    explicit Monitor(LRESULT a) {
        answer = a;
        received.clear();
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = proc;
        c.lpszClassName = u"CorvaneStatusMonitor";
        RegisterClassExW(&c);
        window = CreateWindowExW(0, u"CorvaneStatusMonitor", u"Corvane Status Monitor", 0, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr);
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Corvane\\Status Monitor\\Corvane M714e PCL XL", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (key) RegCloseKey(key);
    }
    ~Monitor() {
        DestroyWindow(window);
        UnregisterClassW(u"CorvaneStatusMonitor", nullptr);
    }
    HWND window = nullptr;
};

class WebPage : public Device {
protected:
    void SetUp() override {
        Device::SetUp();
        if (HasFatalFailure()) return;
        plat::shell::clearExecuteCalls();
        setWorking(kFidDeviceAddress, u"192.0.2.10");
        setWorking(259, u"Corvane M714e");
        setWorking(1, u"M714e Office");
    }
    void TearDown() override {
        plat::shell::clearExecuteCalls();
        Device::TearDown();
    }
    void setWorking(WORD id, const char16_t* text) {
        const char16_t* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, 6,
                                 INT32((std::u16string(text).size() + 1) * 2), &p),
                  0);
    }
    std::vector<std::u16string> opened() {
        std::vector<std::u16string> out;
        for (const auto& c : plat::shell::executeCalls()) {
            EXPECT_EQ(c.verb, u"open");
            EXPECT_EQ(c.show, SW_SHOWNORMAL);
            out.push_back(c.file);
        }
        return out;
    }
};

TEST_F(WebPage, OnlyADottedAddressIsOpened) {
    EXPECT_EQ(DeviceWebPage_OpenAddress(dialog, "192.0.2.10"), 1);
    EXPECT_EQ(opened(), (std::vector<std::u16string>{u"http://192.0.2.10/"}));
    plat::shell::clearExecuteCalls();
    for (const char* address : {"192.0.2.10 /x", "192.0.2.10/", "192.0.2.256", "\"192.0.2.10\"", "", "host"})
        EXPECT_EQ(DeviceWebPage_OpenAddress(dialog, address), 0) << address;
    EXPECT_TRUE(opened().empty());
}

TEST_F(WebPage, TheNetworkPrinterOpensItsAddressInTheBrowser) {
    plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
    EXPECT_EQ(DeviceWebPage_Open(dialog), 1);
    EXPECT_EQ(opened(), (std::vector<std::u16string>{u"http://192.0.2.10/"}));
}

// The main page's status button of a description that points it to the web page: its click
// opens the network printer's address.
TEST_F(WebPage, TheStatusButtonOpensTheWebPageWhereTheDescriptionSaysSo) {
    state.capabilities[1] |= 1u << (50 - 32);
    plat::ui::ScriptedModalSteps steps(dialogs.steps(2));
    CtlEvent event{};
    (void)CtlEvent_Init(&event, dialog, nullptr, 1, WM_COMMAND, kHostPage);
    CtlItem button{3831, 0, nullptr, 6, StatusItem_Handler, nullptr, kNoControl, kNoControl, nullptr};
    EXPECT_EQ(StatusItem_Handler(&event, WM_COMMAND, 3831, 0, &button, nullptr), 0);
    const auto pages = opened();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(plat::toUtf8(pages[0]), "http://192.0.2.10/");
}

TEST_F(WebPage, TheStatusMonitorShowsALocalPrintersPage) {
    setPort(u"USB001", true);
    {
        Monitor monitor(1);
        ASSERT_NE(monitor.window, nullptr);
        EXPECT_EQ(DeviceWebPage_Open(dialog), 1);
        EXPECT_EQ(Monitor::received, std::u16string(u"M714e Office") + u'\0');
        EXPECT_TRUE(opened().empty());
    }
    // A monitor that does not show it: the browser opens the address devconfig finds.
    Monitor monitor(0);
    plat::ui::ScriptedModalSteps steps(dialogs.steps(3));
    EXPECT_EQ(DeviceWebPage_Open(dialog), 1);
    EXPECT_EQ(Monitor::received, std::u16string(u"M714e Office") + u'\0');
    EXPECT_EQ(opened(), (std::vector<std::u16string>{u"http://192.0.2.10/"}));
}

}  // namespace
