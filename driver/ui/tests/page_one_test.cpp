// The first page of printing preferences and the second page in a property sheet of the
// resource module's templates over the M714e printer's settings: the leave check of the job
// types, the job-settings dialog opened after the notification or at activation, the skip a
// sub-dialog button sets, the user-defined size opened from the paper list, the copies edit's
// length, the summary's controls of a fax job, the tab tips, and the dialog procedures' records.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cfg_profile.h"
#include "ctl_button.h"
#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "kinds_page.h"
#include "module_paths.h"
#include "page_handlers.h"
#include "page_one.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "prsht.h"
#include "sheet_state.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

using namespace kinds_page;
namespace ui = plat::ui::testing;

namespace {

constexpr INT32 kPageFirst = 1, kPageSecond = 2;
constexpr INT32 kJobTypeList = 1699, kJobButton = 3833, kSubButton = 3855, kCopies = 1011, kUserSizeList = 1006,
                kUserSizeButton = 1816, kPaperTwo = 1008, kSettingsSummary = 3858, kSummaryButton = 3859;
constexpr WORD kIdJobType = 334, kIdJobText = 5129, kIdBoxName = 435, kIdPaper = 8, kIdOutputPaper = 262;
constexpr INT32 kJobDialog = 3550, kUserSizeDialog = 3790;  // templates of the resource module

int g_jobDialogs = 0, g_userSizeDialogs = 0;

INT_PTR CALLBACK jobDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) ++g_jobDialogs;
    return message == WM_INITDIALOG;
}
INT_PTR CALLBACK userSizeProc(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) ++g_userSizeDialogs;
    return message == WM_INITDIALOG;
}

const SubPage kJobPage{kJobDialog, jobDialogProc, kNoPage};
const SubDialogDesc kJobDialogDesc{&kJobPage, 1, kJobDialog, kNoControl, 0, 0, 0};
const ButtonAction kJobAction{kActionSubDialog, &kJobDialogDesc};
const SubPage kUserSizePage{kUserSizeDialog, userSizeProc, kNoPage};
const SubDialogDesc kUserSizeDesc{&kUserSizePage, 1, kUserSizeDialog, kNoControl, 0, 0, 0};
const ButtonAction kUserSizeAction{kActionSubDialog, &kUserSizeDesc};

void* extraOf(const void* descriptor) { return const_cast<void*>(descriptor); }
const ListDescriptor kValuesList{.mode = kListModeValues};

