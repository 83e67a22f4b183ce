// The tree view in a dialog, driven as a user drives it: items inserted, walked and deleted, the
// expansion notifications a program's TVM_EXPAND sends (only the first time) against a user's
// (every time, refusable), and the selection notifications of clicks, keys and TVM_SELECTITEM.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control_picture.h"
#include "dialog_template.h"
#include "plat_ui_testing.h"
#include "ui_fixture.h"

namespace ui = plat::ui::testing;

namespace {

constexpr int kTree = 301;

struct Notice {
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    bool operator==(const Notice&) const = default;
};

struct Seen {
    std::vector<Notice> notices;
    bool refuseCollapse = false;
    bool refuseSelection = false;
    std::vector<LPARAM> deletedParams;
};

Seen g_seen;

INT_PTR CALLBACK treeDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM l) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_NOTIFY) return FALSE;
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    if (hdr->idFrom != kTree) return FALSE;
    LRESULT answer = 0;
    switch (hdr->code) {
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW:
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW: {
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(l);
        g_seen.notices.push_back({hdr->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem});
        if (hdr->code == TVN_ITEMEXPANDINGW && g_seen.refuseCollapse && (nm->action & TVE_COLLAPSE)) answer = TRUE;
        if (hdr->code == TVN_SELCHANGINGW && g_seen.refuseSelection) answer = TRUE;
        break;
    }
    case TVN_DELETEITEMW:
        g_seen.deletedParams.push_back(reinterpret_cast<const NMTREEVIEWW*>(l)->itemOld.lParam);
        break;
    default: g_seen.notices.push_back({hdr->code, 0, nullptr, nullptr}); break;
    }
    (void)SetWindowLongPtrW(dlg, DWLP_MSGRESULT, answer);  // the old value is of no use
    return TRUE;
}

class TreeView : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen = Seen{};
        uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 160, 120, u"Tree");
        t.item(WC_TREEVIEWW, u"", kTree, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_VISIBLE | WS_TABSTOP,
               7, 7, 140, 100);
        tpl_ = std::make_unique<uitest::DialogTemplate>(t);
        dlg = CreateDialogIndirectParamW(uitest::testModule(), tpl_->get(), nullptr, treeDialogProc, 0);
        ASSERT_NE(dlg, nullptr);
        tree = GetDlgItem(dlg, kTree);
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        if (IsWindow(dlg)) {
            EXPECT_TRUE(DestroyWindow(dlg));
        }
        (void)uitest::pump();
        g_seen = Seen{};
    }
    HTREEITEM insert(HTREEITEM parent, const char16_t* text, LPARAM param = 0, HTREEITEM after = TVI_LAST) {
        std::u16string copy = text;
        TVINSERTSTRUCTW ins{};
        ins.hParent = parent;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = copy.data();
        ins.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    }
    HTREEITEM next(UINT code, HTREEITEM from = nullptr) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
    }
    LRESULT expand(HTREEITEM item, UINT action) {
        return SendMessageW(tree, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item));
    }
    std::u16string textOf(HTREEITEM item) {
        WCHAR buffer[64] = {};
        TVITEMW it{};
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buffer;
        it.cchTextMax = 64;
        if (!SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) return u"(none)";
        return buffer;
    }
    bool expanded(HTREEITEM item) {
        return (SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    }
    std::vector<UINT> codes() const {
        std::vector<UINT> out;
        for (const Notice& n : g_seen.notices) out.push_back(n.code);
        return out;
    }
    // Books > (Fax, Mail), PC fax: the address book's shape.
    void fill() {
        books = insert(TVI_ROOT, u"Books", 1);
        fax = insert(books, u"Fax", 2);
        mail = insert(books, u"Mail", 3);
        pcfax = insert(TVI_ROOT, u"PC fax", 4);
        ASSERT_TRUE(books && fax && mail && pcfax);
    }

    std::unique_ptr<uitest::DialogTemplate> tpl_;
    HWND dlg = nullptr;
    HWND tree = nullptr;
    HTREEITEM books = nullptr, fax = nullptr, mail = nullptr, pcfax = nullptr;
};

}  // namespace

