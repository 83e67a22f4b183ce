// The tree page's callback over a feature context: the Collated box and the copy count, the
// may-change flag, Apply, the Help button through the HTML Help control's class; and which
// sheet a window belongs to.
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <printoem.h>

#include "htmlhelp.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_features.h"
#include "ps_treepage.h"
#include "psdriver/core_ui.h"
#include "wtext.h"

namespace {

const char kDescription[] =
    "*PPD-Adobe: \"4.3\"\n*NickName: \"Tree PS\"\n*ColorDevice: True\n"
    "*OpenUI *PageSize/Paper Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*PageSize Letter/Letter: \"\"\n*CloseUI: *PageSize\n"
    "*OpenUI *Collate/Collate: Boolean\n*DefaultCollate: False\n*Collate False/Off: \"\"\n*Collate True/On: \"\"\n*CloseUI: *Collate\n";

struct SheetCall {
    UINT function;
    LPARAM a, b;
};
std::vector<SheetCall> g_sheetCalls;
LONG_PTR CALLBACK recordSheet(HANDLE, UINT function, LPARAM a, LPARAM b) {
    g_sheetCalls.push_back({function, a, b});
    return 1;
}

class TreePage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Tree Printer"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(printer, nullptr);
        // A storage device: the printer can collate from two copies on.
        const char installed[] = "TZHardDisk\0True\0\n\0";
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                                  reinterpret_cast<BYTE*>(const_cast<char*>(installed)), sizeof installed), ERROR_SUCCESS);
        DWORD installedSize = sizeof installed;
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                                  reinterpret_cast<BYTE*>(&installedSize), sizeof installedSize), ERROR_SUCCESS);
        devmode.assign(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kPrivateDevmodeSize;
        dm->dmCopies = 1;
        ASSERT_TRUE(SetDefaultPrivateDevmode(devmode.data() + sizeof(DEVMODEW)));
        core = plat::ppd::createCoreUi(*plat::ppd::readPpd(kDescription));
        context = new FeatureContext(core, nullptr, printer);
        items = context->buildItems(dm);
        ASSERT_NE(items, nullptr);
        ASSERT_TRUE(context->loadValues(nullptr, 0, 0));
        session = {1, context, recordSheet, reinterpret_cast<HANDLE>(0x5A), printer, 0};
        g_sheetCalls.clear();
        plat::shell::clearHelpCalls();
    }
    void TearDown() override {
        delete context;
        if (core) core->Release();
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        plat::shell::clearHelpCalls();
        CoreTerminate();
    }
    LONG call(WORD reason, OPTITEM* item, LONG oldSel = 0) {
        CPSUICBPARAM p{};
        p.cbSize = sizeof p;
        p.Reason = reason;
        p.pOptItem = items;
        p.cOptItem = context->getItemCount();
        p.pCurItem = item;
        p.OldSel = oldSel;
        OEMUIPSPARAM sheet{};
        sheet.cbSize = sizeof sheet;
        sheet.pOEMUserData = &session;
        p.UserData = ULONG_PTR(&sheet);
        return TreePageCallback(&p);
    }
    std::string collate() {
        char out[16] = {};
        return context->getOptionKeyword("Collate", out, sizeof out) ? out : "<none>";
    }
    HANDLE printer = nullptr;
    std::vector<BYTE> devmode;
    IPrintCoreUI2* core = nullptr;
    FeatureContext* context = nullptr;
    OPTITEM* items = nullptr;
    TreeSession session{};
};

