// The installable-options page over the M714e with its settings and a kept community, against the simulated
// device's SNMP agent on loopback (started once for the program): the button and the status
// link fetch the options, trays and address that net-snmp's own walk reads from the device, a
// stopped device leaves the link off and the address empty, an emptied address or a changed
// option takes the link and the address away, and a tray's user medium shows its name.
#include "devopts_fixture.h"
#include "devconfig_dialogs.h"

#include <prsht.h>

#include <filesystem>
#include <map>
#include <string>

#include "app_devmode.h"
#include "ctl_walk.h"
#include "ddd_access.h"
#include "install_page.h"
#include "option_cache.h"
#include "net/simulated_agents.h"
#include "page_items.h"
#include "page_one.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "setting_names.h"
#include "snmp_tools.h"
#include "stamp_defaults.h"
#include "wtext.h"

using namespace devopts_fixture;
using namespace devconfig_dialogs;
namespace ui = plat::ui::testing;

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

constexpr INT32 kDialogInstall = 503;
constexpr INT32 kQueryButton = 1749, kAddressEdit = 1750, kLinkBox = 1753, kMediaName = 1752,
                kMediaLabel = 1748, kOptionCombo = 3742, kTrayList = 1739, kOptionList = 1046;
constexpr WORD kFidLink = 5199, kFidTray = 8208, kFidMemory = 4355;
constexpr DWORD kCapFixedLink = 1u << (50 - 32);

class InstallPage : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(plat::net::registerSimulatedAgent(kDeviceAddress, simDevice()->agentPort()));
        setPort(WTEXT("IP_192.0.2.10"), true);
        namespace fs = std::filesystem;
        fs::copy_file(M714E_INSTALL_MODEL, model_fixture::hostDriverDir() / "M714EINSTALL.DDD",
                      fs::copy_options::overwrite_existing);
        caps = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EINSTALL.DDD")).c_str());
        ASSERT_NE(caps, nullptr);
        state.description = caps;
        ASSERT_EQ(SheetState_LoadCapabilities(&state, caps), 1);
        state.permission = 1;
        setText(259, WTEXT("Corvane M714e"));
        setText(1, WTEXT("M714e Office"));
    }
    void TearDown() override {
        if (paused) simDevice()->pauseAgent(false);
        if (page) {
            EXPECT_TRUE(DestroyWindow(page));
        }
        page = nullptr;
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        state.description = description;
        SheetOverPrinter::TearDown();
        if (caps) (void)Ddd_Close(caps);
        EXPECT_TRUE(eventually([] { return !mapped("devconfig.so"); })) << "devconfig goes with its last device";
    }
    DrvDevmode* devmode() { return session->working.devmode; }
    PrinterDataBlock* settings() { return session->working.printerSettings; }
    void setText(WORD id, const WCHAR* text) {
        const WCHAR* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, devmode(), settings(), 6, INT32((WString(text).size() + 1) * sizeof(WCHAR)), &p),
                  0)
            << id;
    }
    void setNumber(WORD id, INT64 v) { ASSERT_TRUE(JobSetting_Write(devmode(), settings(), id, v)) << id; }
    WString text(WORD id) {
        const WCHAR* t = JobSetting_Text(devmode(), settings(), id);
        return t ? WString(t) : WString(WTEXT("(none)"));
    }
    INT64 number(WORD id) { return JobSetting_Number(devmode(), settings(), id, -1); }
    WString controlText(INT32 id) {
        WCHAR buffer[256] = {};
        (void)GetDlgItemTextW(page, id, buffer, 256);
        return buffer;
    }
    void pauseDevice() {
        simDevice()->pauseAgent(true);
        paused = true;
    }
    void open() {
        PROPSHEETPAGEW sheetPage{};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = LPARAM(session);
        page = openOwnDialog(kDialogInstall, kPageInstallOptions, Page6Dlg_Proc, LPARAM(&sheetPage), dialog);
        ASSERT_NE(page, nullptr);
        activate();
        showPainted(page);
    }
    void notify(int code) {
        NMHDR header{};
        header.hwndFrom = page;
        header.code = UINT(code);
        (void)SendMessageW(page, WM_NOTIFY, 0, LPARAM(&header));
    }
    void activate() { notify(PSN_SETACTIVE); }
    // A click of a control that asks the device, devconfig's dialogs answered.
    void clickAsking(INT32 id) {
        plat::ui::ScriptedModalSteps steps(dialogs.steps(3));
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        ASSERT_TRUE(ui::click(GetDlgItem(page, id)));
        (void)ui::pump(page);
    }
    DddHandle* caps = nullptr;
    HWND page = nullptr;
    Dialogs dialogs;
    bool paused = false;
};

