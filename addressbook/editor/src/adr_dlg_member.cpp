// The membership dialog, the group change confirmation and the member lists' sorting.
#include "adr_dlg_member.h"

#include "adr_dlg_subcomm.h"
#include "contactbook_edit_resource.h"

#include <htmlhelp.h>
#include <windows.h>

namespace {

constexpr DWORD kMembershipHelp = 1008;
constexpr DWORD kConfirmHelp = 1009;
// The longest row text the move reads back.
constexpr int kRowText = 512;

CString Loaded(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

void SetMark(CListCtrl* list, int column, int image) { CDlgListCtrl::SetSortMark(list->m_hWnd, column, image); }

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

int HeaderCount(const CListCtrl& list) {
    CWnd* header = list.GetHeaderCtrl();
    return header ? int(header->SendMessage(HDM_GETITEMCOUNT, 0, 0)) : 0;
}

}  // namespace

int AdrCompareNames(LPCWSTR first, LPCWSTR second) {
    switch (::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH, first, -1, second, -1)) {
    case CSTR_LESS_THAN: return -1;
    case CSTR_GREATER_THAN: return 1;
    default: return 0;
    }
}

int CALLBACK AdrCompareMemberItems(LPARAM first, LPARAM second, LPARAM sortParam) {
    const auto* p = reinterpret_cast<const MemberSortParam*>(sortParam);
    if (!p) return 0;
    if (p->key == ADR_SORT_BY_ID) {
        const int r = int(first) < int(second) ? -1 : int(first) > int(second) ? 1 : 0;
        return p->ascending ? r : -r;
    }
    CString a, b;
    if (p->names) {
        (void)p->names->Lookup(WORD(first), a);
        (void)p->names->Lookup(WORD(second), b);
    }
    return p->ascending ? AdrCompareNames(a, b) : AdrCompareNames(b, a);
}

void CAdrListSort::Attach(CListCtrl* list, CWnd* owner) {
    m_pList = list;
    m_pOwner = owner;
    const UINT marks[] = {IDI_ED_SORT_DOWN, IDI_ED_SORT_UP};
    if (!m_marks.GetSafeHandle()) (void)AdrMakeIconList(m_marks, marks, 2);
    if (CWnd* header = list->GetHeaderCtrl())
        (void)header->SendMessage(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_marks.GetSafeHandle()));
}

void CAdrListSort::Click(int column, WORD key) {
    if (!m_pList) return;
    if (column != m_nColumn && column >= 0) {
        SetMark(m_pList, m_nColumn, -1);
        m_bAscending = TRUE;
        m_nColumn = column;
    }
    if (column >= 0) SetMark(m_pList, m_nColumn, m_bAscending ? 1 : 0);
    MemberSortParam param{m_pOwner, m_bAscending, key, &m_names};
    (void)m_pList->SortItems(&AdrCompareMemberItems, reinterpret_cast<DWORD_PTR>(&param));
    m_bAscending = !m_bAscending;
}

void CAdrListSort::Again(WORD key) {
    m_bAscending = !m_bAscending;
    Click(m_nColumn, key);
}

BOOL AdrMakeIconList(CImageList& list, const UINT* icons, int count) {
    // The icons' own small pictures where they have one, not their large ones shrunk.
    auto small = [](UINT id) {
        return static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
    };
    const HICON first = count > 0 ? small(icons[0]) : nullptr;
    if (!first) return FALSE;
    if (!list.Create(16, 16, ILC_COLOR32 | ILC_MASK, count, 1)) return (void)DestroyIcon(first), FALSE;
    (void)list.Add(first);
    (void)DestroyIcon(first);
    for (int i = 1; i < count; ++i)
        if (const HICON icon = small(icons[i])) {
            (void)list.Add(icon);
            (void)DestroyIcon(icon);
        }
    return TRUE;
}

HICON AdrLoadIcon(UINT id) { return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)); }

void AdrRefuseField(CWnd* dialog, int id) {
    const HWND edit = ::GetDlgItem(dialog->m_hWnd, id);
    (void)::SendMessageW(edit, EM_SETSEL, 0, -1);
    (void)::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    (void)::SetFocus(edit);
}

