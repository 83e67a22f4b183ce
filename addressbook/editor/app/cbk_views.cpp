// The three panes of the address book program: the category tree, the entry list and the
// detail pane under it.
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "adr_dlg_member.h"
#include "adr_list_drop.h"
#include "adr_list_order.h"
#include "contactbook_app.h"
#include "contactbook_edit_resource.h"
#include "dlg_ctrls.h"
#include "wtext.h"

namespace {

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);
    return s;
}

CString label(UINT id) { return text(id) + WTEXT(" : "); }

// The family masks a tree node lists.
constexpr DWORD kMaskAll = 0xFFFF0000, kMaskDevice = 0x00FF0000, kMaskFax = 0x00010000, kMaskEmail = 0x00020000,
                kMaskServer = 0x00040000, kMaskPcFax = 0x01000000;

constexpr DWORD key(WORD category, WORD id) { return (DWORD(category) << 16) | id; }

CString updatedText(int64_t seconds) {
    if (!seconds) return {};
    const uint64_t ticks = (uint64_t(seconds) + 11644473600ULL) * 10000000ULL;
    FILETIME utc{DWORD(ticks), DWORD(ticks >> 32)}, local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return {};
    CString out;
    out.Format(WTEXT("%04d/%02d/%02d %02d:%02d"), st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    return out;
}

// Case of a-z ignored, every other character as it is.
bool startsNoCase(const CString& cell, const CString& start) {
    if (cell.GetLength() < start.GetLength()) return false;
    for (int i = 0; i < start.GetLength(); ++i) {
        WCHAR a = cell[i], b = start[i];
        if (a >= 'A' && a <= 'Z') a = WCHAR(a + 32);
        if (b >= 'A' && b <= 'Z') b = WCHAR(b + 32);
        if (a != b) return false;
    }
    return true;
}

struct DetailItem {
    WORD id = 0;
    CString name, suffix;
};

// Sorted by name with the user's locale, width ignored; equal names keep their order.
void appendDetailList(CStringArray& lines, UINT heading, bool numbered, std::vector<DetailItem> list) {
    for (size_t i = 1; i < list.size(); ++i) {
        DetailItem moving = list[i];
        size_t j = i;
        while (j > 0 && CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH, list[j - 1].name, -1, moving.name, -1) ==
                            CSTR_GREATER_THAN) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = moving;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        (void)lines.Add(i == 0 ? text(heading) : CString());
        CString value;
        if (numbered) value.Format(WTEXT("%03d. %s"), int(list[i].id), (list[i].name + list[i].suffix).GetString());
        else value = list[i].name + list[i].suffix;
        (void)lines.Add(value);
    }
}

template <class Group, class Entry, class GroupMap, class EntryMap>
std::vector<DetailItem> groupsHolding(const GroupMap& groups, const EntryMap& entries, WORD maxGroup, const Entry* entry) {
    std::vector<DetailItem> out;
    for (WORD g = 1; g <= maxGroup; ++g) {
        const Group* group = groups.Find(g);
        if (!group) continue;
        POSITION pos = group->m_mapMembers.GetStartPosition();
        while (pos) {
            WORD member = 0;
            int unused = 0;
            group->m_mapMembers.GetNextAssoc(pos, member, unused);
            const Entry* found = entries.Find(member);
            if (!found) break;
            if (found->GetId() == entry->GetId() && found->GetName() == entry->GetName()) {
                out.push_back({g, group->GetName(), CString()});
                break;
            }
        }
    }
    return out;
}

template <class EntryMap, class Suffix>
std::vector<DetailItem> membersOf(const CAdrGroup* group, const EntryMap& entries, Suffix suffix) {
    std::vector<DetailItem> out;
    POSITION pos = group->m_mapMembers.GetStartPosition();
    while (pos) {
        WORD member = 0;
        int unused = 0;
        group->m_mapMembers.GetNextAssoc(pos, member, unused);
        const auto* found = entries.Find(member);
        if (!found) break;
        out.push_back({member, found->GetName(), WTEXT(" (") + suffix(found) + WTEXT(")")});
    }
    return out;
}

}  // namespace

CMainFrame* CbkFrame() {
    CWnd* main = AfxGetMainWnd();
    return main ? dynamic_cast<CMainFrame*>(main) : nullptr;
}

// --- The tree ---
IMPLEMENT_DYNCREATE(CCbkTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CCbkTreeView, CTreeView)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDINGW, OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChanged)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
ON_WM_CONTEXTMENU()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CContactbookDoc* CCbkTreeView::Doc() const { return dynamic_cast<CContactbookDoc*>(GetDocument()); }

void CCbkTreeView::OnInitialUpdate() {
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    (void)ModifyStyle(TVS_HASBUTTONS | TVS_LINESATROOT, TVS_HASLINES | TVS_SHOWSELALWAYS);
    (void)tree.DeleteAllItems();
    static constexpr int kParent[6] = {-1, 0, 1, 1, 1, 0};
    for (int i = 0; i < 6; ++i) {
        m_strNode[i] = text(UINT(IDS_NODE_BOOKS + i));
        m_hNode[i] = tree.InsertItem(m_strNode[i], kParent[i] < 0 ? TVI_ROOT : m_hNode[kParent[i]]);
    }
    // The nodes' pictures: the six books and categories, then the printer book's four while it
    // is off. A picture that cannot be loaded keeps its slot, so the indexes stay.
    static constexpr UINT kIcons[] = {IDR_CONTACTBOOK,     IDI_CBK_PRINTER, IDI_ED_FAX,        IDI_ED_EMAIL,     IDI_CBK_SERVER,
                                      IDI_ED_PCFAX,        IDI_CBK_PRINTER_OFF, IDI_CBK_FAX_OFF, IDI_CBK_EMAIL_OFF, IDI_CBK_SERVER_OFF};
    if (!m_images.GetSafeHandle() && m_images.Create(32, 32, ILC_COLOR32 | ILC_MASK, 6, 6)) {
        const HICON standIn = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // the system's application icon, shared
        for (UINT id : kIcons) {
            const HICON icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, 32, 32, 0));
            (void)m_images.Add(icon ? icon : standIn);
            if (icon) (void)DestroyIcon(icon);
        }
    }
    (void)tree.SetImageList(&m_images, TVSIL_NORMAL);
    UpdateNodeImages();
    (void)tree.Expand(m_hNode[0], TVE_EXPAND);
    (void)tree.Expand(m_hNode[1], TVE_EXPAND);
}

int CCbkTreeView::GetNodeKind(HTREEITEM node) const {
    if (node)
        for (int i = 0; i < 6; ++i)
            if (m_hNode[i] == node) return i + 1;
    return ADR_VIEW_SELECTED;
}

int CCbkTreeView::GetSelectedKind() const { return GetNodeKind(GetTreeCtrl().GetSelectedItem()); }

void CCbkTreeView::SelectKind(int kind) {
    if (kind >= 1 && kind <= 6) (void)GetTreeCtrl().SelectItem(m_hNode[kind - 1]);
}

void CCbkTreeView::UpdateNodeImages() {
    static constexpr int kRead[6] = {0, 1, 2, 3, 4, 5}, kOff[6] = {0, 6, 7, 8, 9, 5};
    const CContactbookDoc* doc = Doc();
    const int* images = !doc || doc->m_bDeviceRead ? kRead : kOff;
    CTreeCtrl& tree = GetTreeCtrl();
    for (int i = 0; i < 6; ++i)
        if (m_hNode[i]) (void)tree.SetItemImage(m_hNode[i], images[i], images[i]);
}