const CtlChoice kJobType[] = {{kIdJobType, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kCopiesChoice[] = {{kIdCopies, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kPaper[] = {{kIdPaper, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kOutputPaper[] = {{kIdOutputPaper, kCheckOnActivate | kCheckOnApply}};

CtlItem row(INT32 control, INT32 count, const CtlChoice* choices, WORD kind, ItemKindHandler handler, void* extra) {
    return CtlItem{control, count, choices, kind, handler, extra, kNoControl, kNoControl, nullptr};
}

// The job types' alternative buttons: type 0 opens nothing, the others the job dialog.
const CtlItem kJobAlternatives[5] = {
    row(kJobButton, 0, nullptr, 6, nullptr, nullptr),
    row(kJobButton, 0, nullptr, 6, nullptr, extraOf(&kJobAction)),
    row(kJobButton, 0, nullptr, 6, nullptr, extraOf(&kJobAction)),
    row(kJobButton, 0, nullptr, 6, nullptr, extraOf(&kJobAction)),
    row(kJobButton, 0, nullptr, 6, nullptr, extraOf(&kJobAction)),
};
const JobSettingsButtons kJobButtons{kJobAlternatives, 5};

class PageOne : public KindsPage {
protected:
    void SetUp() override {
        KindsPage::SetUp();
        if (HasFatalFailure()) return;
        g_jobDialogs = g_userSizeDialogs = 0;
        savedProfile = description->cfgProfile;
        // The start-up notices are another page's matter: the job types stay as a case sets them.
        state.noticesDone = 1;
    }
    void TearDown() override {
        description->cfgProfile = savedProfile;
        forgetSheet();
        KindsPage::TearDown();
    }
    // What a sheet left in the state: its tab record and the tooltip its pages' windows owned.
    void forgetSheet() {
        (void)SheetState_FreeTabInfo(&state);
        state.jobDialogOffered = 0;
        (void)SheetState_SetTooltip(&state, kHostPage, nullptr);
    }
    void closeSheet() {
        forgetSheet();
        ASSERT_NO_FATAL_FAILURE(close());
    }
    void setNumber(WORD id, UINT64 v) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), pd.get(), kind, size, &v), 0) << id;
    }
    void setText(WORD id, const WCHAR* text) {
        const WCHAR* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), pd.get(), 6, INT32((WString(text).size() + 1) * sizeof(WCHAR)), &p), 0)
            << id;
    }
    // The sheet of the first page (template `first`) and the second, run with the step; the
    // settings as the case set them before. The dialogs the step opens are closed by `more`, or
    // with `opensFirst` those that open before the sheet runs its first step.
    void runSheet(INT32 first, const std::function<void(HWND sheet)>& step, std::vector<plat::ui::ModalStep> more = {},
                  bool opensFirst = false) {
        buildItems(first);
        const PageDesc pages[] = {{first, nullptr, kPageFirst, {firstItems.data(), WORD(firstItems.size()), 0, nullptr, nullptr, 0}},
                                  {566, nullptr, kPageSecond, {secondItems.data(), WORD(secondItems.size()), 0, nullptr, nullptr, 0}}};
        ASSERT_NO_FATAL_FAILURE(prepare(pages, 2));
        PROPSHEETPAGEW p[2]{};
        const INT32 templates[2] = {first, 566};
        const DLGPROC procedures[2] = {Page1Dlg_Proc, Page2Dlg_Proc};
        for (int k = 0; k < 2; ++k) {
            p[k].dwSize = sizeof p[k];
            p[k].hInstance = ResModule_Get();
            p[k].pszTemplate = MAKEINTRESOURCEW(templates[k]);
            p[k].pfnDlgProc = procedures[k];
            p[k].lParam = LPARAM(session);
        }
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = WTEXT("M714e Printing Preferences");
        h.nPages = 2;
        h.ppsp = p;
        // The pages as the session records them when it adds them to the sheet.
        INT32 added[2] = {kPageFirst, kPageSecond};
        state.tabPages = added;
        state.tabPageCount = 2;
        bool ran = false;
        std::vector<plat::ui::ModalStep> steps{[&](HWND shown) {
            ran = true;
            (void)ui::pump(shown);
            step(shown);
            if (IsWindow(shown)) { EXPECT_TRUE(ui::click(ui::sheetButton(shown, PSBTN_CANCEL))); }
        }};
        steps.insert(opensFirst ? steps.begin() : steps.end(), more.begin(), more.end());
        plat::ui::ScriptedModalSteps scripted(std::move(steps));
        (void)PropertySheetW(&h);
        state.tabPages = nullptr;
        state.tabPageCount = 0;
        EXPECT_TRUE(ran);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    }
    const EditItemExtra* copiesExtra = &kCopiesEditExtra;
    void buildItems(INT32 first) {
        firstItems = {row(kNoControl, 0, nullptr, 0, Ui_ReturnZero, nullptr),
                      row(kJobTypeList, 1, kJobType, 1, nullptr, nullptr),
                      row(kJobButton, 0, nullptr, 6, JobSettingsButton_Handler, extraOf(&kJobButtons)),
                      row(kCopies, 1, kCopiesChoice, 4, EditDigits_Handler, extraOf(copiesExtra))};
        if (first != 580) firstItems.push_back(row(kSubButton, 0, nullptr, 6, SubDialogButton_Handler, nullptr));
        if (first == 580) {
            firstItems.push_back(row(kUserSizeList, 1, kPaper, 1, PaperSizeCombo_Handler, extraOf(&kValuesList)));
            firstItems.push_back(row(kUserSizeButton, 0, nullptr, 6, nullptr, extraOf(&kUserSizeAction)));
        }
        if (first == 3856) {
            firstItems.push_back(row(kSettingsSummary, 0, nullptr, 0, SummaryTextB_Handler, nullptr));
            firstItems.push_back(row(kSummaryButton, 0, nullptr, 6, SummaryButton_Handler, nullptr));
        }
        secondItems = {row(kPaperTwo, 1, kOutputPaper, 1, PaperSizeCombo_Handler, extraOf(&kValuesList))};
    }
    static HWND current(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
    static bool onFirst(HWND sheet) { return GetDlgItem(current(sheet), kJobTypeList) != nullptr; }
    static std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& call : plat::ui::messageBoxCalls()) texts.push_back(plat::toUtf8(call.text));
        return texts;
    }
    static std::string stringOf(UINT id) {
        WCHAR text[256] = {};
        EXPECT_GT(LoadStringW(ResModule_Get(), id, text, 256), 0) << id;
        return plat::toUtf8(text);
    }
    CfgProfile* savedProfile = nullptr;
    std::vector<CtlItem> firstItems, secondItems;
};

