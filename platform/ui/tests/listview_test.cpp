// The list view with its header, and image lists: a dialog from an extended template in memory
// holds a report list of several selections and one of a single selection, driven through the
// test API as a user drives them and through the messages a program sends; what reaches the
// dialog procedure (WM_NOTIFY) is recorded. Each case makes its own dialog.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>
#include <winuser.h>
#include <commctrl.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "recording_printer.h"
#include "ui_fixture.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;
namespace fs = std::filesystem;

// The numbers programs are compiled with.
static_assert(LVM_INSERTITEMW == 0x104D && LVM_SETITEMSTATE == 0x102B && LVM_SORTITEMS == 0x1030 &&
              LVM_INSERTCOLUMNW == 0x1061 && LVM_SETEXTENDEDLISTVIEWSTYLE == 0x1036 && LVM_GETITEMTEXTW == 0x1073);
static_assert(HDM_SETITEMW == 0x120C && HDM_SETIMAGELIST == 0x1208 && HDM_SETBITMAPMARGIN == 0x1214);
static_assert(LVN_ITEMCHANGED == UINT(-101) && LVN_COLUMNCLICK == UINT(-108) && LVN_BEGINDRAG == UINT(-109) &&
              NM_CLICK == UINT(-2) && NM_DBLCLK == UINT(-3) && NM_RCLICK == UINT(-5) && NM_CUSTOMDRAW == UINT(-12));
static_assert(HDN_ENDDRAG == UINT(-311) && HDN_ENDTRACKW == UINT(-327) && HDN_DIVIDERDBLCLICKW == UINT(-325) &&
              HDN_ITEMCLICKW == UINT(-322));

namespace {

enum : int { kList = 301, kSingle };

struct Notice {
    UINT code;
    UINT_PTR from;  // the sender's id: the header's is 0
    int item = 0;
    int subItem = 0;
    UINT newState = 0, oldState = 0, changed = 0;
    LPARAM param = 0;
    UINT stateSeen = 0;  // LVM_GETITEMSTATE of the item when the notice came
    int value = 0;       // a header notice's width or order
};

struct Seen {
    std::vector<Notice> notices;
    std::map<UINT, LRESULT> answers;  // what the dialog answers a code
    int contextMenus = 0;
    std::vector<std::pair<DWORD, int>> drawStages;  // NM_CUSTOMDRAW stage and item
    UINT destroyOn = 0;  // a code on which the dialog destroys the list that sent it
    std::vector<UINT> codes(UINT_PTR from) const {
        std::vector<UINT> out;
        for (const Notice& n : notices)
            if (n.from == from) out.push_back(n.code);
        return out;
    }
    std::vector<Notice> of(UINT code) const {
        std::vector<Notice> out;
        for (const Notice& n : notices)
            if (n.code == code) out.push_back(n);
        return out;
    }
};

Seen g_seen;

LRESULT answerOf(UINT code) {
    auto it = g_seen.answers.find(code);
    return it == g_seen.answers.end() ? 0 : it->second;
}

LRESULT onCustomDraw(NMLVCUSTOMDRAW* cd) {
    g_seen.drawStages.emplace_back(cd->nmcd.dwDrawStage, int(cd->nmcd.dwItemSpec));
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec == 1) {
        cd->clrTextBk = RGB(255, 255, 153);
        return CDRF_NEWFONT;
    }
    return CDRF_DODEFAULT;
}

INT_PTR CALLBACK listDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_CONTEXTMENU: ++g_seen.contextMenus; return TRUE;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        EXPECT_EQ(w, hdr->idFrom);
        if (hdr->code == NM_CUSTOMDRAW) {
            (void)SetWindowLongPtrW(dlg, DWLP_MSGRESULT, onCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(l)));  // old value of no use
            return TRUE;
        }
        Notice n{hdr->code, hdr->idFrom};
        if (hdr->idFrom == 0) {
            const auto* nm = reinterpret_cast<NMHEADERW*>(l);
            n.item = nm->iItem;
            if (nm->pitem && (nm->pitem->mask & HDI_WIDTH)) n.value = nm->pitem->cxy;
            if (nm->pitem && (nm->pitem->mask & HDI_ORDER)) n.value = nm->pitem->iOrder;
        } else if (hdr->code != LVN_KEYDOWN && hdr->code != NM_SETFOCUS && hdr->code != NM_KILLFOCUS) {
            const auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
            n.item = nm->iItem;
            n.subItem = nm->iSubItem;
            n.newState = nm->uNewState;
            n.oldState = nm->uOldState;
            n.changed = nm->uChanged;
            n.param = nm->lParam;
            n.stateSeen = UINT(SendMessageW(hdr->hwndFrom, LVM_GETITEMSTATE, WPARAM(nm->iItem), LVIS_SELECTED | LVIS_FOCUSED));
        }
        g_seen.notices.push_back(n);
        if (hdr->code == g_seen.destroyOn) {
            HWND list = hdr->idFrom ? hdr->hwndFrom : GetParent(hdr->hwndFrom);
            EXPECT_TRUE(DestroyWindow(list));
        }
        (void)SetWindowLongPtrW(dlg, DWLP_MSGRESULT, answerOf(hdr->code));  // old value of no use
        return TRUE;
    }
    default: return FALSE;
    }
}

uitest::DialogTemplate listTemplate() {
    uitest::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 220, 200, u"Lists");
    t.item(WC_LISTVIEWW, u"", kList, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 7, 200, 100)
        .item(WC_LISTVIEWW, u"", kSingle, LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP | WS_VISIBLE, 7, 120, 200, 60)
        .item(plat::ui::kButtonOrdinal, u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 160, 184, 50, 14);
    return t;
}

