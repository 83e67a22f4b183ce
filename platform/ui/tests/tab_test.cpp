// The tab control in a dialog: tabs inserted with their page windows as parameters, the display
// area, and the notifications of a user's choice (a click or the arrow keys), which the parent
// may refuse, against TCM_SETCURSEL, which sends none.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "control_picture.h"
#include "dialog_template.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"

namespace ui = plat::ui::testing;

namespace {

constexpr int kTabs = 401;

struct Notice {
    UINT code;
    int selection;  // TCM_GETCURSEL when the notice came
    bool operator==(const Notice&) const = default;
};

struct Seen {
    std::vector<Notice> notices;
    bool refuse = false;
};

Seen g_seen;

INT_PTR CALLBACK tabDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_NOTIFY) return FALSE;
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    if (hdr->idFrom != kTabs || hdr->hwndFrom != GetDlgItem(dlg, kTabs)) return FALSE;
    g_seen.notices.push_back({hdr->code, int(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0))});
    (void)SetWindowLongPtrW(dlg, DWLP_MSGRESULT, hdr->code == TCN_SELCHANGING && g_seen.refuse);  // old: no use
    return TRUE;
}

class TabControl : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen{};
        uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 220, 160, u"Tabs");
        t.item(WC_TABCONTROLW, u"", kTabs, TCS_FIXEDWIDTH | WS_VISIBLE | WS_TABSTOP, 7, 7, 198, 140);
        tpl_ = std::make_unique<uitest::DialogTemplate>(t);
        dlg = CreateDialogIndirectParamW(uitest::testModule(), tpl_->get(), nullptr, tabDialogProc, 0);
        ASSERT_NE(dlg, nullptr);
        tabs = GetDlgItem(dlg, kTabs);
        ASSERT_NE(tabs, nullptr);
    }
    void TearDown() override {
        if (IsWindow(dlg)) {
            EXPECT_TRUE(DestroyWindow(dlg));
        }
        (void)uitest::pump();
        g_seen = Seen{};
    }
    int insert(int at, const char16_t* title, LPARAM param) {
        std::u16string text = title;
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = text.data();
        item.lParam = param;
        return int(SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(at), reinterpret_cast<LPARAM>(&item)));
    }
    int current() const { return int(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)); }
    // The three pages of the scan dialog, each tab a third of the control wide.
    void fill() {
        ASSERT_EQ(insert(0, u"Basic Scanning", 11), 0);
        ASSERT_EQ(insert(1, u"Image Quality", 12), 1);
        ASSERT_EQ(insert(5, u"Image Options", 13), 2);  // past the end: appended
        RECT client{};
        ASSERT_TRUE(GetClientRect(tabs, &client));
        (void)SendMessageW(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(client.right / 3, 22));
    }

    std::unique_ptr<uitest::DialogTemplate> tpl_;
    HWND dlg = nullptr;
    HWND tabs = nullptr;
};

}  // namespace

TEST_F(TabControl, TabsKeepTheirTextsParametersAndPlaces) {
    EXPECT_EQ(current(), -1);
    fill();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(current(), 0);  // the first tab inserted is the current one
    WCHAR text[32];
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = 6;  // cut to the room given
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::u16string(text), u"Image");
    EXPECT_EQ(item.lParam, 12);
    EXPECT_FALSE(SendMessageW(tabs, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));

    RECT client{}, first{}, second{};
    ASSERT_TRUE(GetClientRect(tabs, &client));
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(first.right - first.left, client.right / 3);
    EXPECT_EQ(first.bottom - first.top, 22);
    EXPECT_EQ(second.left, first.right);
    TCHITTESTINFO hit{{(second.left + second.right) / 2, second.top + 2}, 0};
    EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, UINT(TCHT_ONITEMLABEL));
    hit.pt = POINT{5, client.bottom - 5};
    EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, UINT(TCHT_NOWHERE));

    // The display area lies below the tabs and inside the frame; TRUE turns it back.
    RECT area = client;
    (void)SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_GE(area.top, first.bottom);
    EXPECT_GT(area.left, client.left);
    EXPECT_LT(area.right, client.right);
    EXPECT_LT(area.bottom, client.bottom);
    (void)SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.left, client.left);
    EXPECT_EQ(area.top, client.top);
    EXPECT_EQ(area.right, client.right);
    EXPECT_EQ(area.bottom, client.bottom);

    // Inserting before the current tab keeps it current; deleting it leaves none.
    EXPECT_EQ(insert(0, u"Extra", 10), 0);
    EXPECT_EQ(current(), 1);
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(current(), -1);
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_TRUE(g_seen.notices.empty());
}