// Leaving the first page checks the job type's text: type 1 without its text shows the warning,
// the page stays and the job dialog opens once the notification is over; type 3 with its box
// name leaves.
TEST_F(PageOne, LeavingChecksTheJobTypesTextAndOpensTheJobDialog) {
    state.capabilities[1] = 1u << (46 - 32);
    const struct {
        const char* what;
        UINT64 jobType;
        WORD textId;
        const WCHAR* text;
        bool stays;
        UINT warning;
    } cases[] = {
        {"type 1, its text empty", 1, kIdJobText, WTEXT(""), true, 4727},
        {"type 2, its text empty", 2, kIdJobText, WTEXT(""), true, 4728},
        {"type 3, its box name empty", 3, kIdBoxName, WTEXT(""), true, 4726},
        {"type 3 with its box name", 3, kIdBoxName, WTEXT("Box"), false, 0},
        {"type 1 with its text", 1, kIdJobText, WTEXT("Held"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_jobDialogs = 0;
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, c.jobType));
        ASSERT_NO_FATAL_FAILURE(setText(kIdJobText, WTEXT("Held")));
        ASSERT_NO_FATAL_FAILURE(setText(c.textId, c.text));
        plat::ui::ScriptedMessageBoxes boxes({IDOK}, IDOK);
        std::vector<plat::ui::ModalStep> dialogs;
        if (c.stays) dialogs.push_back([](HWND shown) { EXPECT_TRUE(EndDialog(shown, IDCANCEL)); });
        ASSERT_NO_FATAL_FAILURE(runSheet(580, [&](HWND sheet) {
            ASSERT_TRUE(onFirst(sheet));
            EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
            EXPECT_EQ(onFirst(sheet), c.stays);
            EXPECT_EQ(g_jobDialogs, 0) << "not while the notification runs";
            (void)ui::pump(sheet);
            EXPECT_EQ(g_jobDialogs, c.stays ? 1 : 0);
        }, dialogs));
        if (c.stays) EXPECT_EQ(boxTexts(), std::vector<std::string>{stringOf(c.warning)});
        else EXPECT_TRUE(boxTexts().empty());
        ASSERT_NO_FATAL_FAILURE(closeSheet());
    }
}

// A sub-dialog button's click skips the next leave check once where the description asks for
// that; without that capability the check runs every time.
TEST_F(PageOne, ASubDialogButtonSkipsTheNextLeaveCheckOnce) {
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, 3));
    ASSERT_NO_FATAL_FAILURE(setText(kIdBoxName, WTEXT("")));
    state.capabilities[1] = 1u << (46 - 32);
    plat::ui::ScriptedMessageBoxes boxes({IDOK}, IDOK);
    ASSERT_NO_FATAL_FAILURE(runSheet(518, [&](HWND sheet) {
        HWND page = current(sheet);
        EXPECT_TRUE(ui::click(GetDlgItem(page, kSubButton)));
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_FALSE(onFirst(sheet)) << "the check skipped";
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 0));
        ASSERT_TRUE(onFirst(sheet));
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_TRUE(onFirst(sheet)) << "only once";
        EXPECT_EQ(boxTexts(), std::vector<std::string>{stringOf(4726)});
        plat::ui::clearMessageBoxCalls();
        (void)ui::pump(sheet);
    }, {[](HWND shown) { EXPECT_TRUE(EndDialog(shown, IDCANCEL)); }}));
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    // Without the capability there is no check at all, and nothing to skip.
    state.capabilities[1] = 0;
    ASSERT_NO_FATAL_FAILURE(runSheet(518, [&](HWND sheet) {
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));
        EXPECT_FALSE(onFirst(sheet));
        EXPECT_TRUE(boxTexts().empty());
    }));
}

