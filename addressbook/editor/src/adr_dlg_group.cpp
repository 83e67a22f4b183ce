// The device fax and e-mail group editors and the PC-fax group editor.
#include "adr_dlg_group.h"

#include "adr_check.h"
#include "adr_convert.h"
#include "adr_dlg_subcomm.h"
#include "contactbook_edit_resource.h"

#include <windows.h>

namespace {

constexpr DWORD kPcFaxGroupHelp = 1007;
constexpr int kPcFaxCapacity = 30;
constexpr WORD kPcFaxMaxId = 500;
constexpr WORD kPcFaxCategory = 3;

CString Loaded(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// The marked member ids of a group, in its map's order.
template <class F> void ForEachMember(const CAdrGroup* group, F&& f) {
    POSITION pos = group->m_mapMembers.GetStartPosition();
    while (pos) {
        WORD id = 0;
        int mark = 0;
        group->m_mapMembers.GetNextAssoc(pos, id, mark);
        if (mark) f(id);
    }
}

}  // namespace

const AdrAioGroupKind kAdrFaxGroupKind = {IDD_ED_FAX_GROUP, 6, WTEXT("%d"), 1, 200, 200, 0,
                                          IDI_ED_FAX, IDS_TITLE_FAX_GROUP, 1001};
const AdrAioGroupKind kAdrEmailGroupKind = {IDD_ED_EMAIL_GROUP, 10, WTEXT("%02d"), 2, 100, 10, 1,
                                            IDI_ED_EMAIL, IDS_TITLE_EMAIL_GROUP, 1003};

BEGIN_MESSAGE_MAP(CDlgAioGroupBase, CDialog)
    ON_BN_CLICKED(IDC_ED_MEMBERSHIP, CDlgAioGroupBase::OnGroupMembership)
    ON_BN_CLICKED(IDC_ED_SPECIFY, CDlgAioGroupBase::OnSpecifyNumber)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_ED_MEMBERS, CDlgAioGroupBase::OnColumnClick)
    ON_MESSAGE(WM_CTRLEDIT_CHANGE, CDlgAioGroupBase::OnEditChanged)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgAioGroupBase::OnHelp)
END_MESSAGE_MAP()

CDlgAioGroupBase::CDlgAioGroupBase(const AdrAioGroupKind& kind, CAdrData* data, CAdrGroup* group, CAdrGroup* groupAtOpen)
    : CDialog(kind.templateId), m_kind(kind), m_pData(data), m_pGroup(group), m_pGroupAtOpen(groupAtOpen) {}

CDlgAioGroupBase::~CDlgAioGroupBase() { delete m_pGroupAtOpen; }

CDlgAioFaxEditGroup::CDlgAioFaxEditGroup(CAdrData* data, CAdrGroupAioFax* group)
    : CDlgAioGroupBase(kAdrFaxGroupKind, data, group, new CAdrGroupAioFax) {
    if (group) static_cast<CAdrGroupAioFax*>(m_pGroupAtOpen)->CopyFrom(group);
}

CDlgAioEmailEditGroup::CDlgAioEmailEditGroup(CAdrData* data, CAdrGroupAioEmail* group)
    : CDlgAioGroupBase(kAdrEmailGroupKind, data, group, new CAdrGroupAioEmail) {
    if (group) static_cast<CAdrGroupAioEmail*>(m_pGroupAtOpen)->CopyFrom(group);
}

void CDlgAioGroupBase::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ED_ID, m_editGroupId);
    DDX_Control(pDX, IDC_ED_GROUP_NAME, m_editGroupName);
    DDX_Control(pDX, IDC_ED_MEMBERS, m_listMembers);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_ED_MEMBERSHIP, m_btnMembership);
    DDX_Check(pDX, IDC_ED_SPECIFY, m_bSpecifyId);
    DDX_Text(pDX, IDC_ED_GROUP_NAME, m_strGroupName);
    DDV_MaxChars(pDX, m_strGroupName, 32);
    DDX_Text(pDX, IDC_ED_ID, m_strGroupId);
    DDV_MaxChars(pDX, m_strGroupId, m_kind.idLimit);
}