// The button fills the trays and the address from the device and switches the link on, unless
// the description fixes the link.
TEST_F(InstallPage, TheButtonFillsWhatTheDeviceReports) {
    const auto walk = m714e::test::snmpWalk(simDevice()->agentPort(), "public", ".1.3.6.1.2.1.43.8.2.1");
    std::map<std::string, std::string> column;
    for (const auto& [oid, value] : walk) column[oid] = value;
    auto trayValue = [&](int col, int tray) {
        return std::stol(column[".1.3.6.1.2.1.43.8.2.1." + std::to_string(col) + ".1." + std::to_string(tray)]);
    };
    ASSERT_FALSE(column.empty());
    const auto memoryWalk = m714e::test::snmpWalk(simDevice()->agentPort(), "public", ".1.3.6.1.2.1.25.2.2");
    ASSERT_EQ(memoryWalk.size(), 1u);
    const std::string memory = memoryWalk[0].second;
    for (const bool fixedLink : {false, true}) {
        SCOPED_TRACE(fixedLink ? "link fixed" : "link switched");
        if (fixedLink) state.capabilities[1] |= kCapFixedLink;
        setNumber(kFidLink, 0);
        setNumber(kFidMemory, 0);
        setText(kFidDeviceAddress, WTEXT(""));
        setText(kFidCommunity, WTEXT("public"));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(clickAsking(kQueryButton));
        EXPECT_EQ(dialogs.wizards, 0);
        EXPECT_EQ(number(kFidLink), fixedLink ? 0 : 1);
        EXPECT_EQ((GetWindowLongW(GetDlgItem(page, kLinkBox), GWL_STYLE) & WS_VISIBLE) != 0, !fixedLink)
            << "a fixed link has no switch";
        // The memory the device reports (in kilobytes) is the option the list shows.
        EXPECT_EQ(memory, "131072");
        EXPECT_EQ(number(kFidMemory), 1) << "128 MB";
        EXPECT_EQ(ui::textOf(GetDlgItem(page, kOptionCombo)), WTEXT("128 MB"));
        EXPECT_EQ(controlText(kAddressEdit), WTEXT("192.0.2.10"));
        EXPECT_EQ(text(kFidDeviceAddress), WTEXT("192.0.2.10"));
        EXPECT_EQ(text(kFidCommunity), WTEXT("public")) << "the community the session used";
        for (WORD tray : {1, 2, 3}) {
            WORD ids[5] = {};
            ASSERT_TRUE(Paper_MapToIds(tray, ids));
            const long feed = trayValue(6, tray), cross = trayValue(7, tray);
            EXPECT_EQ(number(ids[3]), std::min(feed, cross) / 100) << tray;
            EXPECT_EQ(number(ids[4]), std::max(feed, cross) / 100) << tray;
        }
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
        state.capabilities[1] &= ~kCapFixedLink;
        dialogs = Dialogs{};
    }
}

