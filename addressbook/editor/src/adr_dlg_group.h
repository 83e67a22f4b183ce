// The group editors: the device fax group (template 166) and its twin the device e-mail group
// (167), one body told by a table of their differences, and the PC-fax group (163). Each edits
// the caller's working copy of the group in place and asks to confirm the members before it
// closes on a changed group.
#pragma once

#include "adr_dlg_member.h"

struct AdrAioGroupKind {
    UINT templateId;
    WORD maxGroup;
    LPCWSTR idFormat;
    int idLimit;
    WORD maxEntry;
    int capacity;
    WORD category;
    UINT iconId;
    UINT titleId;
    DWORD helpContext;
};
extern const AdrAioGroupKind kAdrFaxGroupKind;
extern const AdrAioGroupKind kAdrEmailGroupKind;

class CDlgAioGroupBase : public CDialog {
public:
    ~CDlgAioGroupBase() override;

protected:
    CDlgAioGroupBase(const AdrAioGroupKind& kind, CAdrData* data, CAdrGroup* group, CAdrGroup* groupAtOpen);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnGroupMembership();
    void OnSpecifyNumber();
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnEditChanged(WPARAM = 0, LPARAM = 0);
    void OnHelp();
    DECLARE_MESSAGE_MAP()

    virtual const CAdrGroup* StoredGroup(WORD id) const = 0;
    virtual const CAdrMember* StoredEntry(WORD id) const = 0;
    // The group class's own copy and comparison.
    virtual void CopyGroup(CAdrGroup* to, const CAdrGroup* from) const = 0;
    virtual BOOL SameGroup(const CAdrGroup* a, const CAdrGroup* b) const = 0;

    void FillMemberList();
    WORD KeyOf(int column) const { return column == 0 ? ADR_SORT_BY_ID : ADR_SORT_BY_NAME; }

    const AdrAioGroupKind& m_kind;
    CDlgCtrlEdit m_editGroupId, m_editGroupName;
    CListCtrl m_listMembers;
    CButton m_btnOK, m_btnMembership;
    int m_bSpecifyId = 0;
    CString m_strGroupName, m_strGroupId;
    BOOL m_bMembersRefreshed = FALSE;
    CImageList m_imageItems;
    CAdrData* m_pData;
    CAdrGroup* m_pGroup;
    CAdrListSort m_sort;
    CString m_strOriginalId;
    CAdrGroup* m_pGroupAtOpen;  // owned
};

class CDlgAioFaxEditGroup : public CDlgAioGroupBase {
public:
    CDlgAioFaxEditGroup(CAdrData* data, CAdrGroupAioFax* group);

protected:
    const CAdrGroup* StoredGroup(WORD id) const override { return m_pData ? m_pData->m_mapAioFaxGroup.Find(id) : nullptr; }
    const CAdrMember* StoredEntry(WORD id) const override { return m_pData ? m_pData->m_mapAioFax.Find(id) : nullptr; }
    void CopyGroup(CAdrGroup* to, const CAdrGroup* from) const override {
        static_cast<CAdrGroupAioFax*>(to)->CopyFrom(static_cast<const CAdrGroupAioFax*>(from));
    }
    BOOL SameGroup(const CAdrGroup* a, const CAdrGroup* b) const override {
        return static_cast<const CAdrGroupAioFax*>(a)->IsEqual(static_cast<const CAdrGroupAioFax*>(b));
    }
};

class CDlgAioEmailEditGroup : public CDlgAioGroupBase {
public:
    CDlgAioEmailEditGroup(CAdrData* data, CAdrGroupAioEmail* group);

protected:
    const CAdrGroup* StoredGroup(WORD id) const override { return m_pData ? m_pData->m_mapAioEmailGroup.Find(id) : nullptr; }
    const CAdrMember* StoredEntry(WORD id) const override { return m_pData ? m_pData->m_mapAioEmail.Find(id) : nullptr; }
    void CopyGroup(CAdrGroup* to, const CAdrGroup* from) const override {
        static_cast<CAdrGroupAioEmail*>(to)->CopyFrom(static_cast<const CAdrGroupAioEmail*>(from));
    }
    BOOL SameGroup(const CAdrGroup* a, const CAdrGroup* b) const override {
        return static_cast<const CAdrGroupAioEmail*>(a)->IsEqual(static_cast<const CAdrGroupAioEmail*>(b));
    }
};

class CDlgPcFaxGroup : public CDialog {
public:
    CDlgPcFaxGroup(CAdrData* data, CAdrGroupPcFax* group);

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
    void FillMemberList();

    CButton m_btnOK, m_btnMembership;
    CListCtrl m_listMembers;
    CDlgCtrlEdit m_editName;
    CString m_strName;
    CAdrData* m_pData;
    CAdrGroupPcFax* m_pGroup;
    BOOL m_bMembersLoaded = FALSE;
    CImageList m_imageItems;
    CAdrListSort m_sort;
    CAdrGroupPcFax m_originalGroup;
};