BOOL CDlgAioGroupBase::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pGroup) {
        m_strGroupId.Format(m_kind.idFormat, int(m_pGroup->GetId()));
        m_strOriginalId = m_strGroupId;
        m_strGroupName = m_pGroup->GetName();
    }
    UpdateData(FALSE);
    if (const HICON large = AdrLoadIcon(m_kind.iconId)) SetIcon(large, TRUE);
    (void)OnEditChanged();
    m_listMembers.ModifyStyle(0, LVS_SHOWSELALWAYS);
    (void)m_listMembers.InsertColumn(0, Loaded(IDS_FIELD_ID), LVCFMT_LEFT, 60);
    (void)m_listMembers.InsertColumn(1, Loaded(IDS_FIELD_NAME), LVCFMT_LEFT, 150);
    const UINT icon[] = {m_kind.iconId};
    if (AdrMakeIconList(m_imageItems, icon, 1)) (void)m_listMembers.SetImageList(&m_imageItems, LVSIL_SMALL);
    m_sort.Attach(&m_listMembers, this);
    FillMemberList();
    bool anyEntry = false;
    for (WORD id = 1; id <= m_kind.maxEntry; ++id)
        if (const CAdrMember* entry = StoredEntry(id)) {
            anyEntry = true;
            m_sort.m_names.SetAt(id, entry->GetName());
        }
    m_sort.Click(m_sort.Column(), KeyOf(m_sort.Column()));
    if (!anyEntry) {
        m_listMembers.EnableWindow(FALSE);
        m_btnMembership.EnableWindow(FALSE);
    }
    OnSpecifyNumber();
    return TRUE;
}

void CDlgAioGroupBase::FillMemberList() {
    (void)m_listMembers.DeleteAllItems();
    if (!m_pGroup) return;
    ForEachMember(m_pGroup, [&](WORD id) {
        if (const CAdrMember* entry = StoredEntry(id)) (void)AdrAppendMember(m_listMembers, id, entry->GetName(), TRUE);
    });
}

LRESULT CDlgAioGroupBase::OnEditChanged(WPARAM, LPARAM) {
    UpdateData(TRUE);
    CString format;
    if (format.LoadString(m_kind.titleId)) {
        CString title;
        title.Format(format.GetString(), _wtoi(m_strGroupId), m_strGroupName.GetString());
        SetWindowText(title);
    }
    return 0;
}

void CDlgAioGroupBase::OnSpecifyNumber() {
    UpdateData(TRUE);
    if (!m_bSpecifyId) m_strGroupId = m_strOriginalId;
    m_editGroupId.EnableWindow(m_bSpecifyId);
    UpdateData(FALSE);
}

void CDlgAioGroupBase::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    m_sort.Click(column, KeyOf(column));
    *pResult = 0;
}

void CDlgAioGroupBase::OnGroupMembership() {
    if (!m_pGroup) return;
    AdrIdMembers selectable, current;
    for (WORD id = 1; id <= m_kind.maxEntry; ++id)
        if (const CAdrMember* entry = StoredEntry(id)) (void)selectable.Add(_IDMEMBER{id, entry->GetName()});
    bool listCurrent = true;
    if (!m_bMembersRefreshed) {
        m_bMembersRefreshed = TRUE;
        // The first use starts from the stored group, so members another command changed show.
        if (const CAdrGroup* stored = StoredGroup(m_pGroup->GetId())) CopyGroup(m_pGroup, stored);
        else listCurrent = false;
    }
    if (listCurrent)
        ForEachMember(m_pGroup, [&](WORD id) {
            if (const CAdrMember* entry = StoredEntry(id)) (void)current.Add(_IDMEMBER{id, entry->GetName()});
        });
    _EDITMEMBERPARAM param;
    param.selectable = &selectable;
    param.current = &current;
    param.itemsAreGroups = 0;
    param.windowIcon = param.itemIcon = AdrLoadIcon(m_kind.iconId);
    GetWindowText(param.caption);
    param.namesOnly = 0;
    param.category = m_kind.category;
    param.capacity = m_kind.capacity;
    AdrIdMembers result;
    CDlgAioPcEditMember dialog(param, &result, m_pData, this);
    if (dialog.DoModal() != IDOK) return;
    (void)m_listMembers.DeleteAllItems();
    m_pGroup->m_mapMembers.RemoveAll();
    const INT_PTR kept = result.GetSize() < m_kind.capacity ? result.GetSize() : m_kind.capacity;
    for (INT_PTR i = 0; i < kept; ++i) {
        (void)AdrAppendMember(m_listMembers, result[i].id, result[i].name, TRUE);
        m_pGroup->AddMember(result[i].id);
    }
    m_sort.Again(KeyOf(m_sort.Column()));
}