int CCbkTreeView::GetIdealWidth() const {
    CTreeCtrl& tree = GetTreeCtrl();
    CRect r;
    if (!m_hNode[0] || !tree.GetItemRect(m_hNode[0], &r, TRUE)) return 0;
    int width = r.right + 5;
    for (int i = 1; i < 6; ++i)
        if (m_hNode[i] && tree.GetItemRect(m_hNode[i], &r, TRUE)) width = std::max(width, int(r.right + 5));
    return width;
}

void CCbkTreeView::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
    // The whole tree stays open.
    const auto* n = reinterpret_cast<NMTREEVIEWW*>(pNMHDR);
    *pResult = (n->action & TVE_COLLAPSE) ? 1 : 0;
}

void CCbkTreeView::OnSelChanged(NMHDR*, LRESULT* pResult) {
    if (CMainFrame* frame = CbkFrame())
        if (frame->m_pList) frame->m_pList->FillList();
    *pResult = 0;
}

void CCbkTreeView::OnRightClick(NMHDR*, LRESULT* pResult) {
    POINT at{};
    (void)GetCursorPos(&at);
    (void)SendMessage(WM_CONTEXTMENU, WPARAM(m_hWnd), MAKELPARAM(at.x, at.y));
    *pResult = 1;
}

void CCbkTreeView::OnContextMenu(CWnd*, CPoint point) {
    CTreeCtrl& tree = GetTreeCtrl();
    POINT cursor{};
    (void)GetCursorPos(&cursor);
    POINT client = cursor;
    ScreenToClient(&client);
    UINT flags = 0;
    HTREEITEM hit = tree.HitTest(CPoint(client), &flags);
    // At a node's text: its right end, half a node's height above its bottom.
    auto atText = [&](HTREEITEM node) {
        CRect r;
        if (!tree.GetItemRect(node, &r, TRUE)) return false;
        point = CPoint(r.right, r.bottom - r.Height() / 2);
        ClientToScreen(&point);
        return true;
    };
    HTREEITEM node = nullptr;
    if (!hit) {
        node = m_hContext;
        if (!node || !atText(node)) return;
    } else if (point.x == -1 && point.y == -1) {
        node = tree.GetSelectedItem();
        if (!node || !atText(node)) return;
    } else {
        node = hit;
        point = CPoint(cursor);
    }
    m_hContext = node;
    CContactbookDoc* doc = Doc();
    if (!AfxGetMainWnd() || !doc) return;
    (void)tree.SelectItem(node);
    const int kind = GetNodeKind(node);
    HMENU menu = nullptr;
    HMENU built = CMainFrame::BuildNewMenu(kind, doc->m_bDeviceRead, FALSE);
    if (!built) return;
    if (kind == ADR_VIEW_SERVER) {
        menu = built;
    } else {
        // The node's menu around the built "New" popup.
        menu = LoadMenuW(AfxGetResourceHandle(),
                         MAKEINTRESOURCEW(kind == ADR_VIEW_EMAIL ? IDR_MENU_CTX_TREE_EMAIL : IDR_MENU_CTX_TREE));
        HMENU frame = menu ? GetSubMenu(menu, 0) : nullptr;
        if (!frame || !CMainFrame::CopyMenuItems(frame, built, ID_CBK_NEW_PLACEHOLDER)) {
            if (menu) (void)DestroyMenu(menu);
            (void)DestroyMenu(built);
            return;
        }
        (void)DestroyMenu(built);
        (void)DeleteMenu(frame, ID_CBK_NEW_PLACEHOLDER, MF_BYCOMMAND);
        if (kind == ADR_VIEW_BOOKS && !doc->m_bDeviceRead) {
            (void)DeleteMenu(frame, ID_EDIT_PASTE, MF_BYCOMMAND);
            (void)DeleteMenu(frame, 1, MF_BYPOSITION);  // the separator before it
        }
    }
    HMENU items = GetSubMenu(menu, 0);
    if (!AdrCanPasteKind(&doc->m_clipboard.objects, doc->m_bDeviceChecked, kind))
        (void)EnableMenuItem(items, ID_EDIT_PASTE, MF_BYCOMMAND | MF_GRAYED);
    (void)TrackPopupMenu(items, TPM_LEFTALIGN, point.x, point.y, 0, m_hWnd, nullptr);
    (void)DestroyMenu(menu);
}

void CCbkTreeView::OnLButtonDblClk(UINT nFlags, CPoint point) {
    CContactbookDoc* doc = Doc();
    if (!doc) return;
    UINT flags = 0;
    const int kind = GetNodeKind(GetTreeCtrl().HitTest(point, &flags));
    const bool shift = (nFlags & MK_SHIFT) != 0;
    UINT command = 0;
    if (kind == ADR_VIEW_FAX && doc->m_bDeviceRead) command = shift ? ID_CBK_NEW_FAX_GROUP : ID_CBK_NEW_FAX_ENTRY;
    else if (kind == ADR_VIEW_EMAIL && doc->m_bDeviceRead) command = shift ? ID_CBK_NEW_EMAIL_GROUP : ID_CBK_NEW_EMAIL_ENTRY;
    else if (kind == ADR_VIEW_SERVER && doc->m_bDeviceRead) command = ID_CBK_NEW_SERVER;
    else if (kind == ADR_VIEW_PCFAX) command = shift ? ID_CBK_NEW_PCFAX_GROUP : ID_CBK_NEW_PCFAX_ENTRY;
    if (command) (void)SendMessage(WM_COMMAND, command, 0);
    Default();
}

// --- The entry list ---
IMPLEMENT_DYNCREATE(CCbkListView, CListView)

BEGIN_MESSAGE_MAP(CCbkListView, CListView)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChangedNotify)
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_TIMER()
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_SEARCH_NEXT, OnSearchNext)
ON_MESSAGE(WM_SEARCH_CLOSED, OnSearchClosed)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY(HDN_ENDDRAG, 0, OnHeaderChanged)
ON_NOTIFY(HDN_ENDTRACKW, 0, OnHeaderChanged)
ON_NOTIFY(HDN_ENDTRACKA, 0, OnHeaderChanged)
ON_NOTIFY(HDN_DIVIDERDBLCLICKW, 0, OnDividerDblClick)
ON_NOTIFY(HDN_DIVIDERDBLCLICKA, 0, OnDividerDblClick)
ON_WM_SIZE()
END_MESSAGE_MAP()

CContactbookDoc* CCbkListView::Doc() const { return dynamic_cast<CContactbookDoc*>(GetDocument()); }

int CCbkListView::NodeKind() const {
    CMainFrame* frame = CbkFrame();
    return frame && frame->m_pTree ? frame->m_pTree->GetSelectedKind() : ADR_VIEW_SELECTED;
}

void CCbkListView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    (void)ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS);
    CListCtrl& list = GetListCtrl();
    (void)list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                           LVS_EX_SUBITEMIMAGES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    m_strDeviceMessage = text(IDS_DEVICE_MESSAGE);
    CRect r;
    GetClientRect(&r);
    r.left += 4;
    r.top += GetSystemMetrics(SM_CYSMCAPTION) + 10;
    if (m_wndDeviceMessage.Create(WTEXT(""), WS_CHILD, r, this, 0xFFFF)) {
        m_wndDeviceMessage.SendMessage(WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FONT)), 0);
        m_wndDeviceMessage.SetWindowText(m_strDeviceMessage);
    }
    m_nSortColumn = 0;
    (void)RebuildColumns();
}

