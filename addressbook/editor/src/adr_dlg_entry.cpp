// The device fax and e-mail entry editors and the PC-fax entry editor.
#include "adr_dlg_entry.h"

#include "adr_check.h"
#include "adr_convert.h"
#include "adr_dlg_subcomm.h"
#include "contactbook_edit_resource.h"

#include <windows.h>

namespace {

constexpr DWORD kPcFaxEntryHelp = 1006;
constexpr int kPcFaxCapacity = 30;
constexpr WORD kPcFaxMaxId = 500;
constexpr WORD kPcFaxCategory = 3;

CString Loaded(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

}  // namespace

const AdrAioEntryKind kAdrFaxEntryKind = {
    IDD_ED_FAX_ENTRY, 200, 6, IDS_FIELD_SPEED_DIAL, IDC_ED_NUMBER, 50, IDS_FIELD_PHONE, ADR_CHARS_DIGITS, WTEXT("*#:=-"),
    IDS_HINT_NUMBER, IDS_DUPLICATE_FAX, IDI_ED_FAX, IDS_TITLE_FAX_ENTRY, 0, 200, 1000};
const AdrAioEntryKind kAdrEmailEntryKind = {
    IDD_ED_EMAIL_ENTRY, 100, 10, IDS_FIELD_ADDRESS_ID, IDC_ED_EMAIL, 64, IDS_FIELD_EMAIL, ADR_CHARS_ALPHANUMERIC,
    WTEXT("@.-_"), IDS_HINT_EMAIL, IDS_DUPLICATE_EMAIL, IDI_ED_EMAIL, IDS_TITLE_EMAIL_ENTRY, 1, 10, 1002};

BEGIN_MESSAGE_MAP(CDlgAioEntryBase, CDialog)
    ON_BN_CLICKED(IDC_ED_MEMBERSHIP, CDlgAioEntryBase::OnGroupMembership)
    ON_BN_CLICKED(IDC_ED_SPECIFY, CDlgAioEntryBase::OnSpecifyNumber)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_ED_GROUPS, CDlgAioEntryBase::OnColumnClick)
    ON_MESSAGE(WM_CTRLEDIT_CHANGE, CDlgAioEntryBase::OnEditChanged)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgAioEntryBase::OnHelp)
END_MESSAGE_MAP()

CDlgAioEntryBase::CDlgAioEntryBase(const AdrAioEntryKind& kind, CAdrData* data, CAdrMemberTwoText* entry, CString* second)
    : CDialog(kind.templateId), m_kind(kind), m_pData(data), m_pEntry(entry), m_pEntrySecond(second),
      m_wInitialId(entry ? entry->GetId() : 0) {}

void CDlgAioEntryBase::GetGroupIds(CArray<WORD, WORD>& out) const {
    for (INT_PTR i = 0; i < m_arGroupIds.GetSize(); ++i) (void)out.Add(m_arGroupIds[i]);
}

void CDlgAioEntryBase::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ED_ID, m_editNumber);
    DDX_Control(pDX, IDC_ED_GROUPS, m_listGroups);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, m_kind.secondControl, m_editSecond);
    DDX_Control(pDX, IDC_ED_NAME, m_editName);
    DDX_Control(pDX, IDC_ED_MEMBERSHIP, m_btnMembership);
    DDX_Check(pDX, IDC_ED_SPECIFY, m_bSpecifyNumber);
    DDX_Text(pDX, IDC_ED_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, 32);
    DDX_Text(pDX, m_kind.secondControl, m_strSecond);
    DDV_MaxChars(pDX, m_strSecond, m_kind.secondLimit);
    DDX_Text(pDX, IDC_ED_ID, m_strNumber);
    DDV_MaxChars(pDX, m_strNumber, 3);
}