int AdrAppendMember(CListCtrl& list, WORD id, const CString& name, BOOL showId) {
    CString idText;
    idText.Format(WTEXT("%03d"), int(id));
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = list.GetItemCount();
    item.pszText = const_cast<LPWSTR>(showId ? idText.GetString() : name.GetString());
    item.lParam = LPARAM(id);
    item.iImage = 0;
    const int row = list.InsertItem(&item);
    if (row >= 0 && showId) (void)list.SetItemText(row, 1, name);
    return row;
}

// --- The membership dialog ---

BEGIN_MESSAGE_MAP(CDlgAioPcEditMember, CDialog)
    ON_BN_CLICKED(IDC_MB_ADD, CDlgAioPcEditMember::OnAdd)
    ON_BN_CLICKED(IDC_MB_REMOVE, CDlgAioPcEditMember::OnRemove)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_MB_LEFT, CDlgAioPcEditMember::OnLeftColumnClick)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_MB_RIGHT, CDlgAioPcEditMember::OnRightColumnClick)
    ON_WM_LBUTTONDBLCLK()
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MB_LEFT, CDlgAioPcEditMember::OnItemChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_MB_RIGHT, CDlgAioPcEditMember::OnItemChanged)
    ON_MESSAGE(WM_LISTCTRL_BEGINDRAG, CDlgAioPcEditMember::OnListBeginDrag)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgAioPcEditMember::OnHelp)
END_MESSAGE_MAP()

CDlgAioPcEditMember::CDlgAioPcEditMember(const _EDITMEMBERPARAM& param, AdrIdMembers* result, const CAdrData* data,
                                         CWnd* parent)
    : CDialog(IDD_ED_MEMBERSHIP, parent), m_param(param), m_pResult(result), m_pData(data) {}

CDlgAioPcEditMember::~CDlgAioPcEditMember() {
    if (m_hDragImage) (void)ImageList_Destroy(m_hDragImage);
}

void CDlgAioPcEditMember::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MB_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_MB_REMOVE, m_btnRemove);
    DDX_Control(pDX, IDC_MB_LEFT_LABEL, m_staticLeft);
    DDX_Control(pDX, IDC_MB_RIGHT_LABEL, m_staticRight);
    DDX_Control(pDX, IDC_MB_LEFT, m_listLeft);
    DDX_Control(pDX, IDC_MB_RIGHT, m_listRight);
    DDX_Text(pDX, IDC_MB_LEFT_LABEL, m_strLeft);
    DDX_Text(pDX, IDC_MB_RIGHT_LABEL, m_strRight);
}

BOOL CDlgAioPcEditMember::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_param.windowIcon) SetIcon(m_param.windowIcon, TRUE);
    if (!m_param.caption.IsEmpty()) SetWindowText(m_param.caption);
    for (CDlgListCtrl* list : {&m_listLeft, &m_listRight}) {
        list->ModifyStyle(0, LVS_SHOWSELALWAYS);
        (void)list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    }
    if (m_param.itemIcon && m_imageItems.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1)) {
        (void)m_imageItems.Add(m_param.itemIcon);
        (void)m_listLeft.SetImageList(&m_imageItems, LVSIL_SMALL);
        (void)m_listRight.SetImageList(&m_imageItems, LVSIL_SMALL);
    }
    m_sortLeft.Attach(&m_listLeft, this);
    m_sortRight.Attach(&m_listRight, this);
    const CString nameTitle = Loaded(m_param.itemsAreGroups ? IDS_FIELD_GROUP_NAME : IDS_FIELD_NAME);
    for (CDlgListCtrl* list : {&m_listLeft, &m_listRight}) {
        int column = 0;
        if (!m_param.namesOnly) (void)list->InsertColumn(column++, Loaded(IDS_FIELD_ID), LVCFMT_LEFT, 60);
        (void)list->InsertColumn(column, nameTitle, LVCFMT_LEFT, 150);
    }
    FillList(m_param.selectable, m_listLeft, m_param.current);
    FillList(m_param.current, m_listRight, nullptr);
    m_nDragSource = 0;
    UpdateButtons();
    m_strLeft = Loaded(m_param.itemsAreGroups ? IDS_MB_SELECTABLE_GROUPS : IDS_MB_SELECTABLE_ENTRIES);
    m_strRight = Loaded(m_param.itemsAreGroups ? IDS_MB_MEMBER_OF : IDS_MB_MEMBERS);
    UpdateData(FALSE);
    if (m_param.selectable)
        for (INT_PTR i = 0; i < m_param.selectable->GetSize(); ++i) {
            const _IDMEMBER& m = m_param.selectable->GetAt(i);
            m_sortLeft.m_names.SetAt(m.id, m.name);
            m_sortRight.m_names.SetAt(m.id, m.name);
        }
    m_sortLeft.Click(0, KeyOf(0));
    m_sortRight.Click(0, KeyOf(0));
    if (m_listLeft.GetItemCount() > 0) (void)m_listLeft.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_listLeft.SetFocus();
    UpdateButtons();
    return FALSE;
}