BOOL CCbkListView::RebuildColumns() {
    CContactbookDoc* doc = Doc();
    if (!doc) return FALSE;
    CListCtrl& list = GetListCtrl();
    m_bSorted = FALSE;  // the new header has no arrow
    while (list.DeleteColumn(0)) {
    }
    for (INT_PTR i = 0; i < doc->m_arColumnOrder.GetSize(); ++i) {
        const WORD id = doc->m_arColumnOrder[i];
        const _COLUMNDATA& c = doc->m_arColumnData[id];
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = LVCFMT_LEFT | (id <= 1 ? LVCFMT_IMAGE : 0);
        column.cx = c.nWidth;
        column.pszText = const_cast<LPWSTR>(c.strTitle.GetString());
        (void)list.SendMessage(LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
        HWND header = HWND(list.SendMessage(LVM_GETHEADER, 0, 0));
        HDITEMW item{};
        item.mask = HDI_LPARAM;
        item.lParam = id;
        (void)::SendMessageW(header, HDM_SETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    FillList();
    return TRUE;
}

int CCbkListView::FindColumnIndex(int id) const {
    HWND header = HWND(GetListCtrl().SendMessage(LVM_GETHEADER, 0, 0));
    const int count = header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i)
        if (GetColumnId(i) == id) return i;
    return -1;
}

int CCbkListView::GetColumnId(int index) const {
    HWND header = HWND(GetListCtrl().SendMessage(LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_LPARAM;
    if (!header || !::SendMessageW(header, HDM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item))) return -1;
    return int(item.lParam);
}

void CCbkListView::SetCell(int row, int column, const CString& value) {
    const int index = FindColumnIndex(column);
    if (index < 0 || value.IsEmpty()) return;
    (void)GetListCtrl().SetItemText(row, index, value.Left(255));
}

void CCbkListView::WriteRow(const CAdrData* data, DWORD rowKey, BOOL update) {
    CListCtrl& list = GetListCtrl();
    const WORD id = WORD(rowKey & 0xFFFF);
    const WORD category = WORD(rowKey >> 16);
    const bool group = rowKey > 0x00FFFFFF;
    int image = 0;
    UINT family = IDS_NODE_FAX;
    switch (category) {
    case ADR_AIOEMAIL_MEMBER: case ADR_AIOEMAIL_GROUP: image = 1, family = IDS_NODE_EMAIL; break;
    case ADR_AIOSERVER_MEMBER: image = 2, family = IDS_NODE_SERVER; break;
    case ADR_PCFAX_MEMBER: case ADR_PCFAX_GROUP: image = 3, family = IDS_NODE_PCFAX; break;
    default: break;
    }
    // The object first: a row whose object is gone is not written.
    struct Cells {
        CString id, name, info, updated;
        std::vector<std::pair<int, CString>> more;
    } cells;
    if (category == ADR_AIOFAX_MEMBER) {
        const auto* o = data->m_mapAioFax.Find(id);
        if (!o) return;
        cells = {o->GetIdText(), o->GetName(), o->GetNumber(), {}, {{6, o->GetNumber()}}};
    } else if (category == ADR_AIOEMAIL_MEMBER) {
        const auto* o = data->m_mapAioEmail.Find(id);
        if (!o) return;
        cells = {o->GetIdText(), o->GetName(), o->GetAddress(), {}, {{7, o->GetAddress()}}};
    } else if (category == ADR_AIOSERVER_MEMBER) {
        const auto* o = data->m_mapAioServer.Find(id);
        if (!o) return;
        cells = {o->GetIdText(), o->GetName(), o->GetServer(), {},
                 {{8, text(o->GetServerType() == ADR_SERVER_SMB ? IDS_SERVER_TYPE_SMB : IDS_SERVER_TYPE_FTP)},
                  {9, o->GetServer()}, {10, o->GetShareName()}, {11, o->GetPath()}, {12, o->GetLoginName()},
                  {13, o->GetPortText()}}};
    } else if (category == ADR_PCFAX_MEMBER) {
        const auto* o = data->m_mapPcFax.Find(id);
        if (!o) return;
        CString note = o->GetNote();
        note.Replace(WTEXT("\r\n"), WTEXT(" "));
        cells = {{}, o->GetName(), o->GetNumber(), updatedText(o->GetUpdated()),
                 {{6, o->GetNumber()}, {14, o->GetCompany()}, {15, note}}};
    } else {
        const CAdrGroup* g = category == ADR_AIOFAX_GROUP     ? static_cast<const CAdrGroup*>(data->m_mapAioFaxGroup.Find(id))
                             : category == ADR_AIOEMAIL_GROUP ? static_cast<const CAdrGroup*>(data->m_mapAioEmailGroup.Find(id))
                             : category == ADR_PCFAX_GROUP    ? static_cast<const CAdrGroup*>(data->m_mapPcFaxGroup.Find(id))
                                                              : nullptr;
        if (!g) return;
        cells = {category == ADR_PCFAX_GROUP ? CString() : g->GetIdText(), g->GetName(), g->GetMemberCountText(), {}, {}};
        if (category == ADR_PCFAX_GROUP) {
            const auto* pg = data->m_mapPcFaxGroup.Find(id);
            cells.updated = updatedText(pg->m_tUpdated);
        }
    }
    int row = update ? FindRowByKey(rowKey) : -1;
    if (row < 0) {
        const int typeColumn = FindColumnIndex(0);
        if (typeColumn < 0) return;
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = update ? list.GetItemCount() : 0;
        const CString type = text(IDS_TYPE_INDENT) + text(family);
        item.pszText = const_cast<LPWSTR>(type.GetString());
        item.iImage = image;
        item.lParam = LPARAM(rowKey);
        row = list.InsertItem(&item);
        if (row < 0) return;
        if (typeColumn != 0) {
            (void)list.SetItemText(row, 0, WTEXT(""));
            (void)list.SetItemText(row, typeColumn, type);
        }
        if (group) SetCell(row, 1, text(IDS_TYPE_INDENT) + text(IDS_GROUP));
    }
    SetCell(row, 2, cells.id);
    SetCell(row, 3, cells.name);
    SetCell(row, 4, cells.info);
    SetCell(row, 5, cells.updated);
    for (const auto& [column, value] : cells.more) SetCell(row, column, value);
}

void CCbkListView::AddRows(const CAdrData* data, DWORD mask) {
    // Rows go in at the end of the list in id order, family by family.
    auto append = [&](WORD category, WORD max) {
        for (WORD id = 1; id <= max; ++id)
            if (data->Has(category, id)) WriteRow(data, key(category, id), TRUE);
    };
    const bool all = mask == kMaskAll;
    if (all || mask == kMaskDevice || mask == kMaskFax) append(ADR_AIOFAX_MEMBER, 200), append(ADR_AIOFAX_GROUP, 6);
    if (all || mask == kMaskDevice || mask == kMaskEmail)
        append(ADR_AIOEMAIL_MEMBER, 100), append(ADR_AIOEMAIL_GROUP, 10);
    if (all || mask == kMaskDevice || mask == kMaskServer) append(ADR_AIOSERVER_MEMBER, 32);
    if (all || mask == kMaskPcFax) append(ADR_PCFAX_MEMBER, 500), append(ADR_PCFAX_GROUP, 500);
}

void CCbkListView::RetitleColumns(int kind) {
    UINT id2 = IDS_FIELD_ID, id4 = IDS_COLUMN_TITLE_INFO;
    if (kind == ADR_VIEW_FAX) id2 = IDS_FIELD_SPEED_DIAL_SHORT, id4 = IDS_FIELD_PHONE;
    else if (kind == ADR_VIEW_EMAIL) id2 = IDS_FIELD_ADDRESS_ID, id4 = IDS_FIELD_EMAIL;
    else if (kind == ADR_VIEW_SERVER) id2 = IDS_FIELD_ADDRESS_ID, id4 = IDS_FIELD_SERVER;
    else if (kind == ADR_VIEW_PCFAX) id4 = IDS_FIELD_PHONE;
    for (auto [column, title] : {std::pair<int, UINT>{2, id2}, {4, id4}}) {
        const int index = FindColumnIndex(column);
        if (index < 0) continue;
        const CString t = text(title);
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT;
        c.pszText = const_cast<LPWSTR>(t.GetString());
        (void)GetListCtrl().SendMessage(LVM_SETCOLUMNW, WPARAM(index), reinterpret_cast<LPARAM>(&c));
    }
}

void CCbkListView::FillList() {
    CContactbookDoc* doc = Doc();
    CMainFrame* frame = CbkFrame();
    if (!doc || !frame) return;
    CListCtrl& list = GetListCtrl();
    SetRedraw(FALSE);
    const int kind = NodeKind();
    const DWORD mask = kind == ADR_VIEW_DEVICE ? kMaskDevice
                       : kind == ADR_VIEW_FAX   ? kMaskFax
                       : kind == ADR_VIEW_EMAIL ? kMaskEmail
                       : kind == ADR_VIEW_SERVER ? kMaskServer
                       : kind == ADR_VIEW_PCFAX ? kMaskPcFax
                                                : kMaskAll;
    doc->StoreColumnLayout(list);
    const bool printerNode = mask == kMaskDevice || mask == kMaskFax || mask == kMaskEmail || mask == kMaskServer;
    ShowDeviceMessage(printerNode && !doc->m_bDeviceChecked);
    CAdrData data;
    if (doc->m_history.GetCurrent() && doc->m_history.CopyCurrentInto(&data)) {
        (void)list.DeleteAllItems();
        AddRows(&data, mask);
        RetitleColumns(kind);
        // Refilled rows keep the order of the last header click.
        ApplySort(data);
    }
    const CString search = frame->GetSearchText();
    if (!search.IsEmpty()) {
        HWND header = HWND(list.SendMessage(LVM_GETHEADER, 0, 0));
        const int columns = header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
        for (int row = list.GetItemCount() - 1; row >= 0; --row) {
            bool keep = false;
            for (int c = 0; c < columns && !keep; ++c) {
                CString cell = list.GetItemText(row, c);
                cell.TrimLeft();
                keep = startsNoCase(cell, search);
            }
            if (!keep) (void)list.DeleteItem(row);
        }
    }
    SetRedraw(TRUE);
    Invalidate();
    UpdateStatusText();
    OnItemChanged();
}

namespace {

// Each id of a family's range: present only in the newer state, changed, or gone.
template <class Map, class Row, class Gone>
void diffFamily(const Map& older, const Map& newer, WORD max, Row row, Gone gone) {
    for (WORD id = 1; id <= max; ++id) {
        const auto* before = older.Find(id);
        const auto* after = newer.Find(id);
        if (after && !before) row(id, FALSE);
        else if (after && before && !after->IsEqual(before)) row(id, TRUE);
        else if (before && !after) gone(id);
    }
}

}  // namespace

void CCbkListView::RefreshRows(const CAdrData* older, const CAdrData* newer) {
    if (!Doc() || !CbkFrame() || !older || !newer) return;
    SetRedraw(FALSE);
    auto family = [&](const auto& olderMap, const auto& newerMap, WORD category, WORD max) {
        diffFamily(
            olderMap, newerMap, max, [&](WORD id, BOOL) { WriteRow(newer, key(category, id), TRUE); },
            [&](WORD id) { (void)DeleteRowByKey(key(category, id)); });
    };
    // Rows added here go to the end, unsorted and unfiltered, whatever the tree's node.
    if (!older->IsPcFaxBookEqual(newer)) {
        family(older->m_mapPcFax, newer->m_mapPcFax, ADR_PCFAX_MEMBER, 500);
        family(older->m_mapPcFaxGroup, newer->m_mapPcFaxGroup, ADR_PCFAX_GROUP, 500);
    }
    if (!older->IsAioFaxBookEqual(newer)) {
        family(older->m_mapAioFax, newer->m_mapAioFax, ADR_AIOFAX_MEMBER, 200);
        family(older->m_mapAioFaxGroup, newer->m_mapAioFaxGroup, ADR_AIOFAX_GROUP, 6);
    }
    if (!older->IsAioEmailBookEqual(newer)) {
        family(older->m_mapAioEmail, newer->m_mapAioEmail, ADR_AIOEMAIL_MEMBER, 100);
        family(older->m_mapAioEmailGroup, newer->m_mapAioEmailGroup, ADR_AIOEMAIL_GROUP, 10);
    }
    if (!older->IsAioServerBookEqual(newer)) family(older->m_mapAioServer, newer->m_mapAioServer, ADR_AIOSERVER_MEMBER, 32);
    SetRedraw(TRUE);
    Invalidate();
    UpdateStatusText();
    OnItemChanged();
}

int CCbkListView::FindRowByKey(DWORD rowKey) const {
    CListCtrl& list = GetListCtrl();
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (DWORD(list.GetItemData(i)) == rowKey) return i;
    return -1;
}

BOOL CCbkListView::DeleteRowByKey(DWORD rowKey) {
    const int row = FindRowByKey(rowKey);
    return row >= 0 && GetListCtrl().DeleteItem(row);
}

void CCbkListView::UpdateStatusText() {
    CMainFrame* frame = CbkFrame();
    CContactbookDoc* doc = Doc();
    if (!frame || !doc || !frame->m_wndStatusBar.GetSafeHwnd()) return;
    CListCtrl& list = GetListCtrl();
    int entries = 0, groups = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const DWORD k = DWORD(list.GetItemData(i));
        if (k & 0x00FF0000) ++entries;
        else if (k > 0x00FFFFFF) ++groups;
    }
    CString line, part;
    line.Format(text(IDS_STATUS_ENTRIES), entries);
    const int kind = NodeKind();
    if (kind != ADR_VIEW_SERVER) {
        part.Format(text(IDS_STATUS_GROUPS), groups);
        line += part;
    }
    if (kind == ADR_VIEW_PCFAX) {
        const CString path = doc->GetPcFaxPath();
        part.Format(text(IDS_STATUS_FILE), path.IsEmpty() ? text(IDS_STATUS_NEW).GetString() : path.GetString());
        line += part;
    }
    (void)frame->m_wndStatusBar.SendMessage(SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(line.GetString()));
}

void CCbkListView::ShowDeviceMessage(BOOL show) {
    m_bDeviceMessageShown = show;
    if (!m_wndDeviceMessage.GetSafeHwnd()) return;
    if (show) {
        CRect r;
        GetClientRect(&r);
        r.left += 4;
        r.top += GetSystemMetrics(SM_CYSMCAPTION) + 10;
        m_wndDeviceMessage.MoveWindow(&r);
        (void)m_wndDeviceMessage.ShowWindow(SW_SHOW);
        (void)EnableWindow(FALSE);
    } else {
        (void)m_wndDeviceMessage.ShowWindow(SW_HIDE);
        (void)EnableWindow(TRUE);
    }
}

void CCbkListView::OnSize(UINT nType, int cx, int cy) {
    CListView::OnSize(nType, cx, cy);
    ShowDeviceMessage(m_bDeviceMessageShown);
}

// Rows whose object changed since the book was last read or saved are painted light yellow.
void CCbkListView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
    CContactbookDoc* doc = Doc();
    const DWORD rowKey = DWORD(draw->nmcd.lItemlParam);
    int kind = -1;
    switch (rowKey >> 16) {
    case ADR_AIOFAX_MEMBER: kind = 0; break;
    case ADR_AIOEMAIL_MEMBER: kind = 1; break;
    case ADR_AIOSERVER_MEMBER: kind = 2; break;
    case ADR_PCFAX_MEMBER: kind = 3; break;
    case ADR_AIOFAX_GROUP: kind = 4; break;
    case ADR_AIOEMAIL_GROUP: kind = 5; break;
    case ADR_PCFAX_GROUP: kind = 6; break;
    default: break;
    }
    if (doc && kind >= 0 && doc->IsItemModified(rowKey, kind)) {
        draw->clrTextBk = RGB(255, 255, 153);
        *pResult = CDRF_NEWFONT;
    }
}

// A column moved or resized in the header: the document keeps the new layout.
void CCbkListView::OnHeaderChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    Invalidate();
    if (CContactbookDoc* doc = Doc()) {
        doc->StoreColumnLayout(GetListCtrl());
        // The width a track ends with is the header's only after this notification.
        const auto* n = reinterpret_cast<NMHEADERW*>(pNMHDR);
        if ((pNMHDR->code == HDN_ENDTRACKW || pNMHDR->code == HDN_ENDTRACKA) && n->pitem && (n->pitem->mask & HDI_WIDTH)) {
            const int id = GetColumnId(n->iItem);
            if (id >= 0 && id <= 15) doc->m_arColumnData[id].nWidth = n->pitem->cxy;
        }
    }
    *pResult = 0;
}