TEST_F(TreeView, ItemsInsertWalkAndDeleteWithTheirNotices) {
    fill();
    const HTREEITEM first = insert(books, u"First", 5, TVI_FIRST);
    const HTREEITEM sorted = insert(books, u"Lab", 6, TVI_SORT);  // between Fax and Mail
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(next(TVGN_ROOT), books);
    EXPECT_EQ(next(TVGN_NEXT, books), pcfax);
    EXPECT_EQ(next(TVGN_NEXT, pcfax), nullptr);
    EXPECT_EQ(next(TVGN_PREVIOUS, pcfax), books);
    EXPECT_EQ(next(TVGN_PARENT, mail), books);
    EXPECT_EQ(next(TVGN_PARENT, books), nullptr);
    std::vector<std::u16string> children;
    for (HTREEITEM c = next(TVGN_CHILD, books); c; c = next(TVGN_NEXT, c)) children.push_back(textOf(c));
    EXPECT_EQ(children, (std::vector<std::u16string>{u"First", u"Fax", u"Lab", u"Mail"}));
    EXPECT_EQ(next(TVGN_CHILD, TVI_ROOT), books);
    // Collapsed, the children are not shown: no rectangle, not visible in the walk.
    RECT r{};
    std::memcpy(&r, &fax, sizeof(fax));
    EXPECT_FALSE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, books), pcfax);

    TVITEMW it{};
    it.mask = TVIF_PARAM | TVIF_CHILDREN;
    it.hItem = books;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.lParam, 1);
    EXPECT_EQ(it.cChildren, 1);
    it.mask = TVIF_TEXT;
    std::u16string renamed = u"All books";
    it.pszText = renamed.data();
    EXPECT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(textOf(books), u"All books");

    // A parent goes with its children, each with TVN_DELETEITEM, children first.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(books)));
    EXPECT_EQ(g_seen.deletedParams, (std::vector<LPARAM>{5, 2, 6, 3, 1}));
    EXPECT_EQ(textOf(fax), u"(none)");
    EXPECT_EQ(textOf(sorted), u"(none)");
    EXPECT_EQ(next(TVGN_ROOT), pcfax);
    EXPECT_EQ(insert(first, u"Orphan"), nullptr);  // under an item that is gone
    g_seen.deletedParams.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(g_seen.deletedParams, (std::vector<LPARAM>{4}));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(TreeView, ProgramExpansionNotifiesOnlyTheFirstTime) {
    fill();
    EXPECT_TRUE(expand(books, TVE_EXPAND));
    ASSERT_EQ(g_seen.notices.size(), 2u);
    EXPECT_EQ(g_seen.notices[0], (Notice{TVN_ITEMEXPANDINGW, TVE_EXPAND, nullptr, books}));
    EXPECT_EQ(g_seen.notices[1], (Notice{TVN_ITEMEXPANDEDW, TVE_EXPAND, nullptr, books}));
    EXPECT_TRUE(expanded(books));
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, books), fax);
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(books), TVIS_EXPANDEDONCE),
              TVIS_EXPANDEDONCE);

    // Expanding again succeeds quietly; a program's collapse never notifies; the second
    // expansion is quiet as well, until TVE_COLLAPSERESET.
    g_seen.notices.clear();
    EXPECT_TRUE(expand(books, TVE_EXPAND));
    EXPECT_TRUE(expand(books, TVE_COLLAPSE));
    EXPECT_FALSE(expanded(books));
    EXPECT_FALSE(expand(books, TVE_COLLAPSE));  // already collapsed
    EXPECT_TRUE(expand(books, TVE_TOGGLE));
    EXPECT_TRUE(expanded(books));
    EXPECT_TRUE(g_seen.notices.empty());
    EXPECT_FALSE(expand(fax, TVE_EXPAND));  // no children: a failure
    EXPECT_FALSE(expand(nullptr, TVE_EXPAND));

    // TVE_COLLAPSERESET drops the children and the once-expanded mark.
    EXPECT_TRUE(expand(books, TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_EQ(g_seen.deletedParams, (std::vector<LPARAM>{2, 3}));
    EXPECT_EQ(next(TVGN_CHILD, books), nullptr);
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(books), TVIS_EXPANDEDONCE), 0);
}

TEST_F(TreeView, ParentRefusingExpansionKeepsTheItemClosed) {
    fill();
    // An item that announces children it has not got yet asks the parent, which may fill it.
    TVITEMW it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = pcfax;
    it.cChildren = 1;
    ASSERT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_FALSE(expand(pcfax, TVE_EXPAND));  // asked, but nothing came
    EXPECT_EQ(codes(), (std::vector<UINT>{TVN_ITEMEXPANDINGW}));
    EXPECT_FALSE(expanded(pcfax));
}