TEST_F(TabControl, OnlyTheUsersChoiceNotifies) {
    fill();
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 0);  // the previous one
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 3, 0), -1);
    EXPECT_TRUE(g_seen.notices.empty());

    // Changing is asked while the old tab is current, changed is told with the new one.
    ASSERT_TRUE(ui::clickTab(tabs, 1));
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(g_seen.notices, (std::vector<Notice>{{TCN_SELCHANGING, 2}, {TCN_SELCHANGE, 1}}));
    EXPECT_EQ(GetFocus(), tabs);

    g_seen.notices.clear();
    ASSERT_TRUE(ui::clickTab(tabs, 1));  // the current tab again: nothing
    EXPECT_TRUE(g_seen.notices.empty());
    EXPECT_FALSE(ui::clickTab(tabs, 3));

    ASSERT_TRUE(ui::pressKey(dlg, VK_RIGHT));
    EXPECT_EQ(current(), 2);
    ASSERT_TRUE(ui::pressKey(dlg, VK_RIGHT));  // the last tab: no further
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(g_seen.notices, (std::vector<Notice>{{TCN_SELCHANGING, 1}, {TCN_SELCHANGE, 2}}));

    // A parent answering TRUE to TCN_SELCHANGING keeps the tab.
    g_seen.notices.clear();
    g_seen.refuse = true;
    ASSERT_TRUE(ui::clickTab(tabs, 0));
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(g_seen.notices, (std::vector<Notice>{{TCN_SELCHANGING, 2}}));
}

TEST_F(TabControl, TabsFitTheirTextAndImagesComeFromTheList) {
    uitest::giveTheEngineItsFont();
    ASSERT_EQ(insert(0, u"iiii", 1), 0);
    ASSERT_EQ(insert(1, u"WWWW", 2), 1);
    const auto rectOf = [&](int i) {
        RECT r{};
        EXPECT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)));
        return r;
    };
    // Without a size set, a tab is its text's extent in the control's font and 6 pixels each side.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(tabs, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    const int narrow = uitest::textExtent(font, u"iiii").cx, wide = uitest::textExtent(font, u"WWWW").cx;
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(rectOf(0).right - rectOf(0).left, narrow + 12);
    EXPECT_EQ(rectOf(1).right - rectOf(1).left, wide + 12);
    EXPECT_EQ(rectOf(1).left, rectOf(0).right);

    // An image of the list's size stands before the text, 6 pixels from it; the tabs are as high
    // as the image needs.
    HIMAGELIST list = uitest::solidImages(20, 30, {RGB(255, 0, 0), RGB(0, 0, 255)});
    (void)SendMessageW(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
    for (int i = 0; i < 2; ++i) {
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        item.iImage = i;
        ASSERT_TRUE(SendMessageW(tabs, TCM_SETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item)));
    }
    const RECT first = rectOf(0), second = rectOf(1);
    EXPECT_EQ(first.right - first.left, narrow + 12 + 26);
    EXPECT_EQ(second.right - second.left, wide + 12 + 26);
    EXPECT_EQ(first.bottom - first.top, 30 + 7);
    {
        uitest::Picture picture(tabs);
        for (int dy : {-12, 0, 12}) {
            EXPECT_EQ(picture.at(first.left + 14, (first.top + first.bottom) / 2 + dy), RGB(255, 0, 0)) << dy;
            EXPECT_EQ(picture.at(second.left + 16, (second.top + second.bottom) / 2 + dy), RGB(0, 0, 255)) << dy;
        }
        EXPECT_NE(picture.at(second.left + 3, (second.top + second.bottom) / 2), RGB(0, 0, 255));  // the padding
    }
    (void)SendMessageW(tabs, TCM_SETIMAGELIST, 0, 0);
    EXPECT_TRUE(ImageList_Destroy(list));  // the program's, not the control's
}

TEST_F(TabControl, ImageListHandleIsKeptAndUnknownMessagesGetALine) {
    const auto list = reinterpret_cast<HIMAGELIST>(uintptr_t(0x5150));
    EXPECT_EQ(SendMessageW(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(list));
    uitest::CapturedDebugOutput out;
    EXPECT_EQ(SendMessageW(tabs, TCM_FIRST + 43, 0, MAKELPARAM(4, 4)), 0);  // TCM_SETPADDING, not built
    EXPECT_EQ(out.countContaining(u"SysTabControl32"), 1u);
    EXPECT_EQ(out.lines().size(), 1u);
}