void CCbkListView::OnDividerDblClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* n = reinterpret_cast<NMHEADERW*>(pNMHDR);
    (void)GetListCtrl().SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(n->iItem), LVSCW_AUTOSIZE);
    if (CContactbookDoc* doc = Doc()) doc->StoreColumnLayout(GetListCtrl());
    *pResult = 0;
}

void CCbkListView::OnItemChangedNotify(NMHDR*, LRESULT* pResult) {
    OnItemChanged();
    *pResult = 0;
}

void CCbkListView::OnDblClk(NMHDR*, LRESULT* pResult) {
    (void)SendMessage(WM_COMMAND, ID_CBK_EDIT, 0);
    *pResult = 0;
}

void CCbkListView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    SortByColumn(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem);
    *pResult = 0;
}

void CCbkListView::OnFind() {
    if (m_pSearch) {
        (void)::SetFocus(m_pSearch->GetSafeHwnd());
        return;
    }
    auto* dialog = new CDlgSearch(this);
    // The box deletes itself when it cannot be made.
    if (dialog->Open()) m_pSearch = dialog;
}

LRESULT CCbkListView::OnSearchNext(WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const SearchRequest*>(lParam);
    if (!request) return 0;
    CListCtrl& list = GetListCtrl();
    HWND header = HWND(list.SendMessage(LVM_GETHEADER, 0, 0));
    const int columns = header ? int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    const int selected = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    const int found = AdrSearchRows(list.GetItemCount(), selected, *request, [&](int row) {
        std::vector<CString> texts;
        for (int c = 0; c < columns; ++c) texts.push_back(list.GetItemText(row, c));
        return texts;
    });
    if (found < 0) return 0;
    // The found row alone selected, focused and in view.
    for (int row = selected; row >= 0; row = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED)))
        (void)list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    (void)list.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    (void)list.EnsureVisible(found, FALSE);
    return 1;
}

