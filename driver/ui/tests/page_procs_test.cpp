// The dialogs' message table and page procedures: which messages reach which procedure of a host
// kind, a dialog's own procedures in place of the table's, Cancel and the page query, and a sheet
// of the UI layer with two test pages over the M714e printer, applied and cancelled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "constraint_fixture.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "option_cache.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "printer_store.h"
#include "prsht.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "test_python.h"
#include "text_pair.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "setting_names.h"
#include "ui_session.h"
#include "winreg.h"
#include "winuser.h"
#include <commctrl.h>
#include <compstui.h>

using namespace constraint_fixture;
namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

namespace {

std::vector<std::pair<INT32, UINT>> g_calls;  // (control id, notify code or message)
int g_refuseKill = 0;

int recordingHandler(CtlEvent*, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void*) {
    const UINT code = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam)->code : message;
    g_calls.emplace_back(item->controlId, code);
    return message == WM_NOTIFY && code == UINT(PSN_KILLACTIVE) && g_refuseKill ? 1 : 0;
}

LRESULT substitute(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*) { return 77; }

TEST(PageTable, MessagesReachTheProceduresOfTheirRows) {
    NMHDR query{nullptr, 0, UINT(PSN_QUERYCANCEL)}, apply{nullptr, 0, UINT(PSN_APPLY)}, tab{nullptr, 0, UINT(TCN_SELCHANGE)};
    const struct {
        const char* what;
        UINT message;
        LPARAM lParam;
        WORD host;
        int found;
        INT32 row;
        bool empty;
    } cases[] = {
        {"a notify code the table lacks", WM_NOTIFY, LPARAM(&query), kHostPage, 0, -1, true},
        {"PSN_APPLY", WM_NOTIFY, LPARAM(&apply), kHostPage, 1, 5, false},
        {"TCN_SELCHANGE, an empty slot", WM_NOTIFY, LPARAM(&tab), kHostPage, 1, 7, true},
        {"WM_ERASEBKGND, an empty slot", WM_ERASEBKGND, 0, kHostChild, 1, 14, true},
        {"WM_MOUSEMOVE, an empty slot", WM_MOUSEMOVE, 0, kHostOwnDialog, 1, 19, true},
        {"WM_DESTROY of a page", WM_DESTROY, 0, kHostPage, 1, 20, false},
        {"WM_DESTROY of an own dialog", WM_DESTROY, 0, kHostOwnDialog, 1, 20, true},
        {"the page query", kMsgPageQuery, 0, kHostChild, 1, 21, false},
        {"a message the table lacks", WM_TIMER, 0, kHostPage, 0, -1, true},
        {"a host kind without a table", WM_COMMAND, 0, 2, 0, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageProcedure procedure = substitute;
        INT32 row = 99;
        EXPECT_EQ(PageHandler_Lookup(c.message, 0, c.lParam, c.host, &procedure, &row), c.found);
        EXPECT_EQ(row, c.row);
        if (c.found) { EXPECT_EQ(procedure == nullptr, c.empty); }
    }
    // Only a dialog's own procedure fills an empty slot, for its row.
    PageProcedure slot = nullptr;
    EXPECT_EQ(Handler_SelectIfMatch(substitute, 14, &slot, 19), 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Handler_SelectIfMatch(substitute, 14, &slot, 14), 1);
    EXPECT_EQ(slot, substitute);
    EXPECT_EQ(Handler_SelectIfMatch(substitute, 27, &slot, 27), 0);
    EXPECT_EQ(Handler_SelectIfMatch(substitute, 14, nullptr, 14), 0);
}

class PageProcs : public ModelSettings {
protected:
    SheetMessagesInPlace sheetMessages;  // the boxes speak as the module's sheets do
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        g_calls.clear();
        g_refuseKill = 0;
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        std::memcpy(source.devmode, dm.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, pd.get(), sizeof(PrinterDataBlock));
        state.printer = printer;
        state.description = description;
        state.permission = 1;
        state.sheetCallback = reinterpret_cast<void*>(&sheetCallback);
        state.pageHandles = handles;
        g_setResults = 0;
        const PageDesc pages[] = {{100, nullptr, 5, {first, 2, 0, nullptr, nullptr, 0}},
                                  {101, nullptr, 6, {second, 1, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 2);
        ASSERT_NE(state.pageTable, nullptr);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override {
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        EXPECT_EQ(UiSession_Free(&session), 1);
        (void)SettingsSet_Free(&source);
        g_calls.clear();
        ModelSettings::TearDown();
    }
    static LONG_PTR CALLBACK sheetCallback(HANDLE, UINT function, LPARAM, LPARAM result) {
        if (function == CPSFUNC_SET_RESULT && result == 1) ++g_setResults;
        return 1;
    }
    template <INT32 Page>
    static INT_PTR CALLBACK pageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        return PageDialog_Dispatch(dialog, message, wParam, lParam, Page, kHostPage, nullptr, 0);
    }
    // An empty page template of the given title.
    static std::vector<WORD> emptyTemplate() {
        std::vector<WORD> t(16, 0);
        const DWORD style = WS_CHILD | WS_CAPTION;
        std::memcpy(t.data(), &style, 4);
        t[5] = 0;                 // no items
        t[8] = 200, t[9] = 100;   // cx, cy
        return t;
    }
    PROPSHEETPAGEW pageOf(const std::vector<WORD>& tpl, DLGPROC proc, const char16_t* title) {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        p.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data());
        p.pfnDlgProc = proc;
        p.pszTitle = title;
        p.lParam = LPARAM(session);
        return p;
    }
    INT_PTR runSheet(std::vector<plat::ui::ModalStep> steps) {
        const std::vector<WORD> tpl = emptyTemplate();
        PROPSHEETPAGEW pages[] = {pageOf(tpl, pageProc<5>, u"First"), pageOf(tpl, pageProc<6>, u"Second")};
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Preferences";
        h.nPages = 2;
        h.ppsp = pages;
        plat::ui::ScriptedModalSteps scripted(std::move(steps));
        return PropertySheetW(&h);
    }
    size_t callsOf(INT32 id, UINT code) const {
        size_t n = 0;
        for (const auto& c : g_calls) n += c.first == id && c.second == code;
        return n;
    }
    static inline int g_setResults = 0;
    const CtlItem first[2] = {{kNoControl, 0, nullptr, 0, Ui_ReturnZero, nullptr, kNoControl, 0, nullptr},
                              {601, 0, nullptr, 0, recordingHandler, nullptr, kNoControl, 0, nullptr}};
    const CtlItem second[1] = {{701, 0, nullptr, 0, recordingHandler, nullptr, kNoControl, 0, nullptr}};
    HANDLE handles[2] = {HANDLE(0x51), HANDLE(0x52)};
    SettingsSet source{};
    SheetState state{};
    UiSession* session = nullptr;
};

TEST_F(PageProcs, ApplyRunsTheSheetsPartOnceAndEveryPagesHandlers) {
    HKEY favourites = nullptr;
    ASSERT_TRUE(UserReg_OpenKey(printer, description, u"Favorite", &favourites));
    ASSERT_NE(favourites, nullptr);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(favourites, u"SelPosition", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    const INT_PTR result = runSheet({[&](HWND sheet) {
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));  // both pages made
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }});
    EXPECT_GT(result, 0);
    EXPECT_EQ(g_setResults, 1) << "the sheet-wide part ran once";
    EXPECT_EQ(callsOf(601, UINT(PSN_APPLY)), 1u);
    EXPECT_EQ(callsOf(701, UINT(PSN_APPLY)), 1u);
    DWORD type = 0, size = 4, back = 0;
    EXPECT_EQ(RegQueryValueExW(favourites, u"SelPosition", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size),
              LONG(ERROR_FILE_NOT_FOUND));
    RegCloseKey(favourites);
    EXPECT_EQ(UiList_Count(session->optionStores->itemStates), 0) << "both pages released their items";
}