TEST_F(TreeView, UserCollapseNotifiesEveryTimeAndCanBeRefused) {
    fill();
    ASSERT_TRUE(expand(books, TVE_EXPAND));
    g_seen.notices.clear();
    // As the address book's tree: every collapse refused, so the tree stays open.
    g_seen.refuseCollapse = true;
    ASSERT_TRUE(ui::doubleClickTreeItem(tree, books));
    EXPECT_TRUE(expanded(books));
    std::vector<Notice> expanding;
    for (const Notice& n : g_seen.notices)
        if (n.code == TVN_ITEMEXPANDINGW || n.code == TVN_ITEMEXPANDEDW) expanding.push_back(n);
    EXPECT_EQ(expanding, (std::vector<Notice>{{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, nullptr, books}}));
    EXPECT_NE(std::find(codes().begin(), codes().end(), UINT(NM_DBLCLK)), codes().end());

    // Allowed, the user's collapse and expansion both notify, expanded once or not.
    g_seen.refuseCollapse = false;
    g_seen.notices.clear();
    ASSERT_TRUE(ui::doubleClickTreeItem(tree, books));
    EXPECT_FALSE(expanded(books));
    ASSERT_TRUE(ui::doubleClickTreeItem(tree, books));
    EXPECT_TRUE(expanded(books));
    expanding.clear();
    for (const Notice& n : g_seen.notices)
        if (n.code == TVN_ITEMEXPANDINGW || n.code == TVN_ITEMEXPANDEDW) expanding.push_back(n);
    EXPECT_EQ(expanding, (std::vector<Notice>{{TVN_ITEMEXPANDINGW, TVE_COLLAPSE, nullptr, books},
                                              {TVN_ITEMEXPANDEDW, TVE_COLLAPSE, nullptr, books},
                                              {TVN_ITEMEXPANDINGW, TVE_EXPAND, nullptr, books},
                                              {TVN_ITEMEXPANDEDW, TVE_EXPAND, nullptr, books}}));
    // The keyboard's minus collapses as a user's does.
    g_seen.refuseCollapse = true;
    ASSERT_TRUE(ui::clickTreeItem(tree, books));
    ASSERT_TRUE(ui::pressKey(dlg, 0x6D));  // VK_SUBTRACT
    EXPECT_TRUE(expanded(books));
}

TEST_F(TreeView, SelectionNoticesTellWhoMovedIt) {
    fill();
    ASSERT_TRUE(expand(books, TVE_EXPAND));
    g_seen.notices.clear();
    ASSERT_TRUE(ui::clickTreeItem(tree, mail));
    EXPECT_EQ(next(TVGN_CARET), mail);
    EXPECT_EQ(GetFocus(), tree);
    // NM_CLICK comes before the selection moves, as on Windows.
    ASSERT_EQ(g_seen.notices.size(), 3u);
    EXPECT_EQ(g_seen.notices[0].code, UINT(NM_CLICK));
    EXPECT_EQ(g_seen.notices[1], (Notice{TVN_SELCHANGINGW, TVC_BYMOUSE, nullptr, mail}));
    EXPECT_EQ(g_seen.notices[2], (Notice{TVN_SELCHANGEDW, TVC_BYMOUSE, nullptr, mail}));
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(mail), TVIS_SELECTED), TVIS_SELECTED);

    g_seen.notices.clear();
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(next(TVGN_CARET), pcfax);
    EXPECT_EQ(g_seen.notices.back(), (Notice{TVN_SELCHANGEDW, TVC_BYKEYBOARD, mail, pcfax}));

    g_seen.notices.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(fax)));
    EXPECT_EQ(g_seen.notices, (std::vector<Notice>{{TVN_SELCHANGINGW, TVC_UNKNOWN, pcfax, fax},
                                                   {TVN_SELCHANGEDW, TVC_UNKNOWN, pcfax, fax}}));
    g_seen.notices.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(fax)));  // already
    EXPECT_TRUE(g_seen.notices.empty());

    // A refused change keeps the selection.
    g_seen.refuseSelection = true;
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(books)));
    EXPECT_EQ(next(TVGN_CARET), fax);
    g_seen.refuseSelection = false;

    // The drop highlight is apart from the selection and quiet.
    g_seen.notices.clear();
    EXPECT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(pcfax)));
    EXPECT_EQ(next(TVGN_DROPHILITE), pcfax);
    EXPECT_EQ(next(TVGN_CARET), fax);
    EXPECT_TRUE(g_seen.notices.empty());

    // The selected item going moves the selection to its next sibling.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(fax)));
    EXPECT_EQ(next(TVGN_CARET), mail);
}