void CDlgAioPcEditMember::FillList(const AdrIdMembers* items, CListCtrl& list, const AdrIdMembers* exclude) {
    if (!items) return;
    for (INT_PTR i = 0; i < items->GetSize(); ++i) {
        const _IDMEMBER& m = items->GetAt(i);
        bool excluded = false;
        for (INT_PTR j = 0; exclude && j < exclude->GetSize() && !excluded; ++j) excluded = exclude->GetAt(j).id == m.id;
        if (!excluded) (void)AdrAppendMember(list, m.id, m.name, !m_param.namesOnly);
    }
}

void CDlgAioPcEditMember::UpdateButtons() {
    if (!m_btnAdd.m_hWnd) return;
    m_btnAdd.EnableWindow(m_listLeft.GetSelectedCount() > 0);
    m_btnRemove.EnableWindow(m_listRight.GetSelectedCount() > 0);
}

BOOL CDlgAioPcEditMember::CanAddItems(int count, CListCtrl& source) const {
    if (!m_param.itemsAreGroups) return m_listRight.GetItemCount() + count <= m_param.capacity;
    if (!m_pData) return TRUE;
    POSITION pos = source.GetFirstSelectedItemPosition();
    while (pos) {
        const WORD id = WORD(source.GetItemData(source.GetNextSelectedItem(pos)));
        const CAdrGroup* group = nullptr;
        switch (m_param.category) {
        case 0: group = m_pData->m_mapAioFaxGroup.Find(id); break;
        case 1: group = m_pData->m_mapAioEmailGroup.Find(id); break;
        case 3: group = m_pData->m_mapPcFaxGroup.Find(id); break;
        default: break;
        }
        if (group && group->GetMemberCount() >= m_param.capacity) return FALSE;
    }
    return TRUE;
}

void CDlgAioPcEditMember::MoveSelectedItems(CDlgListCtrl& source, CDlgListCtrl& destination) {
    const int count = int(source.GetSelectedCount());
    const int columns = HeaderCount(source);
    if (count == 0) return;
    if (&destination == &m_listRight && !CanAddItems(count, source)) {
        (void)AfxMessageBox(count == 1 ? IDS_MEMBER_LIMIT_ONE : IDS_DATA_LIMIT, MB_OK);
        return;
    }
    for (int i = destination.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = destination.GetNextItem(i, LVNI_SELECTED))
        (void)destination.SetItemState(i, 0, LVIS_SELECTED);
    for (int n = 0; n < count; ++n) {
        const int row = source.GetNextItem(-1, LVNI_SELECTED);
        if (row < 0) break;
        WCHAR text[kRowText + 1] = {};
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = row;
        item.pszText = text;
        item.cchTextMax = kRowText;
        (void)source.GetItem(&item);
        item.iItem = destination.GetItemCount();
        const int added = destination.InsertItem(&item);
        for (int c = 1; c < columns && added >= 0; ++c) (void)destination.SetItemText(added, c, source.GetItemText(row, c));
        (void)source.DeleteItem(row);
        if (added >= 0) (void)destination.SetItemState(added, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    const int focused = source.GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0) (void)source.SetItemState(focused, LVIS_SELECTED, LVIS_SELECTED);
    UpdateButtons();
}

void CDlgAioPcEditMember::OnAdd() { MoveSelectedItems(m_listLeft, m_listRight); }
void CDlgAioPcEditMember::OnRemove() { MoveSelectedItems(m_listRight, m_listLeft); }

void CDlgAioPcEditMember::OnLeftColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    m_sortLeft.Click(column, KeyOf(column));
    *pResult = 0;
}