// A stopped device leaves the trays as they were and takes the link, the address and its
// community away, by the button and by the link's box alike.
TEST_F(InstallPage, AStoppedDeviceLeavesTheLinkOffAndTheAddressEmpty) {
    WORD ids[5] = {};
    ASSERT_TRUE(Paper_MapToIds(2, ids));
    for (const INT32 control : {kQueryButton, kLinkBox}) {
        SCOPED_TRACE(control);
        setNumber(kFidLink, control == kQueryButton ? 1 : 0);
        setText(kFidDeviceAddress, WTEXT("192.0.2.10"));
        setText(kFidCommunity, WTEXT("public"));
        setNumber(ids[3], 123);
        ASSERT_NO_FATAL_FAILURE(open());
        if (!paused) pauseDevice();
        ASSERT_NO_FATAL_FAILURE(clickAsking(control));
        EXPECT_EQ(number(kFidLink), 0);
        EXPECT_EQ(IsDlgButtonChecked(page, kLinkBox), UINT(BST_UNCHECKED));
        EXPECT_EQ(text(kFidDeviceAddress), WTEXT(""));
        EXPECT_EQ(text(kFidCommunity), WTEXT(""));
        EXPECT_EQ(controlText(kAddressEdit), WTEXT(""));
        EXPECT_EQ(number(ids[3]), 123) << "the trays stay";
        EXPECT_TRUE(DestroyWindow(page));
        page = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

// Checking the link's box asks the device; a device that answers keeps it checked.
TEST_F(InstallPage, CheckingTheLinkAsksTheDevice) {
    setNumber(kFidLink, 0);
    setText(kFidDeviceAddress, WTEXT(""));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(clickAsking(kLinkBox));
    EXPECT_GE(dialogs.progress, 1) << "devconfig asked the device";
    EXPECT_EQ(IsDlgButtonChecked(page, kLinkBox), UINT(BST_CHECKED));
    EXPECT_EQ(number(kFidLink), 1);
    EXPECT_EQ(text(kFidDeviceAddress), WTEXT("192.0.2.10"));
    EXPECT_EQ(controlText(kAddressEdit), WTEXT("192.0.2.10"));
}

// The address typed away and the page left: the link goes off at the page's next refresh, which
// another setting's change brings.
TEST_F(InstallPage, EmptyingTheAddressSwitchesTheLinkOffAtTheNextRefresh) {
    setNumber(kFidLink, 1);
    setText(kFidDeviceAddress, WTEXT("192.0.2.10"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(IsDlgButtonChecked(page, kLinkBox), UINT(BST_CHECKED));
    ASSERT_TRUE(SetWindowTextW(GetDlgItem(page, kAddressEdit), WTEXT("")));
    notify(PSN_KILLACTIVE);
    EXPECT_EQ(text(kFidDeviceAddress), WTEXT(""));
    EXPECT_EQ(number(kFidLink), 1) << "not before the refresh";
    activate();
    HWND trays = GetDlgItem(page, kTrayList);
    ASSERT_GE(SendMessageW(trays, LB_GETCOUNT, 0, 0), 2);
    (void)SendMessageW(trays, LB_SETCURSEL, 1, 0);
    (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kTrayList, LBN_SELCHANGE), LPARAM(trays));
    EXPECT_EQ(number(kFidTray), 2) << "the second tray chosen";
    EXPECT_EQ(number(kFidLink), 0);
    EXPECT_EQ(IsDlgButtonChecked(page, kLinkBox), UINT(BST_UNCHECKED));
}

// Another installable option chosen: the address and its community no longer belong to it.
TEST_F(InstallPage, AChangedOptionEmptiesTheAddressAndCommunity) {
    setText(kFidDeviceAddress, WTEXT("192.0.2.10"));
    setText(kFidCommunity, WTEXT("public"));
    ASSERT_NO_FATAL_FAILURE(open());
    HWND combo = GetDlgItem(page, kOptionCombo);
    const LRESULT entries = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    ASSERT_GE(entries, 2);
    const LRESULT current = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    (void)SendMessageW(combo, CB_SETCURSEL, current == 0 ? 1 : 0, 0);
    (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOptionCombo, CBN_SELENDOK), LPARAM(combo));
    ASSERT_NE(number(4355), 0) << "another memory size";
    EXPECT_EQ(text(kFidDeviceAddress), WTEXT(""));
    EXPECT_EQ(text(kFidCommunity), WTEXT(""));
    EXPECT_EQ(controlText(kAddressEdit), WTEXT(""));
}

// The value list beside the options offers the values of the option chosen in the list.
TEST_F(InstallPage, TheValuesFollowTheChosenOption) {
    setNumber(kFidMemory, 2);
    ASSERT_NO_FATAL_FAILURE(open());
    HWND options = GetDlgItem(page, kOptionList), values = GetDlgItem(page, kOptionCombo);
    EXPECT_EQ(ui::textOf(values), WTEXT("256 MB or More"));
    EXPECT_EQ(SendMessageW(values, CB_GETCOUNT, 0, 0), 3);
    ASSERT_EQ(SendMessageW(options, LB_GETCOUNT, 0, 0), 44) << "every installable option of the model";
    (void)SendMessageW(options, LB_SETCURSEL, 1, 0);
    (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOptionList, LBN_SELCHANGE), LPARAM(options));
    EXPECT_EQ(SendMessageW(values, CB_GETCOUNT, 0, 0), 2) << "the high-capacity tray's two values";
    EXPECT_EQ(ui::textOf(values), WTEXT("Not Installed"));
    EXPECT_EQ(number(kFidMemory), 2) << "choosing an option changes no value";
}

// The chosen tray's user media 13 to 17 show their names; another medium an empty, disabled edit.
TEST_F(InstallPage, AUserMediumShowsItsName) {
    const WCHAR* const names[5] = {WTEXT("Letterhead A"), WTEXT("Letterhead B"), WTEXT("Card"), WTEXT("Recycled"),
                                   WTEXT("Labels")};
    for (WORD k = 0; k < 5; ++k) setText(WORD(6401 + k), names[k]);
    ASSERT_NO_FATAL_FAILURE(open());
    const INT64 tray = number(kFidTray);
    WORD ids[5] = {};
    ASSERT_TRUE(Paper_MapToIds(WORD(tray), ids)) << tray;
    const struct {
        WORD media;
        const WCHAR* shown;
    } cases[] = {{13, names[0]}, {14, names[1]}, {15, names[2]}, {16, names[3]}, {17, names[4]}, {1, nullptr},
                 {12, nullptr}, {18, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        setNumber(ids[2], c.media);
        activate();
        EXPECT_EQ(controlText(kMediaName), c.shown ? WString(c.shown) : WString());
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kMediaName)) != FALSE, c.shown != nullptr);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kMediaLabel)) != FALSE, c.shown != nullptr);
    }
}

#if defined(M714E_PNG_CHECK) && defined(M714E_FONT_DIR)
TEST_F(InstallPage, ThePagePassesThePictureCheck) {
    (void)installScreenFont();
    setNumber(kFidLink, 0);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(clickAsking(kQueryButton));
    showPainted(page);
    EXPECT_EQ(pictureVerdict(page, "install_options_503"), "ok\n");
}
#endif

}  // namespace
