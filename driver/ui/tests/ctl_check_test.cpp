// The small kinds on the test page: the check box of an on/off setting, the description text of a
// value, the icon picture's subclass, and a control that only follows its setting's state.
#include <gtest/gtest.h>

#include <prsht.h>

#include <string>
#include <vector>

#include "ctl_check.h"
#include "ctl_list.h"
#include "ctl_walk.h"
#include "kinds_page.h"
#include "option_cache.h"
#include "option_list.h"
#include "plat_ui_testing.h"
#include "ui_session.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;

namespace {

constexpr INT32 kCheck = 1118, kDescription = 1119, kIcon = 1120;
constexpr WORD kIdZoom = 1281, kIdPaper = 8;
constexpr WORD kKindCheck = 7, kKindDescription = 11, kKindIcon = 13, kKindState = 15;
constexpr WORD kBoth = kCheckOnActivate | kCheckOnApply;

const CtlChoice kZoom[] = {{kIdZoom, kBoth}};
const CtlChoice kPaper[] = {{kIdPaper, kBoth}};
const CtlChoice kOrientationChoice[] = {{kIdOrientation, kBoth}};

class SmallKinds : public KindsPage {
protected:
    int notify(const CtlItem* items, INT32 count, int code) {
        NMHDR header{dialog, 0, UINT(code)};
        return CtlEvent_CallItemHandlers(&event, WM_NOTIFY, 0, LPARAM(&header), items, count, 0);
    }
    UINT checked(INT32 id) const { return ui::checkOf(control(id)); }
};

TEST_F(SmallKinds, ACheckBoxShowsItsFirstEntryTickedAndARefusedClickLeavesItAsItWas) {
    set(kIdZoom, 1);  // on, the model's first entry
    const CtlItem items[] = {{kCheck, 1, kZoom, kKindCheck, nullptr, nullptr, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    OptionItemList* list = CtlItem_GetSelectedList(dialog, &items[0]);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(ItemList_GetCount(list), 2);
    const INT64 first = INT64(ItemList_ItemAt(list, 0)->value), second = INT64(ItemList_ItemAt(list, 1)->value);
    ASSERT_EQ(working(kIdZoom), first) << "the fixture's zoom is the first entry";
    EXPECT_EQ(checked(kCheck), UINT(BST_CHECKED));
    // The sheet busy with another change: the click is refused and the box shows the value again.
    state.busy = 1;
    ASSERT_TRUE(ui::click(control(kCheck)));
    state.busy = 0;
    EXPECT_EQ(working(kIdZoom), first);
    EXPECT_EQ(checked(kCheck), UINT(BST_CHECKED)) << "as it was before the click";
    // Taken: the cleared box stands for the second entry.
    ASSERT_TRUE(ui::click(control(kCheck)));
    EXPECT_EQ(working(kIdZoom), second);
    EXPECT_EQ(checked(kCheck), UINT(BST_UNCHECKED));
    // Another notification than a click is not the box's to take.
    EXPECT_EQ(CtlCheck_Handler(&event, WM_COMMAND, MAKEWPARAM(kCheck, BN_SETFOCUS), 0, const_cast<CtlItem*>(&items[0]),
                               nullptr),
              1);
}

TEST_F(SmallKinds, ADescriptionTextShowsThePartAfterTheLastCarriageReturn) {
    set(kCidPublicPaper, 1);  // Letter
    static const INT32 followsPaper = kPaperCombo;
    static const ListDescriptor values{.mode = kListModeValues};
    const CtlItem items[] = {
        {kPaperCombo, 1, kPaper, kKindCombo, nullptr, const_cast<ListDescriptor*>(&values), kNoControl, 0, nullptr},
        {kDescription, 1, kPaper, kKindDescription, nullptr, const_cast<INT32*>(&followsPaper), kNoControl, 0, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(open(items, 2));
    OptionItemList* list = CtlItem_GetSelectedList(dialog, &items[1]);
    ASSERT_NE(list, nullptr);
    const INT32 letter = CtlItem_GetSelectedChoice(dialog, &items[1]);
    ASSERT_GE(letter, 0);
    OptionItem* entry = ItemList_ItemAt(list, letter);
    ASSERT_NE(entry, nullptr);
    WCHAR* own = entry->text;
    std::u16string described = u"Letter\r8.5 by 11 inches\rUS Letter, 8.5 x 11 in";
    const struct {
        const char* what;
        WCHAR* text;
        const char16_t* shown;
    } cases[] = {
        {"no carriage return", own, u""},
        {"after the last one", described.data(), u"US Letter, 8.5 x 11 in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        entry->text = c.text;
        (void)SetDlgItemTextW(dialog, kDescription, u"before");
        EXPECT_EQ(notify(items, 2, PSN_SETACTIVE), 0);
        EXPECT_EQ(ui::textOf(control(kDescription)), c.shown);
    }
    entry->text = own;
    // Following a control no item of the page has: nothing is shown.
    const INT32 nobody = 4242;
    (void)SetDlgItemTextW(dialog, kDescription, u"kept");
    EXPECT_EQ(CtlDescText_Show(dialog, &event, &items[1], &nobody), 0);
    EXPECT_EQ(ui::textOf(control(kDescription)), u"kept");
}

TEST_F(SmallKinds, AnIconPictureIsSubclassedOnceAndGivenItsProcedureBack) {
    static const IconPictureDesc desc{1, 0, 0};
    const CtlItem items[] = {
        {kIcon, 1, kOrientationChoice, kKindIcon, nullptr, const_cast<IconPictureDesc*>(&desc), kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    HWND icon = control(kIcon);
    // The dialog's own activation subclassed it already; the original is what the store keeps.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(icon, GWLP_WNDPROC)), CtlIcon_WndProc);
    ASSERT_EQ(UiList_Count(session->dlgStores[2]), 1);
    EXPECT_EQ(notify(items, 1, PSN_SETACTIVE), 0);
    EXPECT_EQ(UiList_Count(session->dlgStores[2]), 1) << "the second activation finds the kept procedure";
    RECT client{};
    ASSERT_TRUE(GetClientRect(icon, &client));
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYICON));
    const IconPictureDesc* asked = nullptr;
    EXPECT_EQ(SendMessageW(dialog, kMsgItemQuery, WPARAM(kIcon), LPARAM(&asked)), 0);
    EXPECT_EQ(asked, &desc);
    // The picture paints through the subclass, which keeps the static's own painting.
    EXPECT_TRUE(UpdateWindow(icon));
    EXPECT_EQ(notify(items, 1, PSN_APPLY), 0);
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(icon, GWLP_WNDPROC)), CtlIcon_WndProc);
    EXPECT_EQ(UiList_Count(session->dlgStores[2]), 0);
    // A static's procedure again: its text is its own.
    EXPECT_TRUE(SetWindowTextW(icon, u"x"));
    EXPECT_EQ(ui::textOf(icon), u"x");
}

TEST_F(SmallKinds, AnIconPictureNotToBeSubclassedKeepsNothing) {
    static const IconPictureDesc desc{0, 0, 0};
    const CtlItem items[] = {
        {kIcon, 1, kOrientationChoice, kKindIcon, nullptr, const_cast<IconPictureDesc*>(&desc), kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control(kIcon), GWLP_WNDPROC)), CtlIcon_WndProc);
    EXPECT_EQ(UiList_Count(session->dlgStores[2]), 0);
}

TEST_F(SmallKinds, AStateOnlyControlFollowsItsSettingsState) {
    const CtlItem items[] = {{kLabel, 1, kOrientationChoice, kKindState, nullptr, nullptr, kNoControl, 0, nullptr}};
    ASSERT_NO_FATAL_FAILURE(open(items, 1));
    (void)EnableWindow(control(kLabel), FALSE);
    (void)ShowWindow(control(kLabel), SW_HIDE);
    EXPECT_EQ(notify(items, 1, PSN_SETACTIVE), 1) << "shown";
    EXPECT_TRUE(IsWindowVisible(control(kLabel)));
    EXPECT_TRUE(IsWindowEnabled(control(kLabel)));
    EXPECT_EQ(notify(items, 1, PSN_APPLY), 0);
    const CtlItem none[] = {{kLabel, 0, nullptr, kKindState, nullptr, nullptr, kNoControl, 0, nullptr}};
    EXPECT_EQ(CtlState_Handler(&event, kMsgRefresh, 0, 0, const_cast<CtlItem*>(&none[0]), nullptr), 0)
        << "no setting to follow";
}

}  // namespace