void CDlgAioGroupBase::OnOK() {
    UpdateData(TRUE);
    UpdateData(TRUE);
    UINT missing[2];
    int count = 0;
    if (m_strGroupId.IsEmpty()) missing[count++] = IDS_FIELD_GROUP_ID;
    if (m_strGroupName.IsEmpty()) missing[count++] = IDS_FIELD_GROUP_NAME;
    if (count) {
        ShowFillInMessage(missing, count);
        return;
    }
    if (!AdrIdTextInRange(m_strGroupId, m_kind.maxGroup)) {
        ShowIdRangeMessage(m_kind.maxGroup);
        AdrRefuseField(this, IDC_ED_ID);
        return;
    }
    if (!CheckAllowedChars(m_strGroupName, WTEXT(""), ADR_CHARS_PRINTABLE)) {
        ShowInvalidCharsMessage(IDS_FIELD_GROUP_NAME, IDS_HINT_PRINTABLE);
        AdrRefuseField(this, IDC_ED_GROUP_NAME);
        return;
    }
    if (!m_pGroup) return;
    try {
        m_pGroup->SetId(WORD(_wtoi(m_strGroupId)));
    } catch (int) {
    }
    m_pGroup->m_strName = m_strGroupName;
    if (m_pGroup->GetId() != m_pGroupAtOpen->GetId() && StoredGroup(m_pGroup->GetId()) &&
        AfxMessageBox(IDS_ID_EXISTS, MB_OKCANCEL) != IDOK)
        return;
    if (SameGroup(m_pGroup, m_pGroupAtOpen)) {
        EndDialog(IDOK);
        return;
    }
    AdrIdMembers members;
    ForEachMember(m_pGroup, [&](WORD id) {
        if (const CAdrMember* entry = StoredEntry(id)) (void)members.Add(_IDMEMBER{id, entry->GetName()});
    });
    UpdateData(TRUE);
    if (members.GetSize() == 0) {
        if (AfxMessageBox(IDS_NO_MEMBERS, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
    } else {
        CDlgGroupConfirm confirm(m_strGroupName, &members, TRUE, WORD(m_kind.iconId), nullptr);
        if (confirm.DoModal() != IDOK) return;
    }
    m_pGroup->m_strName = m_strGroupName;
    EndDialog(IDOK);
}

void CDlgAioGroupBase::OnHelp() { AdrShowHelp(m_hWnd, m_kind.helpContext); }

// --- The PC-fax group ---

BEGIN_MESSAGE_MAP(CDlgPcFaxGroup, CDialog)
    ON_BN_CLICKED(IDC_ED_MEMBERSHIP, CDlgPcFaxGroup::OnGroupMembership)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_ED_MEMBERS, CDlgPcFaxGroup::OnColumnClick)
    ON_MESSAGE(WM_CTRLEDIT_CHANGE, CDlgPcFaxGroup::UpdateTitle)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgPcFaxGroup::OnHelp)
END_MESSAGE_MAP()

CDlgPcFaxGroup::CDlgPcFaxGroup(CAdrData* data, CAdrGroupPcFax* group)
    : CDialog(IDD_ED_PCFAX_GROUP), m_pData(data), m_pGroup(group) {
    if (group) m_originalGroup.CopyFrom(group);
}

void CDlgPcFaxGroup::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_ED_MEMBERSHIP, m_btnMembership);
    DDX_Control(pDX, IDC_ED_MEMBERS, m_listMembers);
    DDX_Control(pDX, IDC_ED_GROUP_NAME, m_editName);
    DDX_Text(pDX, IDC_ED_GROUP_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 32);
}

BOOL CDlgPcFaxGroup::OnInitDialog() {
    CDialog::OnInitDialog();
    if (const HICON large = AdrLoadIcon(IDI_ED_PCFAX)) SetIcon(large, TRUE);
    if (m_pGroup) m_strName = m_pGroup->GetName();
    UpdateData(FALSE);
    (void)UpdateTitle();
    m_listMembers.ModifyStyle(0, LVS_SHOWSELALWAYS);
    const UINT icon[] = {IDI_ED_PCFAX};
    if (AdrMakeIconList(m_imageItems, icon, 1)) (void)m_listMembers.SetImageList(&m_imageItems, LVSIL_SMALL);
    m_sort.Attach(&m_listMembers, this);
    (void)m_listMembers.InsertColumn(0, Loaded(IDS_FIELD_NAME), LVCFMT_LEFT, 200);
    FillMemberList();
    bool anyEntry = false;
    for (WORD id = 1; id <= kPcFaxMaxId && m_pData; ++id)
        if (const CAdrMemberPcFax* entry = m_pData->m_mapPcFax.Find(id)) {
            anyEntry = true;
            m_sort.m_names.SetAt(id, entry->GetName());
        }
    if (!anyEntry) {
        m_listMembers.EnableWindow(FALSE);
        m_btnMembership.EnableWindow(FALSE);
    }
    m_sort.Click(0, ADR_SORT_BY_NAME);
    return TRUE;
}