BOOL CDlgAioEntryBase::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateData(TRUE);
    if (m_pEntry) {
        m_strNumber.Format(WTEXT("%03d"), int(m_pEntry->GetId()));
        m_strName = m_pEntry->GetName();
        m_strSecond = m_pEntrySecond ? *m_pEntrySecond : CString();
    }
    m_strInitialNumber = m_strNumber;
    UpdateData(FALSE);
    m_listGroups.ModifyStyle(0, LVS_SHOWSELALWAYS);
    (void)m_listGroups.InsertColumn(0, Loaded(IDS_FIELD_ID), LVCFMT_LEFT, 60);
    (void)m_listGroups.InsertColumn(1, Loaded(IDS_FIELD_GROUP_NAME), LVCFMT_LEFT, 150);
    const UINT icon[] = {m_kind.iconId};
    if (AdrMakeIconList(m_imageItems, icon, 1)) (void)m_listGroups.SetImageList(&m_imageItems, LVSIL_SMALL);
    m_sort.Attach(&m_listGroups, this);
    FillMembershipList();
    for (WORD id = 1; id <= m_kind.maxGroup; ++id)
        if (const CAdrGroup* group = Group(id)) m_sort.m_names.SetAt(id, group->GetName());
    m_sort.Click(m_sort.Column(), KeyOf(m_sort.Column()));
    if (const HICON large = AdrLoadIcon(m_kind.iconId)) SetIcon(large, TRUE);
    (void)OnEditChanged(0, 0);
    bool anyGroup = false;
    for (WORD id = 1; id <= m_kind.maxGroup && !anyGroup; ++id) anyGroup = Group(id) != nullptr;
    if (!anyGroup) {
        m_listGroups.EnableWindow(FALSE);
        m_btnMembership.EnableWindow(FALSE);
    }
    OnSpecifyNumber();
    return TRUE;
}

void CDlgAioEntryBase::FillMembershipList() {
    (void)m_listGroups.DeleteAllItems();
    m_arGroupIds.RemoveAll();
    const WORD self = m_pEntry ? m_pEntry->GetId() : 0;
    for (WORD id = 1; id <= m_kind.maxGroup; ++id) {
        const CAdrGroup* group = Group(id);
        if (!group) continue;
        POSITION pos = group->m_mapMembers.GetStartPosition();
        while (pos) {
            WORD member = 0;
            int mark = 0;
            group->m_mapMembers.GetNextAssoc(pos, member, mark);
            const CAdrMemberTwoText* entry = mark ? Entry(member) : nullptr;
            if (entry && entry->GetName() == m_strName && entry->GetId() == self) {
                (void)AdrAppendMember(m_listGroups, id, group->GetName(), TRUE);
                (void)m_arGroupIds.Add(id);
            }
        }
    }
}

LRESULT CDlgAioEntryBase::OnEditChanged(WPARAM, LPARAM) {
    UpdateData(TRUE);
    CString title;
    title.Format(UINT(m_kind.titleId), _wtoi(m_strNumber), m_strName.GetString());
    SetWindowText(title);
    return 1;
}

void CDlgAioEntryBase::OnSpecifyNumber() {
    UpdateData(TRUE);
    if (!m_bSpecifyNumber) m_strNumber = m_strInitialNumber;
    m_editNumber.EnableWindow(m_bSpecifyNumber);
    UpdateData(FALSE);
}

void CDlgAioEntryBase::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const int column = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    m_sort.Click(column, KeyOf(column));
    *pResult = 0;
}

void CDlgAioEntryBase::OnGroupMembership() {
    AdrIdMembers selectable, current;
    for (WORD id = 1; id <= m_kind.maxGroup; ++id)
        if (const CAdrGroup* group = Group(id)) (void)selectable.Add(_IDMEMBER{id, group->GetName()});
    for (INT_PTR i = 0; i < m_arGroupIds.GetSize(); ++i)
        if (const CAdrGroup* group = Group(m_arGroupIds[i])) (void)current.Add(_IDMEMBER{m_arGroupIds[i], group->GetName()});
    _EDITMEMBERPARAM param;
    param.selectable = &selectable;
    param.current = &current;
    param.itemsAreGroups = 1;
    param.windowIcon = param.itemIcon = AdrLoadIcon(m_kind.iconId);
    GetWindowText(param.caption);
    param.namesOnly = 0;
    param.category = m_kind.category;
    param.capacity = m_kind.capacity;
    AdrIdMembers result;
    CDlgAioPcEditMember dialog(param, &result, m_pData, this);
    if (dialog.DoModal() != IDOK) return;
    (void)m_listGroups.DeleteAllItems();
    m_arGroupIds.RemoveAll();
    for (INT_PTR i = 0; i < result.GetSize(); ++i) {
        (void)AdrAppendMember(m_listGroups, result[i].id, result[i].name, TRUE);
        (void)m_arGroupIds.Add(result[i].id);
    }
    m_sort.Again(KeyOf(m_sort.Column()));
}