int CCbkListView::SelectedKeys(CArray<DWORD, DWORD>& keys) const {
    keys.RemoveAll();
    CListCtrl& list = GetListCtrl();
    int last = -1;
    for (int row = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); row >= 0;
         row = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED))) {
        (void)keys.Add(DWORD(list.GetItemData(row)));
        last = row;
    }
    return last;
}

void CCbkListView::Reselect(const CArray<DWORD, DWORD>& keys) {
    CListCtrl& list = GetListCtrl();
    bool first = true;
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const int row = FindRowByKey(keys[i]);
        if (row < 0) continue;
        const UINT state = first ? LVIS_SELECTED | LVIS_FOCUSED : LVIS_SELECTED;
        (void)list.SetItemState(row, state, state);
        first = false;
    }
    OnItemChanged();
}

void CCbkListView::SelectAndCenterRow(int row) {
    CListCtrl& list = GetListCtrl();
    if (row < 0 || row >= list.GetItemCount()) return;
    for (int r = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); r >= 0;
         r = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(r), LVNI_SELECTED)))
        (void)list.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    (void)list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    CRect r;
    if (!list.GetItemRect(row, &r, LVIR_BOUNDS)) return;
    const int perPage = int(list.SendMessage(LVM_GETCOUNTPERPAGE, 0, 0));
    const int top = int(list.SendMessage(LVM_GETTOPINDEX, 0, 0));
    (void)list.SendMessage(LVM_SCROLL, 0, LPARAM((row - perPage / 2 - top) * r.Height()));
}

// Characters typed within two seconds of each other make one word that selects the first row
// whose sort column starts with it; the list's own handling follows.
void CCbkListView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_typeAhead.OnChar(m_hWnd, nChar) && !m_typeAhead.Text().IsEmpty() && m_nSortColumn >= 0) {
        CListCtrl& list = GetListCtrl();
        const int column = m_nSortColumn;
        SelectAndCenterRow(AdrTypeAheadFind(list.GetItemCount(), m_typeAhead.Text(),
                                            [&](int row) { return list.GetItemText(row, column); }));
    }
    CListView::OnChar(nChar, nRepCnt, nFlags);
}

void CCbkListView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_BACK) m_typeAhead.OnBackspace();
    CListView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CCbkListView::OnTimer(UINT_PTR nIDEvent) {
    if (m_typeAhead.OnTimer(m_hWnd, nIDEvent)) return;
    if (nIDEvent != kDragScrollTimer) {
        CListView::OnTimer(nIDEvent);
        return;
    }
    if (!m_bDragging) return;
    // Held over the top or the last visible row, the list moves one row on.
    CListCtrl& list = GetListCtrl();
    const int hit = list.HitTest(m_ptDrag);
    const int step = AdrDragScrollStep(hit, int(list.SendMessage(LVM_GETTOPINDEX, 0, 0)),
                                       int(list.SendMessage(LVM_GETCOUNTPERPAGE, 0, 0)), list.GetItemCount());
    CRect r;
    if (step == 0 || !list.GetItemRect(hit, &r, LVIR_BOUNDS)) return;
    ImageList_DragShowNolock(FALSE);
    (void)list.SendMessage(LVM_SCROLL, 0, LPARAM(step * r.Height()));
    UpdateWindow();
    ImageList_DragShowNolock(TRUE);
}

void CCbkListView::SetDropRow(int row) {
    CListCtrl& list = GetListCtrl();
    if (m_nDropRow >= 0 && m_nDropRow != row) (void)list.SetItemState(m_nDropRow, 0, LVIS_DROPHILITED);
    if (row >= 0) (void)list.SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    m_nDropRow = row;
}

void CCbkListView::SetDropNode(HTREEITEM node) {
    CMainFrame* frame = CbkFrame();
    if (frame && frame->m_pTree && (node || m_hDropNode))
        (void)frame->m_pTree->GetTreeCtrl().SendMessage(TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(node));
    m_hDropNode = node;
}

void CCbkListView::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    m_wDropNodeKind = 0;
    m_dwDropRowKey = 0;
    CArray<DWORD, DWORD> keys;
    (void)SelectedKeys(keys);
    if (keys.IsEmpty() || !AdrCanStartDrag(keys.GetData(), int(keys.GetSize()))) return;
    const auto* n = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    CListCtrl& list = GetListCtrl();
    POINT origin{};
    m_hDragImage = reinterpret_cast<HIMAGELIST>(list.SendMessage(LVM_CREATEDRAGIMAGE, WPARAM(n->iItem), reinterpret_cast<LPARAM>(&origin)));
    CPoint at = n->ptAction;
    ClientToScreen(&at);
    if (m_hDragImage && ImageList_BeginDrag(m_hDragImage, 0, 0, -4)) (void)ImageList_DragEnter(nullptr, at.x, at.y);
    m_bDragging = TRUE;
    m_hDropNode = nullptr;
    m_nDropRow = -1;
    (void)SetCapture();
    (void)SetTimer(kDragScrollTimer, 50, nullptr);
}

