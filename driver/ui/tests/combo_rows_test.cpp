// The generated pages' plain combo boxes in a preferences sheet of the first two pages over the
// M714e printer: each lists its setting's values with the current one selected, a user's choice
// stores the value it shows, and a list closed with Esc stores nothing.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <functional>
#include <string>
#include <vector>

#include "ctl_list.h"
#include "devopts_fixture.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "page_items.h"
#include "page_one.h"
#include "sheet_state.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "wtext.h"

using namespace devopts_fixture;
namespace ui = plat::ui::testing;

namespace {

constexpr INT32 kFirstPage = 1, kSecondPage = 2, kFirstDialog = 580, kSecondDialog = 566;

// An entry's text as a list shows an option's: before its last carriage return.
WString shown(const WCHAR* text) {
    WString s = text ? WString(text) : WString();
    const size_t cr = s.rfind(WCHAR('\r'));
    return cr == WString::npos ? s : s.substr(0, cr);
}

WString entryText(HWND combo, LRESULT at) {
    if (at < 0) return WString();
    WString s(size_t(SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(at), 0)), WCHAR(0));
    (void)SendMessageW(combo, CB_GETLBTEXT, WPARAM(at), LPARAM(s.data()));
    return s;
}

class ComboRows : public SheetOverPrinter {
protected:
    void TearDown() override {
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
        (void)SheetState_FreeTabInfo(&state);
        (void)SheetState_SetTooltip(&state, kHostPage, nullptr);
        SheetOverPrinter::TearDown();
    }
    // The sheet of the first two pages with their generated tables, run through the step and
    // cancelled.
    void runSheet(const std::function<void(HWND sheet)>& step) {
        first = PageItems_Find(kFirstPage, kFirstDialog);
        second = PageItems_Find(kSecondPage, kSecondDialog);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const PageDesc pages[] = {{kFirstDialog, nullptr, kFirstPage, *first},
                                  {kSecondDialog, nullptr, kSecondPage, *second}};
        state.pageTable = PageTable_Create(pages, 2);
        ASSERT_NE(state.pageTable, nullptr);
        state.noticesDone = 1;  // the start-up notices are another page's matter
        state.permission = 1;
        PROPSHEETPAGEW p[2]{};
        const INT32 templates[2] = {kFirstDialog, kSecondDialog};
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
        bool ran = false;
        plat::ui::ScriptedModalSteps scripted({[&](HWND sheet) {
            ran = true;
            (void)ui::pump(sheet);
            step(sheet);
            if (IsWindow(sheet)) {
                EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
            }
        }});
        (void)PropertySheetW(&h);
        EXPECT_TRUE(ran);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    }
    static HWND current(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
    // The page's row of the control, of kind 1 with a setting.
    static const CtlItem* comboRow(const PageItemInfo* info, INT32 control) {
        for (WORD i = 0; i < info->count; ++i)
            if (info->items[i].controlId == control && info->items[i].kind == 1 && info->items[i].choiceCount > 0)
                return &info->items[i];
        return nullptr;
    }
    // The option of the setting's list a combo's entry shows, or -1.
    static INT32 optionShown(OptionItemList* list, const WString& text) {
        for (INT32 k = 0; list && k < ItemList_GetCount(list); ++k)
            if (shown(ItemList_GetItemText(list, k)) == text) return k;
        return -1;
    }

    const PageItemInfo* first = nullptr;
    const PageItemInfo* second = nullptr;
};

struct ComboCase {
    int sheetPage;  // its position in the sheet
    INT32 control;
    WORD setting;
    bool described;  // the M714e's description has the setting
};
// The plain combo boxes of the two pages (the favourites' list is drawn by its own handler).
constexpr ComboCase kCombos[] = {
    {0, 1699, 334, true},   {0, 1012, 16, true},    {0, 1615, 270, true}, {0, 1006, 8, true},
    {0, 1016, 265, true},  {0, 3464, 388, true},  {0, 3462, 438, true}, {0, 3492, 453, true},
    {0, 6012, 1803, true}, {0, 6014, 1860, true}, {1, 1355, 7, true},    {1, 1351, 295, true},
    {1, 1107, 264, true},  {1, 1008, 262, true},
};

// Every combo shows its setting's values, in the order of the setting's list, and the entry of
// the value the settings hold is the one selected.
TEST_F(ComboRows, EachListsItsSettingsValuesWithTheCurrentOneSelected) {
    ASSERT_NO_FATAL_FAILURE(runSheet([&](HWND sheet) {
        for (const ComboCase& c : kCombos) {
            SCOPED_TRACE(testing::Message() << "control " << c.control);
            ASSERT_TRUE(ui::chooseSheetPage(sheet, c.sheetPage));
            HWND page = current(sheet);
            HWND combo = GetDlgItem(page, c.control);
            ASSERT_NE(combo, nullptr);
            const CtlItem* row = comboRow(c.sheetPage == 0 ? first : second, c.control);
            ASSERT_NE(row, nullptr);
            OptionItemList* list = CtlItem_GetSelectedList(page, row);
            ASSERT_EQ(list != nullptr, c.described);
            if (!list) {
                // A setting the description does not have: nothing to list, nothing to choose.
                EXPECT_FALSE(IsWindowEnabled(combo));
                EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
                continue;
            }
            const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
            ASSERT_GT(count, 0);
            ASSERT_LE(count, ItemList_GetCount(list));
            INT32 before = -1;
            for (LRESULT at = 0; at < count; ++at) {
                const INT32 option = optionShown(list, entryText(combo, at));
                EXPECT_GT(option, before) << "entry " << at;
                before = option;
            }
            const INT32 selected = optionShown(list, entryText(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0)));
            ASSERT_GE(selected, 0);
            EXPECT_EQ(ItemList_GetItemValue(list, selected), getWorking(c.setting));
        }
    }));
}