void CDlgAioPcEditMember::OnRightColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    m_sortRight.Click(column, KeyOf(column));
    *pResult = 0;
}

void CDlgAioPcEditMember::OnItemChanged(NMHDR*, LRESULT* pResult) {
    UpdateButtons();
    *pResult = 0;
}

int CDlgAioPcEditMember::ListUnderCursor() const {
    POINT p{};
    (void)::GetCursorPos(&p);
    RECT r{};
    if (::GetWindowRect(m_listLeft.m_hWnd, &r) && Inside(r, p)) return 1;
    if (::GetWindowRect(m_listRight.m_hWnd, &r) && Inside(r, p)) return 2;
    return 0;
}

int CDlgAioPcEditMember::RelayingList() const {
    // The list view takes the focus when pressed, so the list that relays a press's drag or
    // double click has it, even when the cursor has already left it.
    const HWND focus = ::GetFocus();
    if (focus == m_listLeft.m_hWnd) return 1;
    if (focus == m_listRight.m_hWnd) return 2;
    return ListUnderCursor();
}

void CDlgAioPcEditMember::StartDrag(int source) {
    if (!source) return;
    CDlgListCtrl& list = source == 1 ? m_listLeft : m_listRight;
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    POINT origin{};
    if (m_hDragImage) (void)ImageList_Destroy(m_hDragImage);
    m_hDragImage = ListView_CreateDragImage(list.m_hWnd, row, &origin);
    m_nDragSource = source;
    SetCapture();
    if (m_hDragImage) {
        (void)ImageList_BeginDrag(m_hDragImage, 0, 0, -4);
        (void)ImageList_DragEnter(nullptr, 0, 0);
    }
}

void CDlgAioPcEditMember::EndDrag() {
    (void)::ReleaseCapture();
    if (m_hDragImage) {
        (void)ImageList_DragLeave(nullptr);
        ImageList_EndDrag();
        (void)ImageList_Destroy(m_hDragImage);
        m_hDragImage = nullptr;
    }
    m_nDragSource = 0;
}

LRESULT CDlgAioPcEditMember::OnListBeginDrag(WPARAM, LPARAM) {
    StartDrag(RelayingList());
    return 0;
}

void CDlgAioPcEditMember::OnLButtonDown(UINT, CPoint) { StartDrag(ListUnderCursor()); }

void CDlgAioPcEditMember::OnMouseMove(UINT, CPoint) {
    if (!m_nDragSource) return;
    const UINT cursor = ListUnderCursor() ? IDC_ED_DRAG_OVER : IDC_ED_DRAG_OUT;
    if (const HCURSOR c = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(cursor))) (void)::SetCursor(c);
    POINT p{};
    (void)::GetCursorPos(&p);
    if (m_hDragImage) (void)ImageList_DragMove(p.x, p.y);
}

void CDlgAioPcEditMember::OnLButtonUp(UINT, CPoint) {
    if (!m_nDragSource) return;
    const int source = m_nDragSource, target = ListUnderCursor();
    EndDrag();
    if (source == 1 && target == 2) MoveSelectedItems(m_listLeft, m_listRight);
    else if (source == 2 && target == 1) MoveSelectedItems(m_listRight, m_listLeft);
}

void CDlgAioPcEditMember::OnLButtonDblClk(UINT, CPoint) {
    switch (RelayingList()) {
    case 1: MoveSelectedItems(m_listLeft, m_listRight); break;
    case 2: MoveSelectedItems(m_listRight, m_listLeft); break;
    default: break;
    }
}