void CCbkListView::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bDragging) {
        CListView::OnMouseMove(nFlags, point);
        return;
    }
    m_ptDrag = point;
    m_wDropNodeKind = 0;
    m_dwDropRowKey = 0;
    CPoint screen = point;
    ClientToScreen(&screen);
    (void)ImageList_DragMove(screen.x, screen.y);
    (void)ImageList_DragShowNolock(FALSE);
    CArray<DWORD, DWORD> keys;
    (void)SelectedKeys(keys);
    CContactbookDoc* doc = Doc();
    CMainFrame* frame = CbkFrame();
    HWND under = ::WindowFromPoint(screen);
    CCbkTreeView* tree = frame ? frame->m_pTree : nullptr;
    BOOL accepted = FALSE;
    CListCtrl& list = GetListCtrl();
    if (under == m_hWnd) {
        SetDropNode(nullptr);
        const int hit = list.HitTest(point);
        const DWORD target = hit >= 0 ? DWORD(list.GetItemData(hit)) : 0;
        accepted = hit >= 0 && AdrCanDropOnRow(keys.GetData(), int(keys.GetSize()), target);
        SetDropRow(accepted ? hit : -1);
        if (accepted) m_dwDropRowKey = target;
    } else if (tree && under == tree->m_hWnd && doc) {
        SetDropRow(-1);
        CPoint inTree = screen;
        tree->ScreenToClient(&inTree);
        UINT flags = 0;
        HTREEITEM node = tree->GetTreeCtrl().HitTest(inTree, &flags);
        const int kind = node ? tree->GetNodeKind(node) : 0;
        accepted = node && AdrCanDropOnNode(keys.GetData(), int(keys.GetSize()), kind, doc->m_bDeviceRead);
        SetDropNode(accepted ? node : nullptr);
        if (accepted) m_wDropNodeKind = WORD(kind);
    } else {
        SetDropRow(-1);
        SetDropNode(nullptr);
    }
    (void)::SetCursor(LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(accepted ? IDC_ED_DRAG_OVER : IDC_ED_DRAG_OUT)));
    (void)ImageList_DragShowNolock(TRUE);
    CListView::OnMouseMove(nFlags, point);
}

int CCbkListView::EndDrag() {
    if (!m_bDragging) return 0;
    (void)ReleaseCapture();
    (void)KillTimer(kDragScrollTimer);
    m_bDragging = FALSE;
    m_ptDrag = CPoint(0, 0);
    (void)ImageList_DragLeave(nullptr);
    ImageList_EndDrag();
    if (m_hDragImage) (void)ImageList_Destroy(m_hDragImage);
    m_hDragImage = nullptr;
    if (m_dwDropRowKey) {
        SetDropRow(-1);
        return 1;
    }
    if (m_wDropNodeKind) {
        SetDropNode(nullptr);
        return 2;
    }
    SetDropRow(-1);
    SetDropNode(nullptr);
    return 0;
}

// A drop copies: entries dropped on a group row join it, rows dropped on a tree node are
// pasted into its book; the dragged rows stay where they were.
void CCbkListView::OnLButtonUp(UINT nFlags, CPoint point) {
    if (!m_bDragging) {
        CListView::OnLButtonUp(nFlags, point);
        return;
    }
    const DWORD rowKey = m_dwDropRowKey;
    const int nodeKind = m_wDropNodeKind;
    const int dropped = EndDrag();
    CContactbookDoc* doc = Doc();
    CArray<DWORD, DWORD> keys;
    (void)SelectedKeys(keys);
    if (doc && !keys.IsEmpty()) {
        if (dropped == 1) {
            doc->AddMembers(keys.GetData(), int(keys.GetSize()), rowKey);
        } else if (dropped == 2) {
            doc->PasteRows(keys.GetData(), int(keys.GetSize()), nodeKind);
            CMainFrame* frame = CbkFrame();
            if (frame && frame->m_pTree) {
                const int show = AdrNodeAfterDrop(keys.GetData(), int(keys.GetSize()), nodeKind,
                                                  frame->m_pTree->GetSelectedKind());
                if (show) frame->m_pTree->SelectKind(show);
            }
        }
    }
    CListView::OnLButtonUp(nFlags, point);
}

void CCbkListView::OnEditSelectAll() {
    CListCtrl& list = GetListCtrl();
    for (int row = 0; row < list.GetItemCount(); ++row) (void)list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CCbkListView::OnRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
    // Where the button went up, on the screen.
    CPoint at = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction;
    ClientToScreen(&at);
    (void)SendMessage(WM_CONTEXTMENU, WPARAM(m_hWnd), MAKELPARAM(at.x, at.y));
    *pResult = 1;
}