TEST_F(TreeView, HitTestAndTextRectangles) {
    fill();
    ASSERT_TRUE(expand(books, TVE_EXPAND));
    RECT booksText{}, faxText{};
    std::memcpy(&booksText, &books, sizeof(books));
    std::memcpy(&faxText, &fax, sizeof(fax));
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&booksText)));
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&faxText)));
    const int height = int(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    EXPECT_GT(height, 0);
    EXPECT_EQ(booksText.top, 0);
    EXPECT_EQ(faxText.top, height);
    EXPECT_GT(faxText.left, booksText.left);  // a level deeper
    EXPECT_EQ(faxText.left - booksText.left, SendMessageW(tree, TVM_GETINDENT, 0, 0));

    TVHITTESTINFO hit{};
    hit.pt = POINT{(faxText.left + faxText.right) / 2, faxText.top + 1};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), fax);
    EXPECT_EQ(hit.flags, UINT(TVHT_ONITEMLABEL));
    hit.pt = POINT{faxText.right + 5, faxText.top + 1};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), fax);
    EXPECT_EQ(hit.flags, UINT(TVHT_ONITEMRIGHT));
    hit.pt = POINT{5, 4 * height + 2};  // below the last row
    EXPECT_EQ(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, UINT(TVHT_NOWHERE));
    hit.pt = POINT{-1, 0};
    EXPECT_EQ(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, UINT(TVHT_TOLEFT));

    // A click on an item's button opens or closes it, as a user's.
    hit.pt = POINT{booksText.left - 10, booksText.top + height / 2};
    (void)SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    ASSERT_EQ(hit.flags, UINT(TVHT_ONITEMBUTTON));
    ASSERT_TRUE(ui::clickAt(tree, hit.pt.x, hit.pt.y));
    EXPECT_FALSE(expanded(books));
    EXPECT_EQ(next(TVGN_CARET), nullptr);  // the button selects nothing
}

TEST_F(TreeView, LabelsFitTheirTextAndImagesComeFromTheList) {
    uitest::giveTheEngineItsFont();
    const HTREEITEM narrow = insert(TVI_ROOT, u"iiii"), wide = insert(TVI_ROOT, u"WWWW");
    ASSERT_TRUE(narrow && wide);
    const auto label = [&](HTREEITEM item) {
        RECT r{};
        std::memcpy(&r, &item, sizeof(item));
        EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return r;
    };
    // The label is the text's extent in the control's font and 2 pixels each side; four i's and
    // four W's are not one width, as characters counted at an average width made them.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(tree, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    const RECT plainNarrow = label(narrow), plainWide = label(wide);
    EXPECT_EQ(plainNarrow.right - plainNarrow.left, uitest::textExtent(font, u"iiii").cx + 4);
    EXPECT_EQ(plainWide.right - plainWide.left, uitest::textExtent(font, u"WWWW").cx + 4);
    EXPECT_GT(plainWide.right - plainWide.left, plainNarrow.right - plainNarrow.left);

    // Images of the list's size stand before the text, 3 pixels from it; a row holds the higher.
    HIMAGELIST list = uitest::solidImages(20, 30, {RGB(255, 0, 0), RGB(0, 0, 255)});
    (void)SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
    for (HTREEITEM item : {narrow, wide}) {
        TVITEMW it{};
        it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        it.hItem = item;
        it.iImage = 0;
        it.iSelectedImage = 1;
        ASSERT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    }
    const int height = int(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(height, 30);
    const RECT withImage = label(narrow);
    EXPECT_EQ(withImage.left, plainNarrow.left + 23);
    EXPECT_EQ(withImage.right - withImage.left, plainNarrow.right - plainNarrow.left);
    TVHITTESTINFO hit{};
    hit.pt = POINT{withImage.left - 10, withImage.top + 1};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), narrow);
    EXPECT_EQ(hit.flags, UINT(TVHT_ONITEMICON));

    // The selected item shows its selected image, the other its image.
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(wide)));
    {
        uitest::Picture picture(tree);
        const RECT w = label(wide);
        for (int dy : {1, height / 2, height - 2}) {
            EXPECT_EQ(picture.at(withImage.left - 13, withImage.top + dy), RGB(255, 0, 0)) << dy;
            EXPECT_EQ(picture.at(w.left - 13, w.top + dy), RGB(0, 0, 255)) << dy;
        }
        EXPECT_EQ(picture.at(withImage.left - 2, withImage.top + height / 2), RGB(255, 255, 255));  // the gap
    }
    (void)SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    EXPECT_TRUE(ImageList_Destroy(list));  // the program's, not the tree's
}

TEST_F(TreeView, ImageListHandleIsKeptAndUnknownMessagesGetALine) {
    const auto list = reinterpret_cast<HIMAGELIST>(uintptr_t(0x5150));
    EXPECT_EQ(SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)), 0);
    EXPECT_EQ(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(list));
    EXPECT_EQ(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_STATE, 0), 0);
    uitest::CapturedDebugOutput out;
    EXPECT_EQ(SendMessageW(tree, TV_FIRST + 19, 0, 0), 0);  // TVM_SORTCHILDREN, not built
    EXPECT_EQ(out.countContaining(u"SysTreeView32"), 1u);
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(out.lines().size(), 1u);
}