void CDlgPcFaxGroup::FillMemberList() {
    (void)m_listMembers.DeleteAllItems();
    if (!m_pGroup || !m_pData) return;
    ForEachMember(m_pGroup, [&](WORD id) {
        if (const CAdrMemberPcFax* entry = m_pData->m_mapPcFax.Find(id))
            (void)AdrAppendMember(m_listMembers, id, entry->GetName(), FALSE);
    });
}

LRESULT CDlgPcFaxGroup::UpdateTitle(WPARAM, LPARAM) {
    UpdateData(TRUE);
    CString title;
    title.Format(UINT(IDS_TITLE_PCFAX_GROUP), m_strName.GetString());
    SetWindowText(title);
    return 1;
}

void CDlgPcFaxGroup::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    m_sort.Click(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem, ADR_SORT_BY_NAME);
    *pResult = 0;
}

void CDlgPcFaxGroup::OnGroupMembership() {
    if (!m_pGroup || !m_pData) return;
    AdrIdMembers selectable, current;
    for (WORD id = 1; id <= kPcFaxMaxId; ++id)
        if (const CAdrMemberPcFax* entry = m_pData->m_mapPcFax.Find(id)) (void)selectable.Add(_IDMEMBER{id, entry->GetName()});
    bool listCurrent = true;
    if (!m_bMembersLoaded) {
        m_bMembersLoaded = TRUE;
        if (const CAdrGroupPcFax* stored = m_pData->m_mapPcFaxGroup.Find(m_pGroup->GetId())) m_pGroup->CopyFrom(stored);
        else listCurrent = false;
    }
    if (listCurrent)
        ForEachMember(m_pGroup, [&](WORD id) {
            if (const CAdrMemberPcFax* entry = m_pData->m_mapPcFax.Find(id)) (void)current.Add(_IDMEMBER{id, entry->GetName()});
        });
    _EDITMEMBERPARAM param;
    param.selectable = &selectable;
    param.current = &current;
    param.itemsAreGroups = 0;
    param.windowIcon = param.itemIcon = AdrLoadIcon(IDI_ED_PCFAX);
    GetWindowText(param.caption);
    param.namesOnly = 1;
    param.category = kPcFaxCategory;
    param.capacity = kPcFaxCapacity;
    AdrIdMembers result;
    CDlgAioPcEditMember dialog(param, &result, m_pData, this);
    if (dialog.DoModal() != IDOK) return;
    (void)m_listMembers.DeleteAllItems();
    m_pGroup->m_mapMembers.RemoveAll();
    const INT_PTR kept = result.GetSize() < kPcFaxCapacity ? result.GetSize() : kPcFaxCapacity;
    for (INT_PTR i = 0; i < kept; ++i) {
        (void)AdrAppendMember(m_listMembers, result[i].id, result[i].name, FALSE);
        m_pGroup->AddMember(result[i].id);
    }
    m_sort.Again(ADR_SORT_BY_NAME);
}

void CDlgPcFaxGroup::OnOK() {
    UpdateData(TRUE);
    if (m_strName.IsEmpty()) {
        const UINT missing[] = {IDS_FIELD_GROUP_NAME};
        ShowFillInMessage(missing, 1);
        return;
    }
    if (!CheckAllowedChars(m_strName, WTEXT(""), ADR_CHARS_PRINTABLE)) {
        ShowInvalidCharsMessage(IDS_FIELD_GROUP_NAME, IDS_HINT_PRINTABLE);
        AdrRefuseField(this, IDC_ED_GROUP_NAME);
        return;
    }
    if (!m_pGroup) return;
    m_pGroup->m_strName = m_strName;
    m_pGroup->m_tUpdated = AdrNow();
    if (m_pGroup->IsEqual(&m_originalGroup)) {
        EndDialog(IDOK);
        return;
    }
    AdrIdMembers members;
    ForEachMember(m_pGroup, [&](WORD id) {
        if (const CAdrMemberPcFax* entry = m_pData ? m_pData->m_mapPcFax.Find(id) : nullptr)
            (void)members.Add(_IDMEMBER{id, entry->GetName()});
    });
    if (members.GetSize() == 0) {
        if (AfxMessageBox(IDS_NO_MEMBERS, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) EndDialog(IDOK);
        return;
    }
    CDlgGroupConfirm confirm(m_strName, &members, FALSE, IDI_ED_PCFAX, nullptr);
    if (confirm.DoModal() == IDOK) EndDialog(IDOK);
}

void CDlgPcFaxGroup::OnHelp() { AdrShowHelp(m_hWnd, kPcFaxGroupHelp); }