// The job dialog opens by itself as the page is shown when the job type's text is missing and
// the configuration marks the job type so.
TEST_F(PageOne, TheJobDialogOpensAtActivationWhereTheProfileAsks) {
    CfgItem marked{kIdJobType, 1, kCfgEnforced};
    CfgProfile profile{1, 0, &marked, nullptr};
    const struct {
        const char* what;
        UINT64 jobType;
        const WCHAR* text;
        bool profiled;
        int opened;
    } cases[] = {
        {"type 1 without its text", 1, WTEXT(""), true, 1},
        {"type 2 without its text", 2, WTEXT(""), true, 1},
        {"type 1 with its text", 1, WTEXT("Held"), true, 0},
        {"type 3", 3, WTEXT(""), true, 0},
        {"no profile", 1, WTEXT(""), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_jobDialogs = 0;
        description->cfgProfile = c.profiled ? &profile : savedProfile;
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, c.jobType));
        ASSERT_NO_FATAL_FAILURE(setText(kIdJobText, c.text));
        std::vector<plat::ui::ModalStep> dialogs;
        if (c.opened) dialogs.push_back([](HWND shown) { EXPECT_TRUE(EndDialog(shown, IDCANCEL)); });
        ASSERT_NO_FATAL_FAILURE(runSheet(518, [&](HWND sheet) {
            (void)ui::pump(sheet);
            EXPECT_EQ(g_jobDialogs, c.opened);
        }, dialogs, true));
        description->cfgProfile = savedProfile;
        ASSERT_NO_FATAL_FAILURE(closeSheet());
    }
}

// Choosing the user-defined size in the first page's paper list opens its dialog through the
// deferred message and button 1816; the second page's list does not.
TEST_F(PageOne, TheUserDefinedSizeOpensFromTheFirstPagesPaperListOnly) {
    ASSERT_NO_FATAL_FAILURE(setNumber(kIdPaper, 9));
    ASSERT_NO_FATAL_FAILURE(runSheet(580, [&](HWND sheet) {
        HWND page = current(sheet);
        HWND list = GetDlgItem(page, kUserSizeList);
        const int last = int(SendMessageW(list, CB_GETCOUNT, 0, 0)) - 1;
        ASSERT_GT(last, 0);
        ASSERT_TRUE(ui::choose(list, last));
        EXPECT_EQ(working(kIdPaper), 256);
        EXPECT_EQ(g_userSizeDialogs, 0) << "after the notification";
        (void)ui::pump(sheet);
        EXPECT_EQ(g_userSizeDialogs, 1);
        // The second page's list with the paper at 256 refreshes without opening it.
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
        HWND second = current(sheet);
        CtlEvent event{};
        (void)CtlEvent_Init(&event, second, sheet, kPageSecond, kMsgRefresh, kHostPage);
        WORD changed[] = {kIdPaper, 0};
        event.idList = changed;
        CtlItem item = secondItems[0];
        (void)PaperSizeCombo_Handler(&event, kMsgRefresh, 0, 0, &item, nullptr);
        event.idList = nullptr;
        (void)ui::pump(sheet);
        EXPECT_EQ(g_userSizeDialogs, 1);
    }, {[](HWND shown) { EXPECT_TRUE(EndDialog(shown, IDCANCEL)); }}));
}

// The copies edit takes as many characters as the upper copy limit has digits.
TEST_F(PageOne, TheCopiesEditTakesTheDigitsOfTheUpperLimit) {
    // The page's own descriptor and one that starts at one character: the limit decides, and
    // only the dialog's copy of the descriptor takes it.
    EditDescriptor oneCharacter = *kCopiesEditExtra.edit;
    oneCharacter.maxLength = 1;
    const EditItemExtra shortExtra{&oneCharacter};
    for (const EditItemExtra* extra : {&kCopiesEditExtra, &shortExtra}) {
        const INT32 before = extra->edit->maxLength;
        copiesExtra = extra;
        ASSERT_NO_FATAL_FAILURE(runSheet(518, [&](HWND sheet) {
            HWND edit = GetDlgItem(current(sheet), kCopies);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3) << "copies 1 to 999";
        }));
        EXPECT_EQ(extra->edit->maxLength, before);
        ASSERT_NO_FATAL_FAILURE(closeSheet());
    }
    copiesExtra = &kCopiesEditExtra;
}

// The settings summary and its button of the second variant are disabled for a fax job.
TEST_F(PageOne, TheSummaryAndItsButtonAreDisabledForAFaxJob) {
    for (UINT64 jobType : {UINT64(5), UINT64(0)}) {
        SCOPED_TRACE(jobType);
        ASSERT_NO_FATAL_FAILURE(setNumber(kIdJobType, jobType));
        ASSERT_NO_FATAL_FAILURE(runSheet(3856, [&](HWND sheet) {
            HWND page = current(sheet);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kSettingsSummary)) != 0, jobType != 5);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kSummaryButton)) != 0, jobType != 5);
        }));
        ASSERT_NO_FATAL_FAILURE(closeSheet());
    }
}