const char16_t* const kNames[] = {u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo"};

class ListView : public uitest::DialogCase {
protected:
    void SetUp() override {
        g_seen = Seen{};
        const INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        openDialog(listTemplate(), listDialogProc);
        if (HasFatalFailure()) return;
        for (int id : {kList, kSingle}) fill(id);
        g_seen.notices.clear();
    }
    void TearDown() override {
        DialogCase::TearDown();
        g_seen = Seen{};
    }
    HWND header(int id = kList) const { return reinterpret_cast<HWND>(send(id, LVM_GETHEADER)); }

    int insertColumn(int id, int at, const char16_t* title, int width, int format = LVCFMT_LEFT) const {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.pszText = const_cast<LPWSTR>(title);
        c.cx = width;
        c.fmt = format;
        return int(send(id, LVM_INSERTCOLUMNW, WPARAM(at), reinterpret_cast<LPARAM>(&c)));
    }
    int insertItem(int id, int at, const char16_t* text, LPARAM param, int image = 0) const {
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        it.iItem = at;
        it.pszText = const_cast<LPWSTR>(text);
        it.lParam = param;
        it.iImage = image;
        return int(send(id, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    }
    bool setText(int id, int row, int sub, const char16_t* text) const {
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = const_cast<LPWSTR>(text);
        return send(id, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&it)) != 0;
    }
    bool setState(int id, int row, UINT state, UINT mask) const {
        LVITEMW it{};
        it.state = state;
        it.stateMask = mask;
        return send(id, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&it)) != 0;
    }
    // Three columns and five rows: the names with params 10..50, a number and a note.
    void fill(int id) const {
        ASSERT_EQ(insertColumn(id, 0, u"Name", 100), 0);
        ASSERT_EQ(insertColumn(id, 1, u"Number", 80, LVCFMT_RIGHT), 1);
        ASSERT_EQ(insertColumn(id, 2, u"Note", 60), 2);
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(insertItem(id, i, kNames[i], LPARAM(10 * (i + 1))), i);
            ASSERT_TRUE(setText(id, i, 1, (u"0" + std::u16string(1, char16_t(u'1' + i))).c_str()));
        }
        ASSERT_TRUE(setText(id, 2, 2, u"third"));
    }
    std::vector<Notice> stateNotices() const {
        std::vector<Notice> out;
        for (const Notice& n : g_seen.notices)
            if (n.code == LVN_ITEMCHANGING || n.code == LVN_ITEMCHANGED) out.push_back(n);
        return out;
    }
    int columnWidth(int c) const { return int(send(kList, LVM_GETCOLUMNWIDTH, WPARAM(c))); }
    RECT headerItem(int c) const {
        RECT r{};
        EXPECT_TRUE(SendMessageW(header(), HDM_GETITEMRECT, WPARAM(c), reinterpret_cast<LPARAM>(&r)));
        return r;
    }
};

}  // namespace