TEST_F(TreePage, CollatedFollowsTheCopyCount) {
    OPTITEM* copies = context->findItem("#Copies");
    ASSERT_NE(copies, nullptr);
    ASSERT_NE(copies->pExtChkBox, nullptr);
    // One copy: checking Collated is taken, but the sync puts it back off.
    copies->Flags |= OPTIF_ECB_CHECKED;
    EXPECT_EQ(call(CPSUICB_REASON_ECB_CHANGED, copies), CPSUICB_ACTION_OPTIF_CHANGED);
    copies->Sel = 1;
    EXPECT_EQ(call(CPSUICB_REASON_SEL_CHANGED, copies, 1), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_TRUE(copies->Flags & OPTIF_EXT_DISABLED);
    EXPECT_FALSE(copies->Flags & OPTIF_ECB_CHECKED);
    EXPECT_EQ(collate(), "False");
    // Two copies on a printer that can collate: the box is enabled, still unchecked.
    copies->Sel = 2;
    EXPECT_EQ(call(CPSUICB_REASON_SEL_CHANGED, copies, 1), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_FALSE(copies->Flags & OPTIF_EXT_DISABLED);
    EXPECT_FALSE(copies->Flags & OPTIF_ECB_CHECKED);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(devmode.data())->dmCopies, 2);
}

TEST_F(TreePage, WithoutPermissionOnlyAboutAndHelpWork) {
    session.mayChange = 0;
    OPTITEM* size = context->findItem("PageSize");
    ASSERT_NE(size, nullptr);
    size->Sel = 1;
    EXPECT_EQ(call(CPSUICB_REASON_SEL_CHANGED, size, 0), CPSUICB_ACTION_NONE);
    char out[16] = {};
    DWORD length = 0;
    ASSERT_TRUE(context->getCoreOption("PageSize", out, sizeof out, &length));
    EXPECT_STREQ(out, "A4") << "nothing reached the core";
    EXPECT_EQ(call(CPSUICB_REASON_APPLYNOW, nullptr), CPSUICB_ACTION_NONE);
    EXPECT_TRUE(g_sheetCalls.empty());
    OPTITEM* copies = context->findItem("#Copies");
    EXPECT_EQ(call(CPSUICB_REASON_ECB_CHANGED, copies), CPSUICB_ACTION_NONE);
    // The About box still opens; a sheet that may not reach the support page (flag 0x20) has its
    // support button and the Details list greyed.
    session.sheetFlags = 0x20;
    bool supportEnabled = true, listEnabled = true, labelEnabled = true, detailsShown = false;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND box) {
            supportEnabled = IsWindowEnabled(GetDlgItem(box, 10604));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, 10606)));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, 10000)));
        },
        [&](HWND details) {
            detailsShown = true;
            listEnabled = IsWindowEnabled(GetDlgItem(details, 10701));
            labelEnabled = IsWindowEnabled(GetDlgItem(details, 10702));
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(details, 10000)));
        },
    });
    EXPECT_EQ(call(CPSUICB_REASON_ABOUT, nullptr), CPSUICB_ACTION_NONE);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    EXPECT_FALSE(supportEnabled);
    EXPECT_TRUE(detailsShown);
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(labelEnabled);

    OPTITEM* help = context->findItem("!HelpButton");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(call(CPSUICB_REASON_PUSHBUTTON, help), CPSUICB_ACTION_NONE);
    const auto calls = plat::shell::helpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].viewer, plat::shell::HelpViewer::Html);
    EXPECT_EQ(calls[0].command, UINT(HH_HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, 1300u);
    const std::u16string file = calls[0].file;
    EXPECT_EQ(file.substr(file.size() - 13), u"\\psextras.chm");
}