void CCbkListView::OnContextMenu(CWnd*, CPoint point) {
    CContactbookDoc* doc = Doc();
    if (!doc || !AfxGetMainWnd()) return;
    m_arGroupNames.RemoveAll();
    m_arMenuIds.RemoveAll();
    m_arGroupIds.RemoveAll();
    m_dwMenuCategory = 0;
    CListCtrl& list = GetListCtrl();
    CArray<DWORD, DWORD> keys;
    const int last = SelectedKeys(keys);
    const int kind = NodeKind();
    HMENU menu = nullptr;
    if (keys.IsEmpty()) {
        menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MENU_CTX_LIST_SPACE));
        HMENU items = menu ? GetSubMenu(menu, 0) : nullptr;
        HMENU built = CMainFrame::BuildNewMenu(kind, doc->m_bDeviceRead, TRUE);
        HMENU newItems = built ? GetSubMenu(built, 0) : nullptr;
        const BOOL ok = items && newItems && CMainFrame::CopyMenuItems(items, newItems, ID_CBK_NEW_PLACEHOLDER);
        if (built) (void)DestroyMenu(built);
        if (!ok) {
            if (menu) (void)DestroyMenu(menu);
            return;
        }
        (void)DeleteMenu(items, ID_CBK_NEW_PLACEHOLDER, MF_BYCOMMAND);
        if (list.GetItemCount() == 0) {
            (void)EnableMenuItem(items, ID_EDIT_SELECT_ALL, MF_BYCOMMAND | MF_GRAYED);
            (void)EnableMenuItem(items, ID_EDIT_FIND, MF_BYCOMMAND | MF_GRAYED);
        }
        if (!AdrCanPasteKind(&doc->m_clipboard.objects, doc->m_bDeviceChecked, kind))
            (void)EnableMenuItem(items, ID_EDIT_PASTE, MF_BYCOMMAND | MF_GRAYED);
    } else {
        CAdrData data;
        if (!doc->m_history.GetCurrent() || !doc->m_history.CopyCurrentInto(&data)) return;
        AdrSelectionMenu selection;
        AdrBuildSelectionMenu(data, keys.GetData(), int(keys.GetSize()), selection);
        if (!selection.show) return;
        menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MENU_CTX_LIST_ROWS));
        HMENU items = menu ? GetSubMenu(menu, 0) : nullptr;
        if (!items) {
            if (menu) (void)DestroyMenu(menu);
            return;
        }
        // "Edit..." is the template's default item.
        if (keys.GetSize() != 1) (void)EnableMenuItem(items, ID_CBK_EDIT, MF_BYCOMMAND | MF_GRAYED);
        if (!selection.copyEnabled) (void)EnableMenuItem(items, ID_EDIT_COPY, MF_BYCOMMAND | MF_GRAYED);
        m_dwMenuCategory = selection.category;
        m_arMenuIds.Copy(selection.entryIds);
        m_arGroupIds.Copy(selection.groupIds);
        m_arGroupNames.Copy(selection.groupNames);
        if (m_dwMenuCategory && m_arGroupIds.GetSize() > 0) {
            HMENU groups = CreatePopupMenu();
            for (INT_PTR i = 0; groups && i < m_arGroupNames.GetSize(); ++i)
                (void)AppendMenuW(groups, MF_STRING, UINT_PTR(ID_CBK_ADD_TO_GROUP_FIRST + i), m_arGroupNames[i]);
            if (groups) {
                (void)AppendMenuW(items, MF_SEPARATOR, 0, nullptr);
                (void)AppendMenuW(items, MF_POPUP, UINT_PTR(groups), text(IDS_CURRENT_MEMBERSHIP));
            }
        }
    }
    if (point.x == -1 || point.y == -1) {
        // From the keyboard: the middle of the last selected row's icon, or the list's corner.
        CRect icon(0, 0, 0, 0);
        if (last >= 0) (void)list.GetItemRect(last, &icon, LVIR_ICON);
        point = CPoint((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
        ClientToScreen(&point);
    }
    (void)TrackPopupMenu(GetSubMenu(menu, 0), 0, point.x, point.y, 0, m_hWnd, nullptr);
    (void)DestroyMenu(menu);
}

BOOL CCbkListView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const INT_PTR index = INT_PTR(nID) - ID_CBK_ADD_TO_GROUP_FIRST;
    if (nCode == CN_COMMAND && !pHandlerInfo && index >= 0 && index < m_arGroupIds.GetSize() &&
        index < m_arGroupNames.GetSize()) {
        if (CContactbookDoc* doc = Doc()) {
            CArray<DWORD, DWORD> entries;
            for (INT_PTR i = 0; i < m_arMenuIds.GetSize(); ++i) (void)entries.Add(m_dwMenuCategory | m_arMenuIds[i]);
            doc->AddMembers(entries.GetData(), int(entries.GetSize()), (m_dwMenuCategory << 8) | m_arGroupIds[index]);
        }
    }
    return CListView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CCbkListView::OnSearchClosed(WPARAM, LPARAM) {
    m_pSearch = nullptr;
    return 0;
}

void CCbkListView::SortByColumn(int column) {
    CContactbookDoc* doc = Doc();
    const int columnId = GetColumnId(column);
    if (!doc || columnId < 0) return;
    CAdrData data;
    if (!doc->m_history.GetCurrent() || !doc->m_history.CopyCurrentInto(&data)) return;
    CListCtrl& list = GetListCtrl();
    if (!m_sortMarks.GetSafeHandle()) {
        const UINT marks[] = {IDI_ED_SORT_DOWN, IDI_ED_SORT_UP};
        if (AdrMakeIconList(m_sortMarks, marks, 2)) CDlgListCtrl::SetHeaderImages(list.m_hWnd, m_sortMarks);
    }
    if (m_bSorted && column == m_nSortColumn) {
        m_bSortAscending = !m_bSortAscending;
    } else {
        if (m_bSorted) CDlgListCtrl::SetSortMark(list.m_hWnd, m_nSortColumn, -1);
        m_nSortColumn = column;
        m_bSortAscending = TRUE;
    }
    m_bSorted = TRUE;
    CDlgListCtrl::SetSortMark(list.m_hWnd, column, m_bSortAscending ? 1 : 0);
    ApplySort(data);
}

void CCbkListView::ApplySort(const CAdrData& data) {
    const int columnId = GetColumnId(m_nSortColumn);
    if (!m_bSorted || columnId < 0) return;
    CListCtrl& list = GetListCtrl();
    AdrRowSortContext context;
    context.data = &data;
    context.columnId = WORD(columnId);
    context.ascending = m_bSortAscending ? 1 : 0;
    (void)list.SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context),
                           reinterpret_cast<LPARAM>(&AdrCompareRowsCallback));
}