// The pages' auxiliary block switched on: the apply switches it off and puts back the block the
// sheet opened with in place of the one the pages made.
TEST_F(PageProcs, ApplyResetsTheAuxiliaryBlockToTheOneTheSheetOpenedWith) {
    const BYTE opened[3] = {1, 2, 3};
    session->initial.extra = Mem_Alloc(sizeof opened);
    ASSERT_NE(session->initial.extra, nullptr);
    std::memcpy(session->initial.extra, opened, sizeof opened);
    session->initial.extraSize = sizeof opened;
    session->working.extra = Mem_Alloc(5);
    session->working.extraSize = 5;
    const UINT64 on = 1;
    ASSERT_EQ(DrvDmaSetValue(kFidAuxBlockOn, session->working.devmode, session->working.printerSettings, kDmaKindBit, 4, &on),
              kDmaOk);
    const INT_PTR result = runSheet({[&](HWND sheet) { EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK))); }});
    EXPECT_GT(result, 0);
    EXPECT_EQ(DrvDmaGetNumber(session->working.devmode, session->working.printerSettings, kFidAuxBlockOn, 0), 0u);
    ASSERT_EQ(session->working.extraSize, sizeof opened);
    ASSERT_NE(session->working.extra, nullptr);
    EXPECT_EQ(std::memcmp(session->working.extra, opened, sizeof opened), 0);
}