BOOL CDlgAioEntryBase::CheckRequiredFields() {
    UpdateData(TRUE);
    UINT missing[3];
    int count = 0;
    if (m_strNumber.IsEmpty()) missing[count++] = m_kind.idFieldName;
    if (m_strName.IsEmpty()) missing[count++] = IDS_FIELD_NAME;
    if (m_strSecond.IsEmpty()) missing[count++] = m_kind.secondName;
    if (count == 0) return TRUE;
    ShowFillInMessage(missing, count);
    return FALSE;
}

void CDlgAioEntryBase::OnOK() {
    UpdateData(TRUE);
    if (!CheckRequiredFields()) return;
    if (!AdrIdTextInRange(m_strNumber, m_kind.maxId)) {
        ShowIdRangeMessage(m_kind.maxId);
        AdrRefuseField(this, IDC_ED_ID);
        return;
    }
    if (!CheckAllowedChars(m_strName, WTEXT(""), ADR_CHARS_PRINTABLE)) {
        ShowInvalidCharsMessage(IDS_FIELD_NAME, IDS_HINT_PRINTABLE);
        AdrRefuseField(this, IDC_ED_NAME);
        return;
    }
    if (!CheckAllowedChars(m_strSecond, m_kind.secondExtra, m_kind.secondClass)) {
        ShowInvalidCharsMessage(m_kind.secondName, m_kind.secondHint);
        AdrRefuseField(this, m_kind.secondControl);
        return;
    }
    for (WORD id = 1; id <= m_kind.maxId; ++id) {
        const CAdrMemberTwoText* other = Entry(id);
        if (!other || other->GetId() == m_wInitialId) continue;
        if (other->GetName() != m_strName || !other->SecondText() || *other->SecondText() != m_strSecond) continue;
        if (AfxMessageBox(m_kind.duplicateId, MB_YESNO) != IDYES) return;
        break;
    }
    if (!m_pEntry) return;
    try {
        m_pEntry->SetId(WORD(_wtoi(m_strNumber)));
    } catch (int) {
        return;  // the range was checked: nothing to take
    }
    m_pEntry->SetName(m_strName);
    if (m_pEntrySecond) *m_pEntrySecond = m_strSecond;
    if (m_pEntry->GetId() != m_wInitialId && Entry(m_pEntry->GetId()) && AfxMessageBox(IDS_ID_EXISTS, MB_OKCANCEL) != IDOK)
        return;
    CDialog::OnOK();
}

void CDlgAioEntryBase::OnHelp() { AdrShowHelp(m_hWnd, m_kind.helpContext); }

// --- The PC-fax entry ---

BEGIN_MESSAGE_MAP(CDlgPcFaxMember, CDialog)
    ON_BN_CLICKED(IDC_ED_MEMBERSHIP, CDlgPcFaxMember::OnGroupMembership)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_ED_GROUPS, CDlgPcFaxMember::OnColumnClick)
    ON_MESSAGE(WM_CTRLEDIT_CHANGE, CDlgPcFaxMember::UpdateTitle)
    ON_BN_CLICKED(IDC_DLG_HELP, CDlgPcFaxMember::OnHelp)
END_MESSAGE_MAP()

CDlgPcFaxMember::CDlgPcFaxMember(CAdrData* data, CAdrMemberPcFax* entry)
    : CDialog(IDD_ED_PCFAX_ENTRY), m_pData(data), m_pEntry(entry), m_wOriginalId(entry ? entry->GetId() : 0) {}