// On activation the page's tree is fitted to its parent, and a generic "Push Button" of the
// sheet takes the caption of the push-button item that last had the focus.
TEST_F(TreePage, ActivationFitsTheTreeAndRelabelsTheGenericButton) {
    HWND page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    HWND tree = CreateWindowExW(0, u"SysTreeView32", u"", WS_CHILD | WS_VISIBLE, 20, 40, 100, 50, page, nullptr, nullptr, nullptr);
    HWND generic = CreateWindowExW(0, u"BUTTON", u"Push Button", WS_CHILD | WS_VISIBLE, 0, 170, 60, 22, page, nullptr, nullptr,
                                   nullptr);
    HWND other = CreateWindowExW(0, u"BUTTON", u"Other", WS_CHILD | WS_VISIBLE, 100, 170, 60, 22, page, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tree && generic && other);
    CPSUICBPARAM p{};
    p.cbSize = sizeof p;
    p.hDlg = page;
    p.pOptItem = items;
    p.cOptItem = context->getItemCount();
    OEMUIPSPARAM sheet{};
    sheet.cbSize = sizeof sheet;
    sheet.pOEMUserData = &session;
    p.UserData = ULONG_PTR(&sheet);
    p.Reason = CPSUICB_REASON_SETACTIVE;
    EXPECT_EQ(TreePageCallback(&p), CPSUICB_ACTION_OPTIF_CHANGED);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(tree, &r));
    POINT corner{r.left, r.top};
    ScreenToClient(page, &corner);
    EXPECT_EQ(corner.x, 5);
    EXPECT_EQ(corner.y, 5);
    EXPECT_EQ(r.right - r.left, 290);
    EXPECT_EQ(r.bottom - r.top, 190);
    // Before any button item had the focus the text is set as given.
    SetWindowTextW(generic, u"Push Button");
    WCHAR text[64] = {};
    GetWindowTextW(generic, text, 64);
    EXPECT_EQ(std::u16string(text), u"Push Button");
    OPTITEM* about = context->findItem("!VersionButton");
    ASSERT_NE(about, nullptr);
    p.Reason = CPSUICB_REASON_OPTITEM_SETFOCUS;
    p.pCurItem = about;
    EXPECT_EQ(TreePageCallback(&p), CPSUICB_ACTION_NONE);
    // A second activation hooks nothing twice.
    p.Reason = CPSUICB_REASON_SETACTIVE;
    p.pCurItem = nullptr;
    (void)TreePageCallback(&p);
    SetWindowTextW(generic, u"Push Button");
    GetWindowTextW(generic, text, 64);
    EXPECT_EQ(std::u16string(text), u"About");
    SetWindowTextW(other, u"Still Other");
    GetWindowTextW(other, text, 64);
    EXPECT_EQ(std::u16string(text), u"Still Other");
    DestroyWindow(page);
}

TEST_F(TreePage, SelectionsAndApplyWithPermission) {
    OPTITEM* size = context->findItem("PageSize");
    size->Sel = 1;
    EXPECT_EQ(call(CPSUICB_REASON_SEL_CHANGED, size, 0), CPSUICB_ACTION_OPTIF_CHANGED);
    char out[16] = {};
    DWORD length = 0;
    ASSERT_TRUE(context->getCoreOption("PageSize", out, sizeof out, &length));
    EXPECT_STREQ(out, "Letter");
    EXPECT_EQ(call(CPSUICB_REASON_APPLYNOW, nullptr), CPSUICB_ACTION_ITEMS_APPLIED);
    ASSERT_EQ(g_sheetCalls.size(), 1u);
    EXPECT_EQ(g_sheetCalls[0].function, UINT(CPSFUNC_SET_RESULT));
    EXPECT_EQ(g_sheetCalls[0].b, LPARAM(CPSUI_OK));
}

TEST(HelpControl, FoundThroughItsClass) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", 0,
                            KEY_READ, &key), ERROR_SUCCESS);
    char path[261] = {};
    DWORD type = 0, size = 260;
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(path, "C:\\Windows\\System32\\hhctrl.ocx");
    HMODULE control = LoadLibraryA(path);
    EXPECT_NE(control, nullptr) << "the registered path loads the control";
    if (control) FreeLibrary(control);
}

TEST(DialogKind, ByTitleAndSheet) {
    ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
    HWND top = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("Top"), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    HWND defaults = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("Corvane M714e PS Printing Defaults"), WS_CHILD, 0, 0, 10, 10, top,
                                    nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, WTEXT("STATIC"), WTEXT("Corvane M714e PS Printing Preferences"), WS_CHILD, 0, 0, 10, 10, top,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(GetDialogKind(nullptr, WTEXT("Corvane M714e PS"), 1, 0x40), 1);
    EXPECT_EQ(GetDialogKind(defaults, WTEXT("Corvane M714e PS"), 1, 0x40), 2);
    EXPECT_EQ(GetDialogKind(other, WTEXT("Corvane M714e PS"), 1, 0x40), 3);
    EXPECT_EQ(GetDialogKind(defaults, WTEXT("Corvane M714e PS"), 1, 0), 1) << "not the printer's sheet";
    EXPECT_EQ(GetDialogKind(defaults, WTEXT("Corvane M714e PS"), 0, 0), 1) << "an application's window";
    DestroyWindow(top);
    CoreTerminate();
}

}  // namespace
