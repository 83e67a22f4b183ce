// The entry editors: a device fax entry (template 135) and its twin the device e-mail entry
// (139), which share one body told by a table of their differences, and the PC-fax entry (141).
// Each reads the data set snapshot it is given and writes only the entry object, on OK.
#pragma once

#include "adr_dlg_member.h"

// What tells the device fax entry editor from the e-mail one.
struct AdrAioEntryKind {
    UINT templateId;
    WORD maxId;        // the entry ids 1..maxId
    WORD maxGroup;     // the group ids 1..maxGroup
    UINT idFieldName;  // the number's name in the "Fill in" message
    int secondControl;
    int secondLimit;
    UINT secondName;
    int secondClass;
    LPCWSTR secondExtra;
    UINT secondHint;
    UINT duplicateId;
    UINT iconId;
    UINT titleId;
    WORD category;  // of the membership dialog's capacity check
    int capacity;
    DWORD helpContext;
};
extern const AdrAioEntryKind kAdrFaxEntryKind;
extern const AdrAioEntryKind kAdrEmailEntryKind;

class CDlgAioEntryBase : public CDialog {
public:
    // Appends the membership ids, in the list's insertion order.
    void GetGroupIds(CArray<WORD, WORD>& out) const;

protected:
    CDlgAioEntryBase(const AdrAioEntryKind& kind, CAdrData* data, CAdrMemberTwoText* entry, CString* second);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnGroupMembership();
    void OnSpecifyNumber();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnEditChanged(WPARAM, LPARAM);
    void OnHelp();
    DECLARE_MESSAGE_MAP()

    // The data set's entry and group of this kind with the id, or null.
    virtual const CAdrMemberTwoText* Entry(WORD id) const = 0;
    virtual const CAdrGroup* Group(WORD id) const = 0;

    BOOL CheckRequiredFields();
    void FillMembershipList();
    void SortMembershipList();
    WORD KeyOf(int column) const { return column == 0 ? ADR_SORT_BY_ID : ADR_SORT_BY_NAME; }

    const AdrAioEntryKind& m_kind;
    CDlgCtrlEdit m_editNumber;
    CListCtrl m_listGroups;
    CButton m_btnOK;
    CEdit m_editSecond;
    CDlgCtrlEdit m_editName;
    CButton m_btnMembership;
    int m_bSpecifyNumber = 0;
    CString m_strName, m_strSecond, m_strNumber;
    CAdrData* m_pData;
    CAdrMemberTwoText* m_pEntry;
    CString* m_pEntrySecond;
    CArray<WORD, WORD> m_arGroupIds;
    CImageList m_imageItems;
    CAdrListSort m_sort;
    CString m_strInitialNumber;
    WORD m_wInitialId;
};

class CDlgAioFaxMember : public CDlgAioEntryBase {
public:
    CDlgAioFaxMember(CAdrData* data, CAdrMemberAioFax* entry)
        : CDlgAioEntryBase(kAdrFaxEntryKind, data, entry, &entry->m_strNumber) {}

protected:
    const CAdrMemberTwoText* Entry(WORD id) const override { return m_pData ? m_pData->m_mapAioFax.Find(id) : nullptr; }
    const CAdrGroup* Group(WORD id) const override { return m_pData ? m_pData->m_mapAioFaxGroup.Find(id) : nullptr; }
};

class CDlgAioEmailMember : public CDlgAioEntryBase {
public:
    CDlgAioEmailMember(CAdrData* data, CAdrMemberAioEmail* entry)
        : CDlgAioEntryBase(kAdrEmailEntryKind, data, entry, &entry->m_strAddress) {}

protected:
    const CAdrMemberTwoText* Entry(WORD id) const override { return m_pData ? m_pData->m_mapAioEmail.Find(id) : nullptr; }
    const CAdrGroup* Group(WORD id) const override { return m_pData ? m_pData->m_mapAioEmailGroup.Find(id) : nullptr; }
};

class CDlgPcFaxMember : public CDialog {
public:
    CDlgPcFaxMember(CAdrData* data, CAdrMemberPcFax* entry);
    void GetGroupIds(CArray<WORD, WORD>& out) const;

    static constexpr int kNameLimit = 32, kNumberLimit = 50, kCompanyLimit = 64, kNoteLimit = 254;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnGroupMembership();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT UpdateTitle(WPARAM = 0, LPARAM = 0);
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void FillGroupList();

    CButton m_btnMembership, m_btnOK;
    CListCtrl m_listGroups;
    CEdit m_editNote, m_editNumber, m_editCompany;
    CDlgCtrlEdit m_editName;
    CString m_strName, m_strNumber, m_strCompany, m_strNote;
    CAdrData* m_pData;
    CAdrMemberPcFax* m_pEntry;
    CArray<WORD, WORD> m_arGroupIds;
    CImageList m_imageItems;
    CAdrListSort m_sort;
    WORD m_wOriginalId;
};
