// The two-list membership dialog every entry and group editor opens, the group change
// confirmation, and the id/name member lists both sort by a header click with a mark.
#pragma once

#include "adr_data.h"
#include "dlg_ctrls.h"

#include <afxcmn.h>
#include <afxwin.h>

// One item of either list: an entry or group id and its name.
struct _IDMEMBER {
    WORD id = 0;
    CString name;
};
using AdrIdMembers = CArray<_IDMEMBER, const _IDMEMBER&>;

// What the opening editor tells the membership dialog.
struct _EDITMEMBERPARAM {
    AdrIdMembers* selectable = nullptr;
    AdrIdMembers* current = nullptr;
    WORD itemsAreGroups = 0;  // 1: the items are groups, the editor an entry editor
    HICON windowIcon = nullptr;
    CString caption;
    HICON itemIcon = nullptr;
    int namesOnly = 0;  // 1: one name column; 0: an ID column, then the name
    WORD category = 0;  // 0 device fax, 1 device e-mail, 3 PC-fax
    int capacity = 0;   // the most members one group holds
};

// The sort keys of a member list.
enum : WORD { ADR_SORT_BY_ID = 1, ADR_SORT_BY_NAME = 2 };

using AdrNameMap = CMap<WORD, WORD, CString, CString>;

// The context of one sort: the dialog, the direction and the key, with the dialog's names.
struct MemberSortParam {
    CWnd* owner = nullptr;
    int ascending = 1;
    WORD key = ADR_SORT_BY_ID;
    const AdrNameMap* names = nullptr;
};

// The user's locale comparison that ignores only the width of characters: -1, 0 or 1 (a failed
// comparison is 0).
int AdrCompareNames(LPCWSTR first, LPCWSTR second);
// The list-view callback over item data ids: by id, or by the names of MemberSortParam.
int CALLBACK AdrCompareMemberItems(LPARAM first, LPARAM second, LPARAM sortParam);

// The sort state of one list: the marked column and the direction of the next sort. A click on
// a new column sorts it ascending; each further click on it reverses.
class CAdrListSort {
public:
    CAdrListSort() { m_names.InitHashTable(17, FALSE); }
    // The header's marks: icon 181 (descending, image 0) and 182 (ascending, image 1).
    void Attach(CListCtrl* list, CWnd* owner);
    // The column click: the old column's mark cleared, the new one marked, the rows sorted.
    void Click(int column, WORD key);
    // The last sort again, in its direction (after the rows were refilled).
    void Again(WORD key);
    int Column() const { return m_nColumn; }
    BOOL NextAscending() const { return m_bAscending; }

    AdrNameMap m_names;

private:
    CListCtrl* m_pList = nullptr;
    CWnd* m_pOwner = nullptr;
    CImageList m_marks;
    int m_nColumn = 0;
    BOOL m_bAscending = TRUE;
};

// A 16 x 16 image list of the program's icons, in order; FALSE when the first does not load.
BOOL AdrMakeIconList(CImageList& list, const UINT* icons, int count);
// The program's 32 x 32 icon, or null.
HICON AdrLoadIcon(UINT id);
// Selects the edit's whole text, scrolls it into view and gives it the focus.
void AdrRefuseField(CWnd* dialog, int id);
// An item at the list's end: text, image 0 when the list has images, the id as its data, and
// the name as column 1 when the id is shown.
int AdrAppendMember(CListCtrl& list, WORD id, const CString& name, BOOL showId);

class CDlgAioPcEditMember : public CDialog {
public:
    // The block's arrays must live until the dialog has ended; the result is the caller's.
    CDlgAioPcEditMember(const _EDITMEMBERPARAM& param, AdrIdMembers* result, const CAdrData* data,
                        CWnd* parent = nullptr);
    ~CDlgAioPcEditMember() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape reaching the dialog as its Cancel while a drag runs ends the drag, not the dialog.
    void OnCancel() override;
    void OnAdd();
    void OnRemove();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnLeftColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnRightColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnListBeginDrag(WPARAM, LPARAM);
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void FillList(const AdrIdMembers* items, CListCtrl& list, const AdrIdMembers* exclude);
    void UpdateButtons();
    void MoveSelectedItems(CDlgListCtrl& source, CDlgListCtrl& destination);
    BOOL CanAddItems(int count, CListCtrl& source) const;
    WORD KeyOf(int column) const { return column == 0 && !m_param.namesOnly ? ADR_SORT_BY_ID : ADR_SORT_BY_NAME; }
    // 1 the left list, 2 the right one, 0 neither: by the cursor's screen position.
    int ListUnderCursor() const;
    // The list a relayed press came from: the one with the focus, else the one under the cursor.
    int RelayingList() const;
    void StartDrag(int source);
    void EndDrag();

    CButton m_btnAdd, m_btnRemove;
    CStatic m_staticLeft, m_staticRight;
    CDlgListCtrl m_listLeft, m_listRight;
    CString m_strLeft, m_strRight;
    _EDITMEMBERPARAM m_param;
    AdrIdMembers* m_pResult;
    const CAdrData* m_pData;
    CImageList m_imageItems;
    CAdrListSort m_sortLeft, m_sortRight;
    int m_nDragSource = 0;
    HIMAGELIST m_hDragImage = nullptr;
};

class CDlgGroupConfirm : public CDialog {
public:
    CDlgGroupConfirm(CString groupName, const AdrIdMembers* members, BOOL showIds, WORD iconId, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    WORD KeyOf(int column) const { return m_bShowIds && column == 0 ? ADR_SORT_BY_ID : ADR_SORT_BY_NAME; }

    CStatic m_staticIcon;
    CListCtrl m_listMembers;
    CString m_strMessage, m_strCount;
    HICON m_hItemIcon = nullptr;
    CImageList m_imageItems;
    BOOL m_bShowIds;
    const AdrIdMembers* m_pMembers;
    CString m_strGroupName;
    CString m_strCountFormat, m_strMessageFormat;
    CAdrListSort m_sort;
};
