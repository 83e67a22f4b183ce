// The item kinds over a test page of the M714e printer's settings, a dialog of its own driven
// through the UI layer's test API: the kind table and the handler contract, how each kind of
// control shows a setting's state, the marks a page keeps, and the radio group of the
// orientation, whose landscape the test's own description hides by a rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kinds_page.h"
#include "ctl_button.h"
#include "ctl_check.h"
#include "ctl_radio.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "prsht.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "winuser.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;

namespace {

const CtlChoice kOrientation[] = {{kIdOrientation, kCheckOnActivate | kCheckOnApply}};
const INT32 kOrientationButtons[] = {kPortrait, kLandscape};
const RadioGroupDesc kOrientationGroup{2, kOrientationButtons};

void* extraOf(const void* descriptor) { return const_cast<void*>(descriptor); }

// What the recording handlers saw.
struct Seen {
    INT32 controlId;
    UINT message;  // the notify code of a WM_NOTIFY
    LPARAM lParam;
};
std::vector<Seen> g_seen;
int g_answer[2] = {0, 0};  // the recording handlers' answers, by the item's extra (0 or 1)
WORD* g_recorded = nullptr;

UINT codeOf(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : message;
}

int recording(CtlEvent*, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void* extra) {
    g_seen.push_back({item->controlId, codeOf(message, lParam), lParam});
    return g_answer[reinterpret_cast<INT_PTR>(extra) ? 1 : 0];
}

// Records a change of the copies on a command, as a kind does when its setting changed.
int changing(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int r = recording(event, message, wParam, lParam, item, extra);
    if (message == WM_COMMAND) {
        g_recorded = static_cast<WORD*>(Mem_Alloc(2 * sizeof(WORD)));
        g_recorded[0] = kIdCopies;
        (void)CtlEvent_SetChange(event, 1, g_recorded, item);
    }
    return r;
}

// The page with the recording handlers' records cleared around each case.
class KindsContract : public KindsPage {
protected:
    void SetUp() override {
        KindsPage::SetUp();
        g_seen.clear();
        g_answer[0] = g_answer[1] = 0;
        g_recorded = nullptr;
    }
    void TearDown() override {
        g_seen.clear();
        KindsPage::TearDown();
    }
    size_t seen(INT32 id, UINT code) const {
        size_t n = 0;
        for (const Seen& s : g_seen) n += s.controlId == id && s.message == code;
        return n;
    }
};

// --- the table and the contract ---

TEST(KindTable, KindsWithoutARowHaveNoHandler) {
    const struct {
        WORD kind;
        ItemKindHandler handler;
    } cases[] = {
        {0, nullptr}, {3, nullptr}, {16, nullptr}, {kKindRadio, CtlRadio_Handler}, {6, CtlEvent_RouteMessage},
        {7, CtlCheck_Handler}, {11, CtlDescText_Handler}, {13, CtlIcon_Handler}, {15, CtlState_Handler},
    };
    for (const auto& c : cases) EXPECT_EQ(ItemKind_GetHandler(c.kind), c.handler) << c.kind;
}

TEST_F(KindsContract, TheHandlersOfAPageAnswerByTheContract) {
    const CtlItem items[] = {
        {kLabel, 0, nullptr, 0, recording, nullptr, kNoControl, 0, nullptr},
        {kPortrait, 1, kOrientation, kKindRadio, nullptr, extraOf(&kOrientationGroup), kNoControl, 0, nullptr},
        {kLandscape, 1, kOrientation, kKindRadio, nullptr, extraOf(&kOrientationGroup), kNoControl, 0, nullptr},
        {kCopiesEdit, 0, nullptr, 0, recording, reinterpret_cast<void*>(1), kNoControl, 0, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(open(items, 4));
    NMHDR kill{dialog, 0, UINT(PSN_KILLACTIVE)};
    const struct {
        const char* what;
        UINT message;
        LPARAM lParam;
        int first, second;  // the two recording items' answers
        int result;
        std::vector<INT32> called;
    } cases[] = {
        {"every item agrees", WM_NOTIFY, LPARAM(&kill), 0, 0, 0, {kLabel, kCopiesEdit}},
        {"two differ: the later counts", WM_NOTIFY, LPARAM(&kill), 3, 1, 1, {kLabel, kCopiesEdit}},
        {"the first objects to the value: the rest are not asked", kMsgValidate, 0, 4, 1, 4, {kLabel}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        g_answer[0] = c.first;
        g_answer[1] = c.second;
        EXPECT_EQ(CtlEvent_CallItemHandlers(&event, c.message, 0, c.lParam, items, 4, 0), c.result);
        std::vector<INT32> called;
        for (const Seen& s : g_seen) called.push_back(s.controlId);
        EXPECT_EQ(called, c.called);
    }
}

TEST_F(KindsContract, TheHelpButtonIsFoundOnAPageThatListsItNot) {
    const CtlItem items[] = {{kLabel, 0, nullptr, 0, recording, nullptr, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    const CtlItem* found = nullptr;
    ASSERT_EQ(Items_FindForMessage(dialog, WM_COMMAND, MAKEWPARAM(kSharedHelp, BN_CLICKED), 0, items, 1, &found), 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, 6);
    EXPECT_EQ(static_cast<const ButtonAction*>(found->extra)->action, kActionHelp);
    g_seen.clear();
    (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSharedHelp, BN_CLICKED), 0);
    EXPECT_TRUE(g_seen.empty()) << "the command goes to the help button, not to the page's items";
}

TEST_F(KindsContract, AChangeRecordedOnACommandRefreshesThePageOnceAndFreesItsList) {
    const CtlItem items[] = {
        {kCopiesEdit, 1, nullptr, 0, changing, nullptr, kNoControl, 0, nullptr},
        {kLabel, 0, nullptr, 0, recording, nullptr, kNoControl, 0, nullptr},
    };
    // The copies' edit without a choice list of its own: its state holds no choice to load.
    CtlItem page[2] = {items[0], items[1]};
    page[0].choiceCount = 0;
    ASSERT_NO_FATAL_FAILURE(open(page, 2));
    g_seen.clear();
    PageInvocation invocation{&event, page, 2, kHostOwnDialog};
    (void)PageProc_Command(dialog, WM_COMMAND, MAKEWPARAM(kCopiesEdit, EN_CHANGE), 0, kTestPage, &invocation);
    EXPECT_EQ(seen(kLabel, kMsgRefresh), 1u);
    EXPECT_EQ(seen(kCopiesEdit, kMsgRefresh), 1u);
    for (const Seen& s : g_seen) {
        if (s.message == kMsgRefresh) {
            EXPECT_EQ(reinterpret_cast<WORD*>(s.lParam), g_recorded) << "the changed IDs";
        }
    }
    EXPECT_EQ(event.idList, nullptr) << "the list went with the refresh";
    EXPECT_EQ(event.changeCode, 0u);
    EXPECT_EQ(event.kindHandler, nullptr);
}

// --- control states ---

// The state notices a control gets, in order: S+/S- shown or hidden, E+/E- enabled or not,
// R+/R- the read-only style set or cleared.
std::string g_order;
WNDPROC g_original = nullptr;

LRESULT CALLBACK watching(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOWWINDOW) g_order += wParam ? "S+" : "S-";
    if (message == WM_ENABLE) g_order += wParam ? "E+" : "E-";
    if (message == EM_SETREADONLY) g_order += wParam ? "R+" : "R-";
    return CallWindowProcW(g_original, h, message, wParam, lParam);
}

TEST_F(KindsPage, EachColumnAppliesAStateInItsOrder) {
    const CtlItem items[] = {{kLabel, 0, nullptr, 0, recording, nullptr, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    enum Column { Plain, Combo, Edit };
    const struct {
        Column column;
        WORD state;
        std::string order;  // from the opposite of what the state leaves
        bool visible, enabled, readOnly;
    } cases[] = {
        {Plain, 0, "S+E+", true, true, false},   {Plain, 1, "S+E-", true, false, false},
        {Plain, 6, "E-S-", false, false, false}, {Plain, 14, "S+E+", true, true, false},
        {Plain, 15, "S+E-", true, false, false}, {Combo, 0, "S+E+", true, true, false},
        {Combo, 1, "S+E-", true, false, false},  {Combo, 6, "E-S-", false, false, false},
        {Combo, 14, "S+E-", true, false, false}, {Combo, 15, "S+E-", true, false, false},
        {Edit, 0, "S+E+R-", true, true, false},  {Edit, 1, "R-S+E-", true, false, false},
        {Edit, 6, "R-E-S-", false, false, false}, {Edit, 14, "S+E+R+", true, true, true},
        {Edit, 15, "S+E+R-", true, true, false},
    };
    HWND check = CreateWindowExW(0, u"BUTTON", u"Check", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 10, dialog,
                                 HMENU(INT_PTR(1199)), nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " state " + std::to_string(c.state));
        HWND h = c.column == Edit ? control(kCopiesEdit) : c.column == Combo ? control(kPaperCombo) : check;
        // From the opposite of what the state leaves, so each call shows in the notices.
        (void)ShowWindow(h, c.visible ? SW_HIDE : SW_SHOW);
        (void)EnableWindow(h, !c.enabled);
        if (c.column == Edit) (void)SendMessageW(h, EM_SETREADONLY, !c.readOnly, 0);
        g_original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, LONG_PTR(watching)));
        g_order.clear();
        const int r = c.column == Edit    ? CtlEdit_ApplyState(h, kCopiesEdit, c.state)
                      : c.column == Combo ? CtlCombo_ApplyState(h, c.state)
                                          : CtlWnd_ApplyState(h, c.state);
        (void)SetWindowLongPtrW(h, GWLP_WNDPROC, LONG_PTR(g_original));
        EXPECT_EQ(r, 1);
        EXPECT_EQ(g_order, c.order);
        EXPECT_EQ(IsWindowVisible(h) != 0, c.visible);
        EXPECT_EQ(IsWindowEnabled(h) != 0, c.enabled);
        if (c.column == Edit) {
            EXPECT_EQ((GetWindowLongW(h, GWL_STYLE) & ES_READONLY) != 0, c.readOnly);
        }
    }
    EXPECT_EQ(CtlWnd_ApplyState(nullptr, 0), 0);
    EXPECT_EQ(CtlCombo_ApplyState(nullptr, 0), 0);
    EXPECT_EQ(CtlEdit_ApplyState(nullptr, kCopiesEdit, 0), 0);
}

TEST(UiStates, AReadOnlySheetShowsEveryStateButNormalAndHiddenDisabled) {
    for (WORD state : {0, 1, 2, 3, 6, 7, 14, 15}) {
        EXPECT_EQ(UiState_ForPermission(1, state), state);
        EXPECT_EQ(UiState_ForPermission(0, state), state == 0 || state == 6 ? state : 1) << state;
    }
    // Two states for one control: the higher rank wins.
    const struct {
        WORD a, b, merged;
    } merges[] = {{0, 6, 6}, {6, 1, 6}, {1, 15, 1}, {14, 15, 15}, {0, 0, 0}, {4, 9, 9}, {2, 14, 14}};
    for (const auto& m : merges) {
        EXPECT_EQ(UiState_Merge(m.a, m.b), m.merged) << m.a << " " << m.b;
        EXPECT_EQ(UiState_Merge(m.b, m.a), m.merged) << m.b << " " << m.a;
    }
}

TEST_F(KindsPage, MarksLoadedTwiceAreKeptOnceAndAppendedIdsMakeAList) {
    const CtlItem items[] = {{kLabel, 0, nullptr, 0, recording, nullptr, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    const INT32 icons[] = {859, 384, 252, 253, -1}, none[] = {-1};
    ASSERT_EQ(DlgImages_Load(&event, none, icons), 1);
    const INT32 before = UiList_Count(session->dlgStores[kDlgStoreIcons]);
    EXPECT_EQ(before, 4);
    HICON first = DlgImages_GetIcon(&event, 252);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(DlgImages_Load(&event, none, icons), 1);
    EXPECT_EQ(UiList_Count(session->dlgStores[kDlgStoreIcons]), 4) << "one entry per id";
    EXPECT_EQ(DlgImages_GetIcon(&event, 252), first);
    const INT32 missing[] = {7777, -1};
    EXPECT_EQ(DlgImages_Load(&event, none, missing), 0) << "an icon the module lacks";
    EXPECT_EQ(DlgImages_Free(&event, none, icons), 1);
    EXPECT_EQ(UiList_Count(session->dlgStores[kDlgStoreIcons]), 0);
    EXPECT_EQ(DlgImages_GetIcon(&event, 252), nullptr);

    CtlEvent fresh{};
    const WORD ids[] = {7, 8, 13};
    ASSERT_EQ(CtlEvent_AppendIds(&fresh, ids, 3), 1);
    ASSERT_NE(fresh.idList, nullptr);
    EXPECT_EQ(std::vector<WORD>(fresh.idList, fresh.idList + 4), (std::vector<WORD>{7, 8, 13, 0}));
    const WORD more[] = {20};
    ASSERT_EQ(CtlEvent_AppendIds(&fresh, more, 1), 1);
    EXPECT_EQ(std::vector<WORD>(fresh.idList, fresh.idList + 5), (std::vector<WORD>{7, 8, 13, 20, 0}));
    Mem_Free(fresh.idList);

    LabelDesc label{2, 700};
    LabelDesc* copy = nullptr;
    ASSERT_EQ(CtlLabel_CloneWithText(&label, 703, &copy), 1);
    EXPECT_EQ(copy->mode, 2);
    EXPECT_EQ(copy->stringId, 703);
    EXPECT_EQ(Mem_FreeRecord(copy), 1);
    label.mode = 1;
    EXPECT_EQ(CtlLabel_CloneWithText(&label, 703, &copy), 0);
    EXPECT_EQ(copy, nullptr);
}

// --- the radio group ---

class RadioGroup : public KindsPage {
protected:
    void openGroup() {
        ASSERT_NO_FATAL_FAILURE(open(items, 2));
    }
    UINT checked(INT32 id) const { return ui::checkOf(control(id)); }
    const CtlItem items[2] = {
        {kPortrait, 1, kOrientation, kKindRadio, nullptr, extraOf(&kOrientationGroup), kNoControl, 0, nullptr},
        {kLandscape, 1, kOrientation, kKindRadio, nullptr, extraOf(&kOrientationGroup), kNoControl, 0, nullptr},
    };
};

TEST_F(RadioGroup, TheCurrentValueChecksItsButtonOnlyAndARuleHidesAnother) {
    set(kIdOrientation, 2);  // landscape, the second entry: the rule of the description hides it
    ASSERT_NO_FATAL_FAILURE(openGroup());
    EXPECT_EQ(checked(kPortrait), UINT(BST_UNCHECKED));
    EXPECT_EQ(checked(kLandscape), UINT(BST_CHECKED));
    WORD itemState = 99, word = 0;
    ASSERT_EQ(CtlItem_GetUiState(dialog, &items[1], &itemState, &word), 1);
    EXPECT_EQ(itemState, kUiStateNormal) << "the setting itself is free";
    EXPECT_TRUE(IsWindowVisible(control(kPortrait)));
    EXPECT_FALSE(IsWindowVisible(control(kLandscape))) << "its entry's rule hides it";
}

TEST_F(RadioGroup, TheItemsHiddenStateHidesEveryButton) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    ASSERT_EQ(OptionSlot_SetSelection(dialog, kIdOrientation, kUiStateHidden), 1);
    WORD itemState = 0, word = 0;
    ASSERT_EQ(CtlItem_GetUiState(dialog, &items[0], &itemState, &word), 1);
    ASSERT_EQ(itemState, kUiStateHidden);
    EXPECT_EQ(CtlRadio_Show(&event, &items[0], &kOrientationGroup, 1), 1);
    EXPECT_FALSE(IsWindowVisible(control(kPortrait)));
    EXPECT_FALSE(IsWindowVisible(control(kLandscape)));
    EXPECT_EQ(checked(kPortrait), UINT(BST_CHECKED)) << "the value is still shown by its mark";
}

TEST_F(RadioGroup, AClickChangesTheSettingAndARefusedOneShowsTheGroupAgain) {
    ASSERT_NO_FATAL_FAILURE(openGroup());
    ASSERT_EQ(checked(kPortrait), UINT(BST_CHECKED));
    // The sheet busy with another try: the click is not taken and the mark goes back.
    (void)ShowWindow(control(kLandscape), SW_SHOW);
    (void)EnableWindow(control(kLandscape), TRUE);
    state.busy = 1;
    ASSERT_TRUE(ui::click(control(kLandscape)));
    state.busy = 0;
    EXPECT_EQ(working(kIdOrientation), 1);
    EXPECT_EQ(checked(kPortrait), UINT(BST_CHECKED));
    EXPECT_EQ(checked(kLandscape), UINT(BST_UNCHECKED));
    EXPECT_FALSE(IsWindowVisible(control(kLandscape))) << "the whole group shown again";
    // A handler given no descriptor, event or item does nothing.
    EXPECT_EQ(CtlRadio_Handler(&event, WM_COMMAND, MAKEWPARAM(kPortrait, BN_CLICKED), 0, const_cast<CtlItem*>(&items[0]),
                               nullptr),
              0);
    EXPECT_EQ(CtlRadio_Show(&event, &items[0], nullptr, 1), 0);
}

TEST_F(RadioGroup, AClickOnAButtonTheRulesAllowWritesTheValue) {
    // From landscape, which the rule hides, back to portrait.
    set(kIdOrientation, 2);
    ASSERT_NO_FATAL_FAILURE(openGroup());
    ASSERT_EQ(checked(kLandscape), UINT(BST_CHECKED));
    ASSERT_TRUE(ui::click(control(kPortrait)));
    EXPECT_EQ(working(kIdOrientation), 1);
    EXPECT_EQ(checked(kPortrait), UINT(BST_CHECKED));
    EXPECT_EQ(checked(kLandscape), UINT(BST_UNCHECKED));
}

}  // namespace