BOOL CDlgAioPcEditMember::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && m_nDragSource) {
        EndDrag();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgAioPcEditMember::OnCancel() {
    if (m_nDragSource) {
        EndDrag();
        return;
    }
    CDialog::OnCancel();
}

void CDlgAioPcEditMember::OnOK() {
    if (m_pResult) {
        m_pResult->RemoveAll();
        const int nameColumn = m_param.namesOnly ? 0 : 1;
        for (int row = 0; row < m_listRight.GetItemCount(); ++row) {
            _IDMEMBER m;
            m.id = WORD(m_listRight.GetItemData(row));
            m.name = m_listRight.GetItemText(row, nameColumn);
            (void)m_pResult->Add(m);
        }
    }
    EndDialog(IDOK);
}

void CDlgAioPcEditMember::OnHelp() { AdrShowHelp(m_hWnd, kMembershipHelp); }

// --- The confirmation ---

BEGIN_MESSAGE_MAP(CDlgGroupConfirm, CDialog)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_CF_LIST, CDlgGroupConfirm::OnColumnClick)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgGroupConfirm::OnHelp)
END_MESSAGE_MAP()

CDlgGroupConfirm::CDlgGroupConfirm(CString groupName, const AdrIdMembers* members, BOOL showIds, WORD iconId, CWnd* parent)
    : CDialog(IDD_ED_CONFIRM, parent), m_bShowIds(showIds), m_pMembers(members), m_strGroupName(std::move(groupName)) {
    m_strCountFormat.LoadString(IDS_CONFIRM_COUNT);
    m_strMessageFormat.LoadString(IDS_CONFIRM_MESSAGE);
    m_hItemIcon = AdrLoadIcon(iconId);
}

void CDlgGroupConfirm::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CF_ICON, m_staticIcon);
    DDX_Control(pDX, IDC_CF_LIST, m_listMembers);
    DDX_Text(pDX, IDC_CF_MESSAGE, m_strMessage);
    DDX_Text(pDX, IDC_CF_COUNT, m_strCount);
}

BOOL CDlgGroupConfirm::OnInitDialog() {
    CDialog::OnInitDialog();
    if (const HICON info = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION)))
        (void)m_staticIcon.SendMessage(STM_SETICON, WPARAM(info), 0);
    const int count = m_pMembers ? int(m_pMembers->GetSize()) : 0;
    if (!m_strMessageFormat.IsEmpty()) m_strMessage.Format(m_strMessageFormat.GetString(), m_strGroupName.GetString());
    if (!m_strCountFormat.IsEmpty()) m_strCount.Format(m_strCountFormat.GetString(), count);
    UpdateData(FALSE);
    m_listMembers.ModifyStyle(0, LVS_SHOWSELALWAYS);
    if (m_hItemIcon && m_imageItems.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1)) {
        (void)m_imageItems.Add(m_hItemIcon);
        (void)m_listMembers.SetImageList(&m_imageItems, LVSIL_SMALL);
    }
    m_sort.Attach(&m_listMembers, this);
    if (m_bShowIds) {
        (void)m_listMembers.InsertColumn(0, Loaded(IDS_FIELD_ID), LVCFMT_LEFT, 100);
        (void)m_listMembers.InsertColumn(1, Loaded(IDS_FIELD_NAME), LVCFMT_LEFT, 400);
    } else {
        (void)m_listMembers.InsertColumn(0, Loaded(IDS_FIELD_NAME), LVCFMT_LEFT, 400);
    }
    (void)m_listMembers.DeleteAllItems();
    for (int i = 0; i < count; ++i) {
        const _IDMEMBER& m = m_pMembers->GetAt(i);
        (void)AdrAppendMember(m_listMembers, m.id, m.name, m_bShowIds);
        m_sort.m_names.SetAt(m.id, m.name);
    }
    m_sort.Click(0, KeyOf(0));
    return TRUE;
}

void CDlgGroupConfirm::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    m_sort.Click(column, KeyOf(column));
    *pResult = 0;
}

void CDlgGroupConfirm::OnHelp() { AdrShowHelp(m_hWnd, kConfirmHelp); }