void CCbkListView::OnItemChanged() {
    CMainFrame* frame = CbkFrame();
    if (!frame || !frame->m_pDetail) return;
    CListCtrl& list = GetListCtrl();
    if (int(list.SendMessage(LVM_GETSELECTEDCOUNT, 0, 0)) != 1) {
        frame->m_pDetail->SetDetail(0, CStringArray());
        return;
    }
    const int row = int(list.SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    const DWORD rowKey = DWORD(list.GetItemData(row));
    CContactbookDoc* doc = Doc();
    CAdrData data;
    if (!doc || !doc->m_history.GetCurrent() || !doc->m_history.CopyCurrentInto(&data)) return;
    CStringArray lines;
    if (BuildDetail(&data, rowKey, lines)) frame->m_pDetail->SetDetail(rowKey & 0xFFFF0000, lines);
}

BOOL CCbkListView::BuildDetail(const CAdrData* data, DWORD rowKey, CStringArray& lines) const {
    const WORD id = WORD(rowKey & 0xFFFF);
    const WORD category = WORD(rowKey >> 16);
    auto line = [&](UINT labelId, const CString& value) {
        (void)lines.Add(label(labelId));
        (void)lines.Add(value);
    };
    switch (category) {
    case ADR_AIOFAX_MEMBER: {
        const auto* o = data->m_mapAioFax.Find(id);
        if (!o) return FALSE;
        line(IDS_FIELD_ID, o->GetIdText());
        line(IDS_FIELD_NAME, o->GetName());
        line(IDS_FIELD_PHONE, o->GetNumber());
        appendDetailList(lines, IDS_MEMBER_OF, true,
                         groupsHolding<CAdrGroupAioFax>(data->m_mapAioFaxGroup, data->m_mapAioFax, 6, o));
        return TRUE;
    }
    case ADR_AIOEMAIL_MEMBER: {
        const auto* o = data->m_mapAioEmail.Find(id);
        if (!o) return FALSE;
        line(IDS_FIELD_ID, o->GetIdText());
        line(IDS_FIELD_NAME, o->GetName());
        line(IDS_FIELD_EMAIL, o->GetAddress());
        appendDetailList(lines, IDS_MEMBER_OF, true,
                         groupsHolding<CAdrGroupAioEmail>(data->m_mapAioEmailGroup, data->m_mapAioEmail, 10, o));
        return TRUE;
    }
    case ADR_AIOSERVER_MEMBER: {
        const auto* o = data->m_mapAioServer.Find(id);
        if (!o || (o->GetServerType() != ADR_SERVER_FTP && o->GetServerType() != ADR_SERVER_SMB)) return FALSE;
        line(IDS_FIELD_ID, o->GetIdText());
        line(IDS_FIELD_NAME, o->GetName());
        line(IDS_FIELD_SERVER, o->GetServer());
        line(IDS_FIELD_SERVER_TYPE, text(o->GetServerType() == ADR_SERVER_SMB ? IDS_SERVER_TYPE_SMB : IDS_SERVER_TYPE_FTP));
        if (o->GetServerType() == ADR_SERVER_SMB) line(IDS_FIELD_SHARE_NAME, o->GetShareName());
        line(IDS_FIELD_PATH, o->GetPath());
        line(IDS_FIELD_LOGIN_NAME, o->GetLoginName());
        line(IDS_FIELD_PORT, o->GetPortText());
        return TRUE;
    }
    case ADR_PCFAX_MEMBER: {
        const auto* o = data->m_mapPcFax.Find(id);
        if (!o) return FALSE;
        line(IDS_FIELD_NAME, o->GetName());
        line(IDS_FIELD_UPDATED, updatedText(o->GetUpdated()));
        line(IDS_FIELD_PHONE, o->GetNumber());
        line(IDS_FIELD_COMPANY, o->GetCompany());
        line(IDS_FIELD_NOTE, o->GetNote());
        appendDetailList(lines, IDS_MEMBER_OF, false,
                         groupsHolding<CAdrGroupPcFax>(data->m_mapPcFaxGroup, data->m_mapPcFax, 500, o));
        return TRUE;
    }
    case ADR_AIOFAX_GROUP: {
        const auto* g = data->m_mapAioFaxGroup.Find(id);
        if (!g) return FALSE;
        line(IDS_FIELD_ID, g->GetIdText());
        line(IDS_FIELD_GROUP_NAME, g->GetName());
        appendDetailList(lines, IDS_MEMBERS, true,
                         membersOf(g, data->m_mapAioFax, [](const CAdrMemberAioFax* e) { return e->GetNumber(); }));
        return TRUE;
    }
    case ADR_AIOEMAIL_GROUP: {
        const auto* g = data->m_mapAioEmailGroup.Find(id);
        if (!g) return FALSE;
        line(IDS_FIELD_ID, g->GetIdText());
        line(IDS_FIELD_GROUP_NAME, g->GetName());
        appendDetailList(lines, IDS_MEMBERS, true,
                         membersOf(g, data->m_mapAioEmail, [](const CAdrMemberAioEmail* e) { return e->GetAddress(); }));
        return TRUE;
    }
    case ADR_PCFAX_GROUP: {
        const auto* g = data->m_mapPcFaxGroup.Find(id);
        if (!g) return FALSE;
        line(IDS_FIELD_GROUP_NAME, g->GetName());
        line(IDS_FIELD_UPDATED, updatedText(g->m_tUpdated));
        appendDetailList(lines, IDS_MEMBERS, false,
                         membersOf(g, data->m_mapPcFax, [](const CAdrMemberPcFax* e) { return e->GetNumber(); }));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// --- The detail pane ---
IMPLEMENT_DYNCREATE(CCbkDetailView, CView)

BEGIN_MESSAGE_MAP(CCbkDetailView, CView)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_CBK_RELAYOUT, OnRelayout)
END_MESSAGE_MAP()

CCbkDetailView::~CCbkDetailView() {
    if (m_hNormal) (void)DeleteObject(m_hNormal);
    if (m_hBold) (void)DeleteObject(m_hBold);
}

void CCbkDetailView::OnDraw(CDC* pDC) {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
}

void CCbkDetailView::Columns(int width, int& labelWidth, int& valueWidth) {
    labelWidth = 30 * (width - 25) / 100;
    valueWidth = width - 25 - labelWidth;
}

void CCbkDetailView::SetDetail(DWORD code, const CStringArray& texts) {
    m_dwCode = code;
    m_arTexts.RemoveAll();
    for (INT_PTR i = 0; i < texts.GetSize(); ++i) (void)m_arTexts.Add(texts[i]);
    PostRelayout(TRUE, FALSE);
}

void CCbkDetailView::PostRelayout(BOOL rebuild, BOOL fonts) {
    if (!GetSafeHwnd()) return;
    // Requests waiting in the queue are folded into one.
    MSG m;
    while (PeekMessageW(&m, m_hWnd, WM_CBK_RELAYOUT, WM_CBK_RELAYOUT, PM_REMOVE)) {
        rebuild = rebuild || m.wParam;
        fonts = fonts || m.lParam;
    }
    (void)PostMessage(WM_CBK_RELAYOUT, WPARAM(rebuild), LPARAM(fonts));
}

void CCbkDetailView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    PostRelayout(FALSE, FALSE);
}

void CCbkDetailView::OnDestroy() {
    for (INT_PTR i = 0; i < m_arEdits.GetSize(); ++i) {
        m_arEdits[i]->DestroyWindow();
        delete m_arEdits[i];
    }
    m_arEdits.RemoveAll();
    CView::OnDestroy();
}

HBRUSH CCbkDetailView::OnCtlColor(CDC* pDC, CWnd*, UINT) {
    pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    pDC->SetBkColor(GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

LRESULT CCbkDetailView::OnRelayout(WPARAM rebuild, LPARAM fonts) {
    const int n = int(m_arTexts.GetSize());
    if (rebuild) {
        if (fonts) {
            if (m_hNormal) (void)DeleteObject(m_hNormal);
            if (m_hBold) (void)DeleteObject(m_hBold);
            m_hNormal = m_hBold = nullptr;
        }
        if (!m_hNormal || !m_hBold) {
            NONCLIENTMETRICSW metrics{};
            metrics.cbSize = sizeof metrics;
            if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
                LOGFONTW f = metrics.lfCaptionFont;
                f.lfWeight = FW_NORMAL;
                if (!m_hNormal) m_hNormal = CreateFontIndirectW(&f);
                f.lfWeight = FW_BOLD;
                if (!m_hBold) m_hBold = CreateFontIndirectW(&f);
            }
        }
        while (m_arEdits.GetSize() < n) {
            auto* edit = new CEdit;
            if (!edit->Create(WS_CHILD | ES_READONLY | ES_MULTILINE, CRect(0, 0, 1, 1), this,
                              UINT(1001 + m_arEdits.GetSize()))) {
                delete edit;
                break;
            }
            (void)m_arEdits.Add(edit);
        }
        for (INT_PTR i = 0; i < m_arEdits.GetSize(); ++i) {
            (void)m_arEdits[i]->ShowWindow(i < n ? SW_SHOWNOACTIVATE : SW_HIDE);
            if (i >= n) m_arEdits[i]->SetWindowText(WTEXT(""));  // what is hidden holds nothing old
            m_arEdits[i]->SendMessage(WM_SETFONT, WPARAM(i < 4 ? m_hBold : m_hNormal), FALSE);
        }
        if (n && !m_wndSeparator.GetSafeHwnd())
            (void)m_wndSeparator.Create(WTEXT(""), WS_CHILD | SS_GRAYFRAME, CRect(0, 0, 1, 1), this, 1000);
        if (m_wndSeparator.GetSafeHwnd()) (void)m_wndSeparator.ShowWindow(n ? SW_SHOW : SW_HIDE);
    }
    Layout();
    return 0;
}

void CCbkDetailView::Layout() {
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    int labelWidth = 0, valueWidth = 0;
    Columns(width, labelWidth, valueWidth);
    int y = 10;
    auto fit = [](CEdit* edit, const CString& value, CRect target) {
        // As high as the wrapped text and the edit's border, never lower than the target.
        CClientDC dc(edit);
        HFONT font = HFONT(edit->SendMessage(WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc.m_hDC, font) : nullptr;
        CRect window, inner;
        edit->GetWindowRect(&window);
        edit->GetClientRect(&inner);
        CRect measure(0, 0, std::max(1, target.Width() - 2), 0);
        const int h = DrawTextW(dc.m_hDC, value.IsEmpty() ? WTEXT(" ") : value.GetString(), -1, &measure,
                                DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        if (old) (void)SelectObject(dc.m_hDC, old);
        if (h <= 0) return target;
        const int border = window.Height() - inner.Height();
        CRect out(target.left, target.top, target.right, target.top + std::max(int(target.Height()), h + border + 2));
        edit->MoveWindow(&out);
        edit->SetWindowText(value);
        return out;
    };
    const int rows = int(m_arTexts.GetSize()) / 2;
    for (int k = 0; k < rows && 2 * k + 1 < m_arEdits.GetSize(); ++k) {
        if (k == 2 && m_wndSeparator.GetSafeHwnd()) {
            m_wndSeparator.MoveWindow(10, y, width - 20, 1);
            y += 11;
        }
        CEdit* labelEdit = m_arEdits[2 * k];
        CEdit* valueEdit = m_arEdits[2 * k + 1];
        CRect l = fit(labelEdit, m_arTexts[2 * k], CRect(10, y, 10 + labelWidth, y));
        CRect v = fit(valueEdit, m_arTexts[2 * k + 1], CRect(l.right + 5, y, l.right + 5 + valueWidth, y + l.Height()));
        if (l.Height() < v.Height()) l = fit(labelEdit, m_arTexts[2 * k], CRect(10, y, 10 + labelWidth, y + v.Height()));
        y = l.bottom + 5;
    }
}