void CDlgPcFaxMember::GetGroupIds(CArray<WORD, WORD>& out) const {
    for (INT_PTR i = 0; i < m_arGroupIds.GetSize(); ++i) (void)out.Add(m_arGroupIds[i]);
}

void CDlgPcFaxMember::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ED_MEMBERSHIP, m_btnMembership);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_ED_GROUPS, m_listGroups);
    DDX_Control(pDX, IDC_ED_NOTE, m_editNote);
    DDX_Control(pDX, IDC_ED_NUMBER, m_editNumber);
    DDX_Control(pDX, IDC_ED_COMPANY, m_editCompany);
    DDX_Control(pDX, IDC_ED_NAME, m_editName);
    DDX_Text(pDX, IDC_ED_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, kNameLimit);
    DDX_Text(pDX, IDC_ED_NUMBER, m_strNumber);
    DDV_MaxChars(pDX, m_strNumber, kNumberLimit);
    DDX_Text(pDX, IDC_ED_COMPANY, m_strCompany);
    DDV_MaxChars(pDX, m_strCompany, kCompanyLimit);
    DDX_Text(pDX, IDC_ED_NOTE, m_strNote);
    DDV_MaxChars(pDX, m_strNote, kNoteLimit);
}

BOOL CDlgPcFaxMember::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pEntry) {
        m_strName = m_pEntry->GetName();
        m_strNumber = m_pEntry->GetNumber();
        m_strCompany = m_pEntry->GetCompany();
        m_strNote = m_pEntry->GetNote();
    }
    UpdateData(FALSE);
    m_listGroups.ModifyStyle(0, LVS_SHOWSELALWAYS);
    (void)m_listGroups.InsertColumn(0, Loaded(IDS_FIELD_GROUP_NAME), LVCFMT_LEFT, 200);
    const UINT icon[] = {IDI_ED_PCFAX};
    if (AdrMakeIconList(m_imageItems, icon, 1)) (void)m_listGroups.SetImageList(&m_imageItems, LVSIL_SMALL);
    m_sort.Attach(&m_listGroups, this);
    FillGroupList();
    if (const HICON large = AdrLoadIcon(IDI_ED_PCFAX)) SetIcon(large, TRUE);
    (void)UpdateTitle();
    bool anyGroup = false;
    for (WORD id = 1; id <= kPcFaxMaxId && m_pData; ++id) {
        if (const CAdrGroupPcFax* group = m_pData->m_mapPcFaxGroup.Find(id)) {
            anyGroup = true;
            m_sort.m_names.SetAt(id, group->GetName());
        }
    }
    if (!anyGroup) {
        m_listGroups.EnableWindow(FALSE);
        m_btnMembership.EnableWindow(FALSE);
    }
    m_sort.Click(0, ADR_SORT_BY_NAME);
    return TRUE;
}

void CDlgPcFaxMember::FillGroupList() {
    (void)m_listGroups.DeleteAllItems();
    m_arGroupIds.RemoveAll();
    if (!m_pData) return;
    const WORD self = m_pEntry ? m_pEntry->GetId() : 0;
    for (WORD id = 1; id <= kPcFaxMaxId; ++id) {
        const CAdrGroupPcFax* group = m_pData->m_mapPcFaxGroup.Find(id);
        if (!group) continue;
        bool holds = false;
        POSITION pos = group->m_mapMembers.GetStartPosition();
        while (pos && !holds) {
            WORD member = 0;
            int mark = 0;
            group->m_mapMembers.GetNextAssoc(pos, member, mark);
            const CAdrMemberPcFax* entry = mark ? m_pData->m_mapPcFax.Find(member) : nullptr;
            holds = entry && entry->GetName() == m_strName && entry->GetId() == self;
        }
        if (!holds) continue;
        (void)AdrAppendMember(m_listGroups, id, group->GetName(), FALSE);
        (void)m_arGroupIds.Add(id);
    }
}