// The combos whose settings the description has and whose values the rules let change.
constexpr ComboCase kChoosable[] = {{0, 1012, 16, true}, {0, 1006, 8, true}, {1, 1355, 7, true}, {1, 1008, 262, true}};

// The ways a user takes another entry: a click in the open list, an arrow key on the closed
// list, an arrow key in the open list then Enter.
enum class Way { Click, ClosedKey, OpenKeyEnter };

// A user's choice of another entry, each way, stores the value that entry shows, and the combo
// keeps it.
TEST_F(ComboRows, AChoiceStoresTheValueItShows) {
    const struct {
        const char* what;
        Way way;
    } ways[] = {{"a click", Way::Click}, {"a closed list's key", Way::ClosedKey}, {"an open list's key and Enter", Way::OpenKeyEnter}};
    ASSERT_NO_FATAL_FAILURE(runSheet([&](HWND sheet) {
        for (const auto& w : ways) {
            for (const ComboCase& c : kChoosable) {
                SCOPED_TRACE(testing::Message() << w.what << ", control " << c.control);
                ASSERT_TRUE(ui::chooseSheetPage(sheet, c.sheetPage));
                HWND page = current(sheet);
                HWND combo = GetDlgItem(page, c.control);
                ASSERT_NE(combo, nullptr);
                ASSERT_TRUE(IsWindowEnabled(combo));
                ASSERT_GE(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
                OptionItemList* list =
                    CtlItem_GetSelectedList(page, comboRow(c.sheetPage == 0 ? first : second, c.control));
                ASSERT_NE(list, nullptr);
                const UINT64 was = getWorking(c.setting);
                // The neighbour of the current entry: the next, or the one before the last.
                const bool down = SendMessageW(combo, CB_GETCURSEL, 0, 0) == 0;
                const int at = int(SendMessageW(combo, CB_GETCURSEL, 0, 0)) + (down ? 1 : -1);
                const WString text = entryText(combo, at);
                const INT32 option = optionShown(list, text);
                ASSERT_GE(option, 0);
                ASSERT_NE(ItemList_GetItemValue(list, option), was);
                {
                    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);  // a rule's question is confirmed
                    (void)SetFocus(combo);
                    if (w.way == Way::Click) {
                        ASSERT_TRUE(ui::choose(combo, at));
                    } else {
                        if (w.way == Way::OpenKeyEnter) {
                            ASSERT_TRUE(ui::click(combo));
                        }
                        ASSERT_TRUE(ui::pressKey(page, down ? VK_DOWN : VK_UP));
                        if (w.way == Way::OpenKeyEnter) {
                            EXPECT_EQ(getWorking(c.setting), was) << "only moved in the open list";
                            ASSERT_TRUE(ui::pressKey(page, VK_RETURN));
                        }
                    }
                    (void)ui::pump(sheet);
                }
                EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
                EXPECT_EQ(getWorking(c.setting), ItemList_GetItemValue(list, option));
                EXPECT_EQ(entryText(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0)), text);
            }
        }
    }));
}

// A list opened, moved through and closed with Esc leaves the setting as it was and shows it
// again.
TEST_F(ComboRows, ClosingWithEscStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(runSheet([&](HWND sheet) {
        for (const ComboCase& c : kChoosable) {
            SCOPED_TRACE(testing::Message() << "control " << c.control);
            ASSERT_TRUE(ui::chooseSheetPage(sheet, c.sheetPage));
            HWND page = current(sheet);
            HWND combo = GetDlgItem(page, c.control);
            ASSERT_NE(combo, nullptr);
            ASSERT_GE(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
            const UINT64 was = getWorking(c.setting);
            const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            const WString text = entryText(combo, selected);
            ASSERT_TRUE(ui::click(combo));
            ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
            ASSERT_TRUE(ui::pressKey(page, selected == 0 ? VK_DOWN : VK_UP));
            ASSERT_TRUE(ui::pressKey(page, VK_ESCAPE));
            (void)ui::pump(sheet);
            EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
            EXPECT_EQ(getWorking(c.setting), was);
            EXPECT_EQ(entryText(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0)), text);
        }
    }));
}

}  // namespace