// The sheet's tab record: made once by the first page, one button per page the sheet added with
// its page index, each a tip of its tab's title beside the status picture 1187; the second page's
// start and the activations add none.
TEST_F(PageOne, TheTabTipsAppearOncePerSheet) {
    ASSERT_NO_FATAL_FAILURE(runSheet(518, [&](HWND sheet) {
        INT32 page = kNoPage;
        ASSERT_EQ(SheetState_GetTabCount(&state, &page), 1);
        EXPECT_EQ(page, kPageFirst);
        ASSERT_NE(state.tabs, nullptr);
        ASSERT_EQ(state.tabs->count, 2);
        HWND tip = SheetState_GetTooltip(&state, kHostPage);
        ASSERT_NE(tip, nullptr);
        const LRESULT tools = SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
        for (int k : {1, 0, 1, 0}) ASSERT_TRUE(ui::chooseSheetPage(sheet, k));
        EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), tools);
        HWND first = current(sheet);
        RECT status{};
        ASSERT_TRUE(GetWindowRect(GetDlgItem(first, 1187), &status));
        (void)MapWindowPoints(nullptr, first, reinterpret_cast<POINT*>(&status), 2);
        HWND tabs = PropSheet_GetTabControl(sheet);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            WCHAR text[64] = {};
            TTTOOLINFOW info{};
            info.cbSize = sizeof info;
            info.hwnd = first;
            info.uId = UINT_PTR(7010 + k);
            info.lpszText = text;
            const bool found = SendMessageW(tip, TTM_GETTOOLINFOW, 0, LPARAM(&info)) != 0;
            ASSERT_EQ(found, k < 2) << "one tool per page";
            if (!found) break;
            EXPECT_EQ(state.tabs->buttons[k].pageIndex, k == 0 ? kPageFirst : kPageSecond);
            WCHAR title[64] = {};
            TCITEMW tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = title;
            tab.cchTextMax = 64;
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, WPARAM(k), LPARAM(&tab)));
            ASSERT_NE(title[0], 0);
            (void)SendMessageW(tip, TTM_GETTEXTW, 64, LPARAM(&info));
            EXPECT_EQ(WString(text), WString(title));
            EXPECT_EQ(info.rect.left, status.right + 2);
            EXPECT_EQ(info.rect.top, status.top + 34 * k);
            EXPECT_EQ(info.rect.right - info.rect.left, 32);
            EXPECT_EQ(info.rect.bottom - info.rect.top, 32);
        }
    }));
}

// The dialog procedures' records: each runs its procedure with its page index and host kind, the
// titles from string 4623 and the labels of 36891 and 36868.
TEST_F(PageOne, EachProcedureRecordRunsWithItsPageIndexAndTitle) {
    int count = 0;
    const PageProcRecord* records = PageProcRecords_Get(&count);
    ASSERT_EQ(count, 16);
    const struct {
        INT32 dialogId, pageIndex;
        WORD host;
        bool titled;
    } expected[] = {{518, 1, 1, false},    {3856, 1, 1, false},   {580, 1, 1, false},   {566, 2, 1, false},
                    {501, 5, 1, false},    {503, 6, 1, false},    {503, 6, 1, true},    {509, 10, 4, false},
                    {506, 11, 3, false},   {2590, 14, 3, false},  {529, 16, 4, true},   {532, 20, 4, true},
                    {507, kNoPage, 3, false}, {2770, 29, 3, false}, {3580, 46, 1, false}, {3520, kNoPage, 4, false}};
    const INT32 procedureIndex[] = {1, 1, 1, 2, 5, 6, 6, 10, 11, 14, 16, 20, 27, 29, 46, 47};
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(records[k].dialogId);
        EXPECT_EQ(records[k].dialogId, expected[k].dialogId);
        EXPECT_EQ(records[k].pageIndex, expected[k].pageIndex);
        EXPECT_EQ(records[k].hostKind, expected[k].host);
        // The page query of the message table answers the procedure's own index.
        INT32 asked = -99;
        (void)records[k].procedure(nullptr, kMsgPageQuery, 0, LPARAM(&asked));
        EXPECT_EQ(asked, procedureIndex[k]);
        // The host kind shows in the table the procedure takes: a sheet's page leaves Cancel to the
        // sheet (0); a dialog of its own initialises without a page record (0), a child dialog
        // of a page not (1).
        HWND bare = CreateWindowExW(0, WC_DIALOG, WTEXT(""), 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(bare, nullptr);
        const INT_PTR cancel = records[k].procedure(bare, WM_COMMAND, IDCANCEL, 0);
        const INT_PTR init = records[k].procedure(bare, WM_INITDIALOG, 0, 0);
        EXPECT_TRUE(DestroyWindow(bare));
        const WORD host = cancel == 0 ? kHostPage : init == 0 ? kHostOwnDialog : kHostChild;
        EXPECT_EQ(host, records[k].hostKind);
        WCHAR title[128] = {};
        EXPECT_EQ(PageProcRecord_GetTitle(&records[k], description, title, 128), expected[k].titled ? 1 : 0);
        if (expected[k].titled) { EXPECT_NE(title[0], 0); }
    }
    // The titles word for word: the string, and the labels the description gives 36891 and 36868.
    const struct {
        int record;
        std::string title;
    } titles[] = {{6, stringOf(4623)}, {10, "More Paper Settings"}, {11, "More Layout Settings"}};
    for (const auto& t : titles) {
        WCHAR title[128] = {};
        ASSERT_EQ(PageProcRecord_GetTitle(&records[t.record], description, title, 128), 1);
        EXPECT_EQ(plat::toUtf8(title), t.title) << t.record;
    }
}