LRESULT CDlgPcFaxMember::UpdateTitle(WPARAM, LPARAM) {
    UpdateData(TRUE);
    CString title;
    title.Format(UINT(IDS_TITLE_PCFAX_ENTRY), m_strName.GetString());
    SetWindowText(title);
    return 1;
}

void CDlgPcFaxMember::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    m_sort.Click(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem, ADR_SORT_BY_NAME);
    *pResult = 0;
}

void CDlgPcFaxMember::OnGroupMembership() {
    AdrIdMembers selectable, current;
    for (WORD id = 1; id <= kPcFaxMaxId && m_pData; ++id)
        if (const CAdrGroupPcFax* group = m_pData->m_mapPcFaxGroup.Find(id)) (void)selectable.Add(_IDMEMBER{id, group->GetName()});
    for (INT_PTR i = 0; i < m_arGroupIds.GetSize() && m_pData; ++i)
        if (const CAdrGroupPcFax* group = m_pData->m_mapPcFaxGroup.Find(m_arGroupIds[i]))
            (void)current.Add(_IDMEMBER{m_arGroupIds[i], group->GetName()});
    _EDITMEMBERPARAM param;
    param.selectable = &selectable;
    param.current = &current;
    param.itemsAreGroups = 1;
    param.windowIcon = param.itemIcon = AdrLoadIcon(IDI_ED_PCFAX);
    GetWindowText(param.caption);
    param.namesOnly = 1;
    param.category = kPcFaxCategory;
    param.capacity = kPcFaxCapacity;
    AdrIdMembers result;
    CDlgAioPcEditMember dialog(param, &result, m_pData, this);
    if (dialog.DoModal() != IDOK) return;
    (void)m_listGroups.DeleteAllItems();
    m_arGroupIds.RemoveAll();
    for (INT_PTR i = 0; i < result.GetSize(); ++i) {
        (void)AdrAppendMember(m_listGroups, result[i].id, result[i].name, FALSE);
        (void)m_arGroupIds.Add(result[i].id);
    }
    m_sort.Again(ADR_SORT_BY_NAME);
}

void CDlgPcFaxMember::OnOK() {
    UpdateData(TRUE);
    UINT missing[2];
    int count = 0;
    if (m_strName.IsEmpty()) missing[count++] = IDS_FIELD_NAME;
    if (m_strNumber.IsEmpty()) missing[count++] = IDS_FIELD_PHONE;
    if (count) {
        ShowFillInMessage(missing, count);
        return;
    }
    if (!CheckAllowedChars(m_strName, WTEXT(""), ADR_CHARS_PRINTABLE)) {
        ShowInvalidCharsMessage(IDS_FIELD_NAME, IDS_HINT_PRINTABLE);
        AdrRefuseField(this, IDC_ED_NAME);
        return;
    }
    if (!CheckAllowedChars(m_strNumber, WTEXT("*#:=-"), ADR_CHARS_DIGITS)) {
        ShowInvalidCharsMessage(IDS_FIELD_PHONE, IDS_HINT_NUMBER);
        AdrRefuseField(this, IDC_ED_NUMBER);
        return;
    }
    for (WORD id = 1; id <= kPcFaxMaxId && m_pData; ++id) {
        if (id == m_wOriginalId) continue;
        const CAdrMemberPcFax* other = m_pData->m_mapPcFax.Find(id);
        if (!other || other->GetName() != m_strName || other->GetNumber() != m_strNumber) continue;
        if (AfxMessageBox(IDS_DUPLICATE_FAX, MB_YESNO) != IDYES) return;
        break;
    }
    if (m_pEntry) {
        m_pEntry->SetName(m_strName);
        m_pEntry->m_strNumber = m_strNumber;
        m_pEntry->m_strCompany = m_strCompany;
        m_pEntry->m_strNote = m_strNote;
        m_pEntry->m_nCommMode = 0;
        m_pEntry->m_tUpdated = AdrNow();
    }
    CDialog::OnOK();
}

void CDlgPcFaxMember::OnHelp() { AdrShowHelp(m_hWnd, kPcFaxEntryHelp); }