TEST_F(ListView, ColumnsItemsAndSubitemsReadBackAsSet) {
    HWND list = item(kList);
    EXPECT_EQ(ui::classOf(list), u"SysListView32");
    ASSERT_NE(header(), nullptr);
    EXPECT_EQ(ui::classOf(header()), u"SysHeader32");
    EXPECT_EQ(GetParent(header()), list);
    EXPECT_EQ(GetDlgCtrlID(header()), 0);
    EXPECT_EQ(send(kList, LVM_GETITEMCOUNT), 5);
    EXPECT_EQ(SendMessageW(header(), HDM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(ui::listViewText(list, 2), u"Charlie");
    EXPECT_EQ(ui::listViewText(list, 2, 1), u"03");
    EXPECT_EQ(ui::listViewText(list, 2, 2), u"third");
    EXPECT_EQ(ui::listViewText(list, 1, 2), u"");

    WCHAR text[16] = {};
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE | LVIF_STATE;
    it.iItem = 3;
    it.pszText = text;
    it.cchTextMax = 4;  // cut to what fits with its end
    it.stateMask = 0xFFFF;
    ASSERT_TRUE(send(kList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(std::u16string(text), u"Del");
    EXPECT_EQ(it.lParam, 40);
    EXPECT_EQ(it.iImage, 0);
    EXPECT_EQ(it.state, 0u);
    it.iItem = 5;
    EXPECT_FALSE(send(kList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    it.mask = LVIF_TEXT;
    it.iItem = 0;
    it.iSubItem = 1;  // items are inserted through their first column only
    EXPECT_EQ(send(kList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)), -1);

    // A column: its format, width and title, and the header item behind it.
    WCHAR title[16] = {};
    LVCOLUMNW c{};
    c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.pszText = title;
    c.cchTextMax = 16;
    ASSERT_TRUE(send(kList, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&c)));
    EXPECT_EQ(c.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(c.cx, 80);
    EXPECT_EQ(c.iSubItem, 1);
    EXPECT_EQ(std::u16string(title), u"Number");
    // A program keeps its own value in a header item (a column id, say) and finds it again.
    HDITEMW hd{};
    hd.mask = HDI_LPARAM;
    hd.lParam = 14;
    ASSERT_TRUE(SendMessageW(header(), HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&hd)));
    hd.lParam = 0;
    ASSERT_TRUE(SendMessageW(header(), HDM_GETITEMW, 2, reinterpret_cast<LPARAM>(&hd)));
    EXPECT_EQ(hd.lParam, 14);

    // Removing a column takes its texts with it; the later columns' texts move along.
    ASSERT_TRUE(send(kList, LVM_DELETECOLUMN, 1));
    EXPECT_EQ(SendMessageW(header(), HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ui::listViewText(list, 2, 1), u"third");
    EXPECT_EQ(columnWidth(1), 60);
    // A new column in between starts empty and pushes them on again.
    ASSERT_EQ(insertColumn(kList, 1, u"New", 40), 1);
    EXPECT_EQ(ui::listViewText(list, 2, 1), u"");
    EXPECT_EQ(ui::listViewText(list, 2, 2), u"third");

    ASSERT_TRUE(send(kList, LVM_DELETEITEM, 0));
    EXPECT_EQ(send(kList, LVM_GETITEMCOUNT), 4);
    EXPECT_EQ(ui::listViewText(list, 0), u"Bravo");
    EXPECT_FALSE(send(kList, LVM_DELETEITEM, 4));
}

TEST_F(ListView, CallsByNameAreTheirMessages) {
    HWND list = item(kList);
    EXPECT_EQ(ListView_GetItemCount(list), 5);
    EXPECT_EQ(ListView_GetHeader(list), header());
    EXPECT_EQ(Header_GetItemCount(header()), 3);
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(ListView_GetItemState(list, 2, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 2);
    EXPECT_EQ(ListView_GetSelectedCount(list), 1u);
    WCHAR text[8] = {};
    ListView_GetItemText(list, 2, 2, text, 8);
    EXPECT_EQ(std::u16string(text), u"third");
    ListView_SetItemText(list, 2, 2, const_cast<LPWSTR>(u"new"));
    EXPECT_EQ(ui::listViewText(list, 2, 2), u"new");
    EXPECT_TRUE(ListView_SetColumnWidth(list, 2, 44));
    EXPECT_EQ(ListView_GetColumnWidth(list, 2), 44);
    EXPECT_EQ(ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT), 0u);
    EXPECT_EQ(ListView_GetExtendedListViewStyle(list), DWORD(LVS_EX_FULLROWSELECT));
    RECT r{};
    EXPECT_TRUE(ListView_GetItemRect(list, 1, &r, LVIR_BOUNDS));
    LVHITTESTINFO hit{};
    hit.pt = POINT{r.left + 150, r.top + 1};
    EXPECT_EQ(ListView_HitTest(list, &hit), 1);
    EXPECT_EQ(Header_SetBitmapMargin(header(), 1), 3);
    EXPECT_EQ(Header_GetBitmapMargin(header()), 1);
    EXPECT_TRUE(ListView_DeleteColumn(list, 1));
    EXPECT_TRUE(ListView_DeleteAllItems(list));
    EXPECT_EQ(ListView_GetItemCount(list), 0);
}

TEST_F(ListView, FindAndNextItem) {
    const struct {
        UINT flags;
        const char16_t* text;
        LPARAM param;
        int start;
        int found;
    } cases[] = {
        {LVFI_PARAM, nullptr, 30, -1, 2},
        {LVFI_PARAM, nullptr, 30, 2, -1},             // the search starts after `start`
        {LVFI_PARAM | LVFI_WRAP, nullptr, 30, 2, 2},  // and comes round to it
        {LVFI_STRING, u"delta", 0, -1, 3},            // without regard to case
        {LVFI_STRING, u"Del", 0, -1, -1},             // the whole text
        {LVFI_STRING | LVFI_PARTIAL, u"ch", 0, -1, 2},
        {LVFI_PARAM, nullptr, 99, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.param << " " << c.start);
        LVFINDINFOW f{};
        f.flags = c.flags;
        f.psz = c.text;
        f.lParam = c.param;
        EXPECT_EQ(send(kList, LVM_FINDITEMW, WPARAM(c.start), reinterpret_cast<LPARAM>(&f)), c.found);
    }
    ASSERT_TRUE(setState(kList, 1, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_TRUE(setState(kList, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, 1, LVNI_SELECTED), 3);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, 3, LVNI_SELECTED), -1);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, 3, LVNI_ALL), 4);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, 3, LVNI_ABOVE), 2);
    EXPECT_EQ(send(kList, LVM_GETSELECTEDCOUNT), 2);
    EXPECT_EQ(ui::listViewSelection(item(kList)), (std::vector<int>{1, 3}));
}

TEST_F(ListView, UsersClickSelectsAndTheDialogIsToldOfEachChange) {
    HWND list = item(kList);
    ASSERT_TRUE(ui::clickListViewItem(list, 1));
    EXPECT_EQ(ui::listViewItemState(list, 1), UINT(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(GetFocus(), list);
    auto n = stateNotices();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].code, LVN_ITEMCHANGING);
    EXPECT_EQ(n[0].stateSeen, 0u);  // asked before it changes
    EXPECT_EQ(n[1].code, LVN_ITEMCHANGED);
    EXPECT_EQ(n[1].from, UINT_PTR(kList));
    EXPECT_EQ(n[1].item, 1);
    EXPECT_EQ(n[1].newState, UINT(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(n[1].oldState, 0u);
    EXPECT_EQ(n[1].changed, UINT(LVIF_STATE));
    EXPECT_EQ(n[1].param, 20);
    EXPECT_EQ(n[1].stateSeen, UINT(LVIS_SELECTED | LVIS_FOCUSED));  // told after
    ASSERT_EQ(g_seen.of(NM_CLICK).size(), 1u);
    EXPECT_EQ(g_seen.of(NM_CLICK)[0].item, 1);

    // Another click: the first item gives up both marks, then the new one takes them.
    g_seen.notices.clear();
    ASSERT_TRUE(ui::clickListViewItem(list, 3));
    n = stateNotices();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[1].item, 1);
    EXPECT_EQ(n[1].oldState, UINT(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(n[1].newState, 0u);
    EXPECT_EQ(n[3].item, 3);
    EXPECT_EQ(n[3].newState, UINT(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{3});

    // A dialog that answers TRUE to LVN_ITEMCHANGING keeps the selection where it is.
    g_seen.notices.clear();
    g_seen.answers[LVN_ITEMCHANGING] = TRUE;
    ASSERT_TRUE(ui::clickListViewItem(list, 0));
    EXPECT_TRUE(g_seen.of(LVN_ITEMCHANGED).empty());
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{3});

    // A click below the rows takes the selection away.
    g_seen.answers.clear();
    RECT client{};
    ASSERT_TRUE(GetClientRect(list, &client));
    ASSERT_TRUE(ui::clickAt(list, 20, client.bottom - 3));
    EXPECT_TRUE(ui::listViewSelection(list).empty());
    EXPECT_EQ(g_seen.of(NM_CLICK).back().item, -1);
    EXPECT_FALSE(ui::clickListViewItem(list, 5));
}

TEST_F(ListView, ProgramsStateChangesAreToldTooAndSingleSelectionHoldsOne) {
    ASSERT_TRUE(setState(kList, 2, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_EQ(stateNotices().size(), 2u);
    EXPECT_EQ(stateNotices()[1].newState, UINT(LVIS_SELECTED));
    g_seen.notices.clear();
    ASSERT_TRUE(setState(kList, 2, LVIS_SELECTED, LVIS_SELECTED));  // nothing changes: nothing told
    EXPECT_TRUE(stateNotices().empty());
    ASSERT_TRUE(setState(kList, -1, LVIS_SELECTED, LVIS_SELECTED));  // every item
    EXPECT_EQ(send(kList, LVM_GETSELECTEDCOUNT), 5);
    EXPECT_EQ(g_seen.of(LVN_ITEMCHANGED).size(), 4u);
    EXPECT_FALSE(setState(kList, -1, LVIS_FOCUSED, LVIS_FOCUSED));  // never all focused
    ASSERT_TRUE(setState(kList, -1, 0, LVIS_SELECTED));
    EXPECT_EQ(send(kList, LVM_GETSELECTEDCOUNT), 0);
    g_seen.answers[LVN_ITEMCHANGING] = TRUE;
    EXPECT_FALSE(setState(kList, 0, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(send(kList, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
    g_seen.answers.clear();

    // A single-selection list takes the selection off one item before giving it to another.
    g_seen.notices.clear();
    ASSERT_TRUE(setState(kSingle, 0, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_TRUE(setState(kSingle, 4, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(ui::listViewSelection(item(kSingle)), std::vector<int>{4});
    const auto changed = g_seen.of(LVN_ITEMCHANGED);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[1].item, 0);
    EXPECT_EQ(changed[1].newState, 0u);
    EXPECT_EQ(changed[2].item, 4);
    EXPECT_FALSE(setState(kSingle, -1, LVIS_SELECTED, LVIS_SELECTED));
    // Ctrl does not make a second selection there.
    ASSERT_TRUE(ui::clickListViewItem(item(kSingle), 2, 0x0008));
    EXPECT_EQ(ui::listViewSelection(item(kSingle)), std::vector<int>{2});

    // An item's own values changed by LVM_SETITEM are asked about and told as well.
    g_seen.notices.clear();
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = 1;
    it.lParam = 77;
    ASSERT_TRUE(send(kList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    ASSERT_EQ(g_seen.of(LVN_ITEMCHANGED).size(), 1u);
    EXPECT_EQ(g_seen.of(LVN_ITEMCHANGED)[0].changed, UINT(LVIF_PARAM));
    EXPECT_EQ(g_seen.of(LVN_ITEMCHANGED)[0].param, 77);
}

TEST_F(ListView, CtrlAndShiftClicksAndDraggingSeveralRows) {
    HWND list = item(kList);
    ASSERT_TRUE(ui::clickListViewItem(list, 1));
    ASSERT_TRUE(ui::clickListViewItem(list, 3, 0x0008));  // Ctrl: added
    EXPECT_EQ(ui::listViewSelection(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
    ASSERT_TRUE(ui::clickListViewItem(list, 1, 0x0008));  // Ctrl again: taken off
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{3});
    ASSERT_TRUE(ui::clickListViewItem(list, 0, 0x0004));  // Shift: from the mark, the last Ctrl-click
    EXPECT_EQ(ui::listViewSelection(list), (std::vector<int>{0, 1}));
    ASSERT_TRUE(ui::clickListViewItem(list, 3));
    ASSERT_TRUE(ui::clickListViewItem(list, 0, 0x0004));
    EXPECT_EQ(ui::listViewSelection(list), (std::vector<int>{0, 1, 2, 3}));

    // Pressing on one of several selected rows and moving drags them all.
    g_seen.notices.clear();
    ASSERT_TRUE(ui::dragListViewItem(list, 2, 20));
    ASSERT_EQ(g_seen.of(LVN_BEGINDRAG).size(), 1u);
    EXPECT_EQ(g_seen.of(LVN_BEGINDRAG)[0].item, 2);
    EXPECT_EQ(g_seen.of(LVN_BEGINDRAG)[0].param, 30);
    EXPECT_TRUE(g_seen.of(NM_CLICK).empty());
    EXPECT_EQ(ui::listViewSelection(list), (std::vector<int>{0, 1, 2, 3}));
    // A click without moving leaves that row alone selected once the button comes up.
    ASSERT_TRUE(ui::clickListViewItem(list, 2));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{2});
    // A move within the drag distance is still a click.
    g_seen.notices.clear();
    ASSERT_TRUE(ui::dragListViewItem(list, 4, 3));
    EXPECT_TRUE(g_seen.of(LVN_BEGINDRAG).empty());
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{4});
}

TEST_F(ListView, DoubleAndRightClicks) {
    HWND list = item(kList);
    ASSERT_TRUE(ui::doubleClickListViewItem(list, 2));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{2});
    ASSERT_EQ(g_seen.of(NM_DBLCLK).size(), 1u);
    EXPECT_EQ(g_seen.of(NM_DBLCLK)[0].item, 2);
    EXPECT_EQ(g_seen.of(LVN_ITEMACTIVATE).size(), 1u);

    // A right click on another row selects it alone; the context menu follows unless the
    // dialog answered NM_RCLICK.
    g_seen.notices.clear();
    ASSERT_TRUE(ui::rightClickListViewItem(list, 4));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{4});
    ASSERT_EQ(g_seen.of(NM_RCLICK).size(), 1u);
    EXPECT_EQ(g_seen.of(NM_RCLICK)[0].item, 4);
    EXPECT_EQ(g_seen.contextMenus, 1);
    g_seen.answers[NM_RCLICK] = 1;
    ASSERT_TRUE(ui::clickListViewItem(list, 1, 0x0008));
    ASSERT_TRUE(ui::rightClickListViewItem(list, 1));  // on a selected row: the selection stays
    EXPECT_EQ(ui::listViewSelection(list), (std::vector<int>{1, 4}));
    EXPECT_EQ(g_seen.contextMenus, 1);
}

TEST_F(ListView, HeaderClicksAndDragsReachTheDialog) {
    HWND list = item(kList);
    ASSERT_TRUE(ui::clickListViewColumn(list, 1));
    // The header's own notice first (its id is 0), then the list's.
    EXPECT_EQ(g_seen.codes(0), std::vector<UINT>{HDN_ITEMCLICKW});
    ASSERT_EQ(g_seen.of(LVN_COLUMNCLICK).size(), 1u);
    EXPECT_EQ(g_seen.of(LVN_COLUMNCLICK)[0].item, -1);
    EXPECT_EQ(g_seen.of(LVN_COLUMNCLICK)[0].subItem, 1);

    // Dragging the divider right of column 0 by 30 pixels: the width follows the mouse, so it is
    // the new one by the time HDN_ENDTRACK comes.
    g_seen.notices.clear();
    const RECT first = headerItem(0);
    int widthAtEnd = 0;
    g_seen.answers.clear();
    ASSERT_TRUE(ui::drag(header(), POINT{first.right - 1, 5}, POINT{first.right + 29, 5}));
    for (const Notice& n : g_seen.notices)
        if (n.code == HDN_ENDTRACKW) widthAtEnd = columnWidth(0);
    const std::vector<UINT> tracked = g_seen.codes(0);
    ASSERT_FALSE(tracked.empty());
    EXPECT_EQ(tracked.front(), HDN_BEGINTRACKW);
    EXPECT_EQ(tracked.back(), HDN_ENDTRACKW);
    EXPECT_EQ(g_seen.of(HDN_ENDTRACKW)[0].value, 130);
    EXPECT_EQ(widthAtEnd, 130);
    EXPECT_EQ(columnWidth(0), 130);
    // Answering HDN_BEGINTRACK with TRUE keeps the width.
    g_seen.answers[HDN_BEGINTRACKW] = TRUE;
    ASSERT_TRUE(ui::drag(header(), POINT{129, 5}, POINT{60, 5}));
    EXPECT_EQ(columnWidth(0), 130);
    g_seen.answers.clear();

    // A double click on a divider fits the column to its texts.
    g_seen.notices.clear();
    const RECT second = headerItem(1);
    (void)SendMessageW(header(), WM_LBUTTONDBLCLK, 1, MAKELPARAM(second.right, 5));
    EXPECT_EQ(g_seen.codes(0), (std::vector<UINT>{HDN_DIVIDERDBLCLICKW, HDN_ITEMCHANGINGW, HDN_ITEMCHANGEDW}));
    const int fitted = columnWidth(1);
    ASSERT_TRUE(send(kList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    EXPECT_EQ(columnWidth(1), fitted);
    EXPECT_LT(fitted, 80);  // two digits need less than the 80 the column had

    // Titles move only with LVS_EX_HEADERDRAGDROP; the dialog may refuse the new place.
    std::vector<int> order(3);
    ASSERT_TRUE(ui::drag(header(), POINT{5, 5}, POINT{headerItem(2).left + 5, 5}));
    ASSERT_TRUE(send(kList, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order.data())));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    (void)send(kList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
    g_seen.notices.clear();
    g_seen.answers[HDN_ENDDRAG] = TRUE;
    ASSERT_TRUE(ui::drag(header(), POINT{5, 5}, POINT{headerItem(2).left + 5, 5}));
    EXPECT_EQ(g_seen.codes(0), (std::vector<UINT>{HDN_BEGINDRAG, HDN_ENDDRAG}));
    ASSERT_TRUE(send(kList, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order.data())));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    g_seen.answers.clear();
    ASSERT_TRUE(ui::drag(header(), POINT{5, 5}, POINT{headerItem(2).left + 5, 5}));
    EXPECT_EQ(g_seen.of(HDN_ENDDRAG).back().value, 2);
    ASSERT_TRUE(send(kList, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order.data())));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(SendMessageW(header(), HDM_ORDERTOINDEX, 2, 0), 0);
    // The cells follow their columns: column 1 is now the leftmost, column 2 next to it.
    RECT cell{};
    cell.top = 2;
    cell.left = LVIR_BOUNDS;
    ASSERT_TRUE(send(kList, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
    EXPECT_EQ(cell.left, fitted);
    EXPECT_EQ(cell.right, fitted + 60);
}

TEST_F(ListView, ADialogMayDestroyTheListInAnyNotice) {
    const UINT codes[] = {LVN_ITEMCHANGING, LVN_ITEMCHANGED, NM_CLICK, LVN_BEGINDRAG, HDN_ITEMCLICKW, LVN_COLUMNCLICK};
    for (UINT code : codes) {
        SCOPED_TRACE(int(code));
        g_seen = Seen{};
        HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100, dlg,
                                    reinterpret_cast<HMENU>(INT_PTR(901)), nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        fill(901);
        ASSERT_TRUE(setState(901, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
        g_seen.destroyOn = code;
        if (code == LVN_BEGINDRAG) {
            EXPECT_TRUE(ui::dragListViewItem(list, 1, 30));
        } else if (code == HDN_ITEMCLICKW || code == LVN_COLUMNCLICK) {
            EXPECT_TRUE(ui::clickListViewColumn(list, 0));
        } else {
            EXPECT_TRUE(ui::clickListViewItem(list, 2));
        }
        EXPECT_FALSE(IsWindow(list));
    }
    g_seen = Seen{};
}

TEST_F(ListView, SortingByTheProgramsComparisonKeepsTheFocusedItem) {
    ASSERT_TRUE(setState(kList, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    // Descending by lParam, with the sort parameter telling the direction.
    auto compare = [](LPARAM a, LPARAM b, LPARAM direction) -> int { return int((a - b) * direction); };
    ASSERT_TRUE(send(kList, LVM_SORTITEMS, WPARAM(-1), reinterpret_cast<LPARAM>(+compare)));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ui::listViewText(item(kList), i), kNames[4 - i]);
    EXPECT_EQ(ui::listViewText(item(kList), 2, 2), u"third");  // the row's cells travel with it
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
    EXPECT_EQ(ui::listViewSelection(item(kList)), std::vector<int>{3});
    EXPECT_FALSE(send(kList, LVM_SORTITEMS, 0, 0));
}

TEST_F(ListView, ArrowKeysMoveTheSelection) {
    HWND list = item(kList);
    ASSERT_TRUE(ui::clickListViewItem(list, 0));
    g_seen.notices.clear();
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{1});
    EXPECT_EQ(g_seen.of(LVN_KEYDOWN).size(), 1u);
    ASSERT_TRUE(ui::pressKey(dlg, VK_END));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{4});
    ASSERT_TRUE(ui::pressKey(dlg, VK_DOWN));  // at the end it stays
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{4});
    ASSERT_TRUE(ui::pressKey(dlg, VK_HOME));
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{0});
}

TEST_F(ListView, RowsLieUnderTheHeaderAndScrollByRows) {
    HWND list = item(kList);
    for (int i = 5; i < 20; ++i) ASSERT_EQ(insertItem(kList, i, u"more", LPARAM(100 + i)), i);
    RECT head{}, row0{}, row1{};
    ASSERT_TRUE(GetClientRect(header(), &head));
    row0.left = row1.left = LVIR_BOUNDS;
    ASSERT_TRUE(send(kList, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0)));
    ASSERT_TRUE(send(kList, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1)));
    const int rowHeight = row1.top - row0.top;
    EXPECT_EQ(row0.top, head.bottom);
    EXPECT_EQ(rowHeight, 17);  // a 13-pixel line and its margins
    EXPECT_EQ(row0.right - row0.left, 240);  // the columns' widths
    RECT client{};
    ASSERT_TRUE(GetClientRect(list, &client));
    const int page = int(send(kList, LVM_GETCOUNTPERPAGE));
    EXPECT_EQ(page, (client.bottom - head.bottom) / rowHeight);

    LVHITTESTINFO hit{};
    hit.pt = POINT{10, row1.top + 2};
    EXPECT_EQ(send(kList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_TRUE(hit.flags & LVHT_ONITEM);
    hit.pt = POINT{150, row1.top + 2};  // on the second column: no item without full-row selection
    EXPECT_EQ(send(kList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(send(kList, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 1);
    (void)send(kList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    EXPECT_EQ(send(kList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);

    ASSERT_TRUE(send(kList, LVM_ENSUREVISIBLE, 15, FALSE));
    EXPECT_EQ(send(kList, LVM_GETTOPINDEX), 15 - page + 1);
    ASSERT_TRUE(send(kList, LVM_SCROLL, 0, -rowHeight));
    EXPECT_EQ(send(kList, LVM_GETTOPINDEX), 15 - page);
    ASSERT_TRUE(send(kList, LVM_SCROLL, 0, 100 * rowHeight));
    EXPECT_EQ(send(kList, LVM_GETTOPINDEX), 20 - page);  // no further than the last page
    // A user clicks an item out of view: it is brought in first.
    ASSERT_TRUE(ui::clickListViewItem(list, 0));
    EXPECT_EQ(send(kList, LVM_GETTOPINDEX), 0);
    EXPECT_EQ(ui::listViewSelection(list), std::vector<int>{0});
}

TEST_F(ListView, InsertionAndDeletionNotices) {
    ASSERT_EQ(insertItem(kList, 99, u"Last", 60), 5);  // past the end: appended
    ASSERT_EQ(g_seen.of(LVN_INSERTITEM).size(), 1u);
    EXPECT_EQ(g_seen.of(LVN_INSERTITEM)[0].item, 5);
    ASSERT_TRUE(setState(kList, 5, LVIS_FOCUSED, LVIS_FOCUSED));
    ASSERT_EQ(insertItem(kList, 0, u"First", 0), 0);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 6);  // the focus moved down with its item
    ASSERT_TRUE(send(kList, LVM_DELETEITEM, 6));
    EXPECT_EQ(g_seen.of(LVN_DELETEITEM).back().param, 60);
    EXPECT_EQ(send(kList, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);

    // LVN_DELETEALLITEMS answered TRUE: no notice per item.
    g_seen.notices.clear();
    g_seen.answers[LVN_DELETEALLITEMS] = TRUE;
    ASSERT_TRUE(send(kList, LVM_DELETEALLITEMS));
    EXPECT_EQ(g_seen.of(LVN_DELETEALLITEMS).size(), 1u);
    EXPECT_TRUE(g_seen.of(LVN_DELETEITEM).empty());
    EXPECT_EQ(send(kList, LVM_GETITEMCOUNT), 0);
    // Answered FALSE: one for each.
    g_seen.answers.clear();
    g_seen.notices.clear();
    ASSERT_TRUE(send(kSingle, LVM_DELETEALLITEMS));
    EXPECT_EQ(g_seen.of(LVN_DELETEITEM).size(), 5u);
    ASSERT_TRUE(send(kSingle, LVM_DELETEALLITEMS));  // already empty: nothing to tell
    EXPECT_EQ(g_seen.of(LVN_DELETEALLITEMS).size(), 1u);
}

TEST_F(ListView, SortedStyleInsertsInOrder) {
    HWND sorted = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SORTASCENDING, 0, 0,
                                  200, 100, dlg, reinterpret_cast<HMENU>(INT_PTR(900)), nullptr, nullptr);
    ASSERT_NE(sorted, nullptr);
    ASSERT_EQ(insertColumn(900, 0, u"Name", 100), 0);
    for (const char16_t* name : {u"delta", u"Alpha", u"charlie", u"bravo"}) ASSERT_GE(insertItem(900, 0, name, 0), 0);
    const char16_t* const inOrder[] = {u"Alpha", u"bravo", u"charlie", u"delta"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ui::listViewText(sorted, i), inOrder[i]);
}

TEST_F(ListView, ColumnWidthsFitTheirTexts) {
    // A cell text of 20 characters against a title of 6: the texts decide, the header's too when asked.
    ASSERT_TRUE(setText(kList, 4, 2, u"twenty characters..."));
    ASSERT_TRUE(send(kList, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    const int byTexts = columnWidth(2);
    const int stringWidth = int(send(kList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"twenty characters...")));
    EXPECT_GT(stringWidth, 0);
    // Measured by the glyphs' advances, not a count of characters.
    const auto widthOf = [&](const char16_t* t) { return send(kList, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(t)); };
    EXPECT_LT(widthOf(u"iiii"), widthOf(u"WWWW"));
    EXPECT_EQ(byTexts, stringWidth + 12);
    ASSERT_TRUE(send(kList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE, 0)));
    const int digits = columnWidth(1);
    ASSERT_TRUE(send(kList, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
    EXPECT_GT(columnWidth(1), digits);  // "Number" is wider than "01"
    // The last column with the header's width fills the rest of the list.
    ASSERT_TRUE(send(kList, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0)));
    RECT client{};
    ASSERT_TRUE(GetClientRect(item(kList), &client));
    EXPECT_EQ(columnWidth(0) + columnWidth(1) + columnWidth(2), std::max<int>(client.right, columnWidth(0) + columnWidth(1) + byTexts));
    EXPECT_FALSE(send(kList, LVM_SETCOLUMNWIDTH, 3, 50));
}

TEST(ListViewClasses, AreThere) {
    for (LPCWSTR name : {WC_LISTVIEWW, WC_HEADERW}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        EXPECT_NE(GetClassInfoExW(nullptr, name, &wc), 0);
        EXPECT_TRUE(wc.style & CS_DBLCLKS);  // both answer double clicks
    }
}

TEST_F(ListView, MessagesItDoesNotKnowGetALine) {
    uitest::CapturedDebugOutput out;
    EXPECT_EQ(send(kList, LVM_FIRST + 22, 0, 0), 0);  // LVM_ARRANGE, not built
    EXPECT_EQ(SendMessageW(header(), HDM_FIRST + 19, 0, 0), 0);  // HDM_SETHOTDIVIDER
    EXPECT_EQ(out.countContaining(u"SysListView32"), 1u);
    EXPECT_EQ(out.countContaining(u"SysHeader32"), 1u);
    EXPECT_EQ(send(kList, LVM_GETITEMCOUNT), 5);  // known ones stay quiet
    EXPECT_EQ(out.lines().size(), 2u);
}

TEST_F(ListView, ImageListsBelongToTheListUnlessShared) {
    HIMAGELIST owned = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HIMAGELIST shared = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(send(kList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(owned)), 0);
    EXPECT_EQ(send(kList, LVM_GETIMAGELIST, LVSIL_SMALL), reinterpret_cast<LRESULT>(owned));
    HWND sharing = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT | LVS_SHAREIMAGELISTS, 0, 0, 100, 50, dlg,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(sharing, nullptr);
    (void)SendMessageW(sharing, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(shared));
    g_seen.notices.clear();
    ASSERT_TRUE(DestroyWindow(dlg));
    // The lists told the dialog, still there while its children go, that their items went.
    EXPECT_EQ(g_seen.of(LVN_DELETEALLITEMS).size(), 2u);
    EXPECT_EQ(ImageList_GetImageCount(owned), 0);
    EXPECT_FALSE(ImageList_Destroy(owned));  // the list took it with it
    EXPECT_TRUE(ImageList_Destroy(shared));
}

// --- Image lists ---

namespace {

// A 16 x 16 32-bit icon of one colour whose top-left pixel is transparent.
HICON solidIcon(BYTE r, BYTE g, BYTE b) {
    std::vector<BYTE> andBits(2 * 16, 0), xorBits(16 * 16 * 4);
    andBits[0] = 0x80;
    for (size_t i = 0; i < 16 * 16; ++i) {
        xorBits[i * 4] = b;
        xorBits[i * 4 + 1] = g;
        xorBits[i * 4 + 2] = r;
        xorBits[i * 4 + 3] = 0xFF;
    }
    return CreateIcon(nullptr, 16, 16, 1, 32, andBits.data(), xorBits.data());
}

// A screen bitmap of width x 16 whose pixel (x, y) is colour(x, y).
template <class Colour>
HBITMAP screenBitmap(int width, Colour colour) {
    const size_t stride = ((size_t(width) * 24 + 31) / 32) * 4;
    std::vector<BYTE> bits(stride * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            BYTE* p = &bits[size_t(15 - y) * stride + size_t(x) * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = 16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    EXPECT_TRUE(DeleteDC(screen));
    return bm;
}

}  // namespace

TEST(ImageLists, AddReplaceRemoveAndCount) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 5);
    ASSERT_NE(list, nullptr);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    HICON red = solidIcon(255, 0, 0), blue = solidIcon(0, 0, 255);
    EXPECT_EQ(ImageList_AddIcon(list, red), 0);
    EXPECT_EQ(ImageList_AddIcon(list, blue), 1);
    // A bitmap of two images' width becomes two images, its magenta clear.
    HBITMAP strip = screenBitmap(32, [](int x, int) { return x == 0 ? RGB(255, 0, 255) : RGB(0, 128, 0); });
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 3, red), 3);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 4, red), -1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, nullptr), -1);
    EXPECT_TRUE(ImageList_Remove(list, 1));
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_FALSE(ImageList_Remove(list, 3));
    EXPECT_TRUE(ImageList_RemoveAll(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    // A bitmap narrower than one image gives none.
    HBITMAP narrow = screenBitmap(8, [](int, int) { return RGB(1, 2, 3); });
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_AddIcon(list, red), -1);
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 1, 1), nullptr);
    for (HGDIOBJ o : {HGDIOBJ(strip), HGDIOBJ(narrow)}) EXPECT_TRUE(DeleteObject(o));
    EXPECT_TRUE(DestroyIcon(red));
    EXPECT_TRUE(DestroyIcon(blue));
}

TEST(ImageLists, OneDragAtATimeWithItsOwnCopy) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HICON red = solidIcon(255, 0, 0);
    ASSERT_EQ(ImageList_AddIcon(list, red), 0);
    EXPECT_FALSE(ImageList_BeginDrag(list, 1, 0, 0));
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 0, -4));
    EXPECT_FALSE(ImageList_BeginDrag(list, 0, 0, -4));
    EXPECT_TRUE(ImageList_Destroy(list));  // the drag keeps its own image
    EXPECT_FALSE(ImageList_DragShowNolock(FALSE));  // not entered yet
    EXPECT_TRUE(ImageList_DragEnter(nullptr, 10, 10));
    EXPECT_TRUE(ImageList_DragMove(20, 30));
    EXPECT_TRUE(ImageList_DragShowNolock(FALSE));
    EXPECT_TRUE(ImageList_DragLeave(nullptr));
    ImageList_EndDrag();
    EXPECT_FALSE(ImageList_DragMove(1, 1));
    EXPECT_TRUE(DestroyIcon(red));
}

TEST_F(ListView, DragImageOfAnItemIsAListOfOne) {
    POINT at{-1, -1};
    HIMAGELIST image = reinterpret_cast<HIMAGELIST>(send(kList, LVM_CREATEDRAGIMAGE, 2, reinterpret_cast<LPARAM>(&at)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(image), 1);
    RECT row{};
    row.left = LVIR_SELECTBOUNDS;
    ASSERT_TRUE(send(kList, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(at.x, row.left);
    EXPECT_EQ(at.y, row.top);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(image, &cx, &cy));
    EXPECT_EQ(cx, row.right - row.left);
    EXPECT_EQ(cy, row.bottom - row.top);
    EXPECT_TRUE(ImageList_Destroy(image));
    EXPECT_EQ(send(kList, LVM_CREATEDRAGIMAGE, 9, reinterpret_cast<LPARAM>(&at)), 0);
}

// --- Drawing, into a printer DC whose driver records what the engine hands it ---

namespace {

constexpr const char16_t* kPrinter = u"List Recording Printer";
constexpr const char16_t* kDriver = u"List Recording Driver";

struct Blit {
    RECTL target;
    POINTL from;
    bool masked;
    ROP4 rop;
    COLORREF sourceColour;  // the source pixel at `from` plus (1, 1), when there is a source
};

class Drawn : public ListView, protected recording::Printer {
protected:
    void SetUp() override {
        ListView::SetUp();
        setUpPrinter(kPrinter, kDriver, plat::ui::installedFontFile(u"DejaVu Sans", 400, false));
        if (HasFatalFailure()) return;
        rec->onText = [this](SURFOBJ*, STROBJ* s, FONTOBJ*, CLIPOBJ*, RECTL*, BRUSHOBJ*, BRUSHOBJ*) {
            if (s && s->pwszOrg) texts.emplace_back(s->pwszOrg, s->cGlyphs);
        };
        rec->onBitBlt = [this](SURFOBJ*, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ*, XLATEOBJ*, RECTL* target, POINTL* from,
                               BRUSHOBJ*, ROP4 rop) {
            Blit b{target ? *target : RECTL{}, from ? *from : POINTL{}, mask != nullptr, rop, CLR_NONE};
            if (src && from && src->iBitmapFormat == BMF_24BPP) {
                const BYTE* p = static_cast<const BYTE*>(src->pvScan0) + (from->y + 1) * src->lDelta + (from->x + 1) * 3;
                b.sourceColour = RGB(p[2], p[1], p[0]);
            }
            blits.push_back(b);
            return TRUE;
        };
        startPage(kPrinter, u"lists");
    }
    void TearDown() override {
        tearDownPrinter();
        ListView::TearDown();
    }
    void draw(HWND h) {
        texts.clear();
        blits.clear();
        g_seen.drawStages.clear();
        (void)SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);  // draws; no answer
    }
    std::vector<std::u16string> texts;
    std::vector<Blit> blits;
};

}  // namespace

TEST_F(Drawn, RowsTitlesAndImagesAreDrawnWithTheDialogsCustomDraw) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HICON red = solidIcon(255, 0, 0);
    ASSERT_EQ(ImageList_AddIcon(images, red), 0);
    HIMAGELIST arrows = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HICON blue = solidIcon(0, 0, 255);
    ASSERT_EQ(ImageList_AddIcon(arrows, red), 0);
    ASSERT_EQ(ImageList_AddIcon(arrows, blue), 1);
    (void)send(kList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    (void)SendMessageW(header(), HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(arrows));
    HDITEMW hd{};
    hd.mask = HDI_FORMAT | HDI_IMAGE;
    hd.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
    hd.iImage = 1;
    ASSERT_TRUE(SendMessageW(header(), HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&hd)));

    draw(item(kList));
    for (const char16_t* t : {u"Alpha", u"Echo", u"03", u"third", u"Name", u"Number", u"Note"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << std::string(t, t + std::char_traits<char16_t>::length(t));
    // The dialog was asked before the paint and before each row, and the row it gave a colour
    // was filled with it; each row shows its red icon through the mask, the header its blue arrow.
    ASSERT_GE(g_seen.drawStages.size(), 6u);
    EXPECT_EQ(g_seen.drawStages[0].first, DWORD(CDDS_PREPAINT));
    EXPECT_EQ(g_seen.drawStages[1], std::make_pair(DWORD(CDDS_ITEMPREPAINT), 0));
    EXPECT_EQ(g_seen.drawStages[5], std::make_pair(DWORD(CDDS_ITEMPREPAINT), 4));
    int redIcons = 0, blueIcons = 0;
    for (const Blit& b : blits) {
        if (!b.masked) continue;
        EXPECT_EQ(b.rop, ROP4(0xCCAA));  // where the mask is 1 the background stays, elsewhere the image
        EXPECT_EQ(b.target.right - b.target.left, 16);
        redIcons += b.sourceColour == RGB(255, 0, 0);
        blueIcons += b.sourceColour == RGB(0, 0, 255);
    }
    EXPECT_EQ(redIcons, 5);
    EXPECT_EQ(blueIcons, 1);
    RECT row1{};
    row1.left = LVIR_BOUNDS;
    ASSERT_TRUE(send(kList, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1)));
    bool rowFilled = false;
    for (const Blit& b : blits)
        rowFilled |= !b.masked && b.target.top == row1.top && b.target.bottom == row1.bottom && b.target.left == row1.left;
    EXPECT_TRUE(rowFilled);

    // Drawn alone, an image goes from its place in the list's strip; out of range nothing draws.
    blits.clear();
    EXPECT_TRUE(ImageList_Draw(arrows, 1, dc, 40, 50, ILD_NORMAL));
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].target.left, 40);
    EXPECT_EQ(blits[0].target.top, 50);
    EXPECT_EQ(blits[0].from.x, 16);
    EXPECT_EQ(blits[0].sourceColour, RGB(0, 0, 255));
    EXPECT_FALSE(ImageList_Draw(arrows, 2, dc, 0, 0, ILD_NORMAL));
    // With a background colour the clear pixels take it: a fill, then the image through its mask.
    EXPECT_EQ(ImageList_SetBkColor(arrows, RGB(0, 255, 0)), CLR_NONE);
    blits.clear();
    EXPECT_TRUE(ImageList_Draw(arrows, 0, dc, 0, 0, ILD_NORMAL));
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_FALSE(blits[0].masked);
    EXPECT_TRUE(blits[1].masked);
    blits.clear();
    EXPECT_TRUE(ImageList_Draw(arrows, 0, dc, 0, 0, ILD_TRANSPARENT));  // no fill
    EXPECT_EQ(blits.size(), 1u);
    // An unmasked list copies its image whole.
    HIMAGELIST plain = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
    ASSERT_EQ(ImageList_AddIcon(plain, blue), 0);
    blits.clear();
    EXPECT_TRUE(ImageList_Draw(plain, 0, dc, 0, 0, ILD_TRANSPARENT));
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_FALSE(blits[0].masked);
    EXPECT_EQ(blits[0].rop, ROP4(0xCCCC));
    EXPECT_TRUE(ImageList_Destroy(plain));

    EXPECT_TRUE(ImageList_Destroy(arrows));  // the header does not own its list
    EXPECT_TRUE(DestroyIcon(red));
    EXPECT_TRUE(DestroyIcon(blue));
}