// Only the first two rows of the first two pages' procedures are replaced: a command reaches the
// page's items, and never the tab record's initialisation.
TEST_F(PageOne, OnlyTheInitialisationAndActivationRowsAreReplaced) {
    for (DLGPROC procedure : {Page1Dlg_Proc, Page2Dlg_Proc}) {
        PageProcedure found = nullptr;
        INT32 rowIndex = -1;
        ASSERT_EQ(PageHandler_Lookup(WM_COMMAND, 0, 0, kHostPage, &found, &rowIndex), 1);
        EXPECT_EQ(rowIndex, 0);
        INT32 asked = -99;
        (void)procedure(nullptr, kMsgPageQuery, 0, LPARAM(&asked));
        EXPECT_EQ(asked, procedure == Page1Dlg_Proc ? 1 : 2);
        EXPECT_EQ(procedure(nullptr, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0), 1) << "no page, no items";
        EXPECT_EQ(state.tabs, nullptr);
    }
}

// The first page in its three variants and the second page, drawn inside the sheet as the pages
// fill them, and each template drawn by the dialog picture command from the resource module that
// holds it: every picture passes the picture check.
TEST_F(PageOne, ThePagesPassThePictureCheckInTheSheetAndThroughTheCommand) {
    const std::filesystem::path folder = pictureFolder();
    auto check = [](const std::string& manifest) {
        return m714e::test::capture("/usr/bin/python3 " M714E_PNG_CHECK " " + manifest + " 2>&1").out;
    };
    for (INT32 first : {518, 3856, 580}) {
        SCOPED_TRACE(first);
        ASSERT_NO_FATAL_FAILURE(runSheet(first, [&](HWND sheet) {
            for (int page : {0, 1}) {
                SCOPED_TRACE(page);
                ASSERT_TRUE(ui::chooseSheetPage(sheet, page));
                (void)ui::pump(sheet);
                const std::string name = "sheet_" + std::to_string(first) + "_" + std::to_string(page);
                const std::string image = (folder / (name + ".png")).string(),
                                  manifest = (folder / (name + ".json")).string();
                ASSERT_TRUE(ui::writePictureManifest(sheet, image, manifest));
                EXPECT_EQ(check(manifest), "ok\n");
            }
        }));
        ASSERT_NO_FATAL_FAILURE(closeSheet());
    }
    for (int dialogId : {518, 3856, 580, 566}) {
        SCOPED_TRACE(dialogId);
        const std::string name = "command_" + std::to_string(dialogId);
        const std::string image = (folder / (name + ".png")).string(), manifest = (folder / (name + ".json")).string();
        const m714e::test::Captured drawn =
            m714e::test::capture(std::string(M714E_DIALOG_PNG_EXE) + " pelmorir.dll " + std::to_string(dialogId) + " " +
                                 image + " --manifest " + manifest + " 2>&1");
        ASSERT_EQ(drawn.status, 0) << drawn.out;
        EXPECT_EQ(check(manifest), "ok\n");
    }
}

}  // namespace