TEST_F(PageProcs, ARefusedKillActiveKeepsThePageAndShowsItAgain) {
    const INT_PTR result = runSheet({[&](HWND sheet) {
        g_refuseKill = 1;
        state.unit = 1;
        (void)ui::chooseSheetPage(sheet, 1);
        EXPECT_EQ(state.activePage, 5) << "the first page stays";
        EXPECT_EQ(state.unit, 1u) << "the unit chosen on the page is kept";
        EXPECT_GE(callsOf(601, UINT(PSN_SETACTIVE)), 2u) << "shown again";
        g_refuseKill = 0;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
}

TEST_F(PageProcs, CancelOnAPageReachesNoHandlerAndResetRestores) {
    const SHORT before = source.devmode->pub.dmCopies;
    const INT_PTR result = runSheet({[&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        ASSERT_NE(page, nullptr);
        g_calls.clear();
        (void)SendMessageW(page, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(g_calls.empty());
        INT32 index = kNoPage;
        (void)SendMessageW(page, kMsgPageQuery, 0, LPARAM(&index));
        EXPECT_EQ(index, 5);
        session->working.devmode->pub.dmCopies = SHORT(before + 3);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(session->working.devmode->pub.dmCopies, before) << "the reset took the restore point back";
    EXPECT_EQ(callsOf(601, kMsgRestore), 1u);
    EXPECT_EQ(callsOf(601, UINT(PSN_RESET)), 1u);
    // A window whose procedure does not answer the query leaves the caller's -4.
    HWND plain = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    INT32 index = kNoPage;
    (void)SendMessageW(plain, kMsgPageQuery, 0, LPARAM(&index));
    EXPECT_EQ(index, kNoPage);
    DestroyWindow(plain);
}

TEST_F(PageProcs, AnOwnDialogIsInitialisedAndActivatedAtOnce) {
    const std::vector<WORD> tpl = [] {
        std::vector<WORD> t(16, 0);
        const DWORD style = WS_POPUP | WS_CAPTION;
        std::memcpy(t.data(), &style, 4);
        t[8] = 200, t[9] = 100;
        return t;
    }();
    auto proc = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        return PageDialog_Dispatch(dialog, message, wParam, lParam, 5, kHostOwnDialog, nullptr, 0);
    };
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()), nullptr, proc,
                                             LPARAM(session));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(callsOf(601, WM_INITDIALOG), 1u);
    EXPECT_EQ(callsOf(601, UINT(PSN_SETACTIVE)), 1u);
    EXPECT_EQ(state.activePage, 5);
    EXPECT_EQ(Dlg_GetUserData(dialog), session);
    // Its Cancel is an item's like any other command: no page of a sheet keeps it.
    INT32 index = kNoPage;
    (void)SendMessageW(dialog, kMsgPageQuery, 0, LPARAM(&index));
    EXPECT_EQ(index, 5);
    CtlEvent event{};
    (void)CtlEvent_Init(&event, dialog, nullptr, 5, WM_DESTROY, kHostOwnDialog);
    EXPECT_EQ(PageItems_Release(&event, first, 2), 1);
    EXPECT_EQ(UiList_Count(session->optionStores->itemStates), 0);
    EXPECT_TRUE(DestroyWindow(dialog));
}

TEST_F(PageProcs, TheSheetOfTwoPagesPassesThePictureCheckBeforeAndAfterTheReapply) {
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    const fs::path fonts = root / "drive_c/Windows/Fonts", out = root / "page_pictures";
    fs::create_directories(fonts);
    fs::create_directories(out);
    fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> verdicts;
    auto picture = [&](HWND sheet, const char* name) {
        const std::string image = (out / (std::string(name) + ".png")).string();
        const std::string manifest = (out / (std::string(name) + ".json")).string();
        ASSERT_TRUE(ui::writePictureManifest(sheet, image, manifest));
        verdicts.push_back(
            m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out);
    };
    const INT_PTR result = runSheet({[&](HWND sheet) {
        picture(sheet, "before");
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        CtlEvent event{};
        (void)CtlEvent_Init(&event, page, sheet, 5, kMsgRefresh, kHostPage);
        EXPECT_EQ(CtlEvent_ApplyPage(&event, nullptr), 1);
        picture(sheet, "after");
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(verdicts, (std::vector<std::string>{"ok\n", "ok\n"}));
}

TEST_F(PageProcs, TheSheetsNoticesAreShownOnceEach) {
    auto* pair = static_cast<TextPair*>(Mem_Alloc(sizeof(TextPair)));
    ASSERT_NE(pair, nullptr);
    pair->text[0] = Mem_DupText(u"The paper was changed.");
    pair->text[1] = Mem_DupText(u"The margins were reset.");
    state.notices = pair;
    state.noticesDone = 1;  // collected already: the pages do not collect them again
    std::vector<std::u16string> shown;
    const INT_PTR result = runSheet({[&](HWND sheet) {
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        (void)SendMessageW(page, kMsgShowNotices, 0, 0);
        (void)SendMessageW(page, kMsgShowNotices, 0, 0);  // freed with the first: nothing more
        for (const auto& call : plat::ui::messageBoxCalls()) shown.push_back(call.text);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"The paper was changed.", u"The margins were reset."}));
    EXPECT_EQ(state.notices, nullptr);
}

}  // namespace
