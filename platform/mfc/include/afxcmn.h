// The common controls' wrappers: image lists, list views, tree views, and the toolbar, rebar
// and status bar controls under the library's bars. Each is a window object over the control,
// whose calls are the control's messages.
#pragma once

#include "afxwin.h"

#include <commctrl.h>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    // Destroys the list it still holds.
    ~CImageList() override;

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    // A temporary object of the handle (freed by its next FromHandle call for another handle).
    static CImageList* FromHandle(HIMAGELIST hImageList);
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    // The new image's index, -1 when it cannot be added.
    int Add(HICON hIcon) { return ::ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
    int Add(HBITMAP hbmImage, HBITMAP hbmMask) { return ::ImageList_Add(m_hImageList, hbmImage, hbmMask); }
    int Add(HBITMAP hbmImage, COLORREF crMask) { return ::ImageList_AddMasked(m_hImageList, hbmImage, crMask); }
    BOOL Remove(int nImage) { return ::ImageList_Remove(m_hImageList, nImage); }
    COLORREF SetBkColor(COLORREF cr) { return ::ImageList_SetBkColor(m_hImageList, cr); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
        return ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
    }
    BOOL BeginDrag(int nImage, CPoint ptHotSpot) {
        return ::ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
    }
    static BOOL DragEnter(CWnd* pWndLock, CPoint point) {
        return ::ImageList_DragEnter(pWndLock ? pWndLock->m_hWnd : nullptr, point.x, point.y);
    }
    static BOOL DragMove(CPoint pt) { return ::ImageList_DragMove(pt.x, pt.y); }
    static BOOL DragLeave(CWnd* pWndLock) { return ::ImageList_DragLeave(pWndLock ? pWndLock->m_hWnd : nullptr); }
    static BOOL DragShowNolock(BOOL bShow) { return ::ImageList_DragShowNolock(bShow); }
    static void EndDrag() { ::ImageList_EndDrag(); }
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT, 0, 0)); }
    int InsertItem(const LVITEMW* pItem) { return int(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    int InsertItem(int nItem, LPCWSTR lpszItem);
    int InsertItem(int nItem, LPCWSTR lpszItem, int nImage);
    BOOL DeleteItem(int nItem) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(nItem), 0)); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS, 0, 0)); }
    BOOL GetItem(LVITEMW* pItem) const { return BOOL(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const LVITEMW* pItem) { return BOOL(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItemText(int nItem, int nSubItem, LPCWSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPWSTR lpszText, int nLen) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const {
        return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(nItem), LPARAM(nMask)));
    }
    int GetNextItem(int nItem, int nFlags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(nItem), LPARAM(nFlags))); }
    UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT, 0, 0)); }
    // The selected rows in order: the position before the first, then each row's index.
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
        return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(nItem), LPARAM(bPartialOK)));
    }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int FindItem(LVFINDINFOW* pFindInfo, int nStart = -1) const {
        return int(SendMessage(LVM_FINDITEMW, WPARAM(nStart), reinterpret_cast<LPARAM>(pFindInfo)));
    }
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
        return BOOL(SendMessage(LVM_SORTITEMS, WPARAM(dwData), reinterpret_cast<LPARAM>(pfnCompare)));
    }
    int GetTopIndex() const { return int(SendMessage(LVM_GETTOPINDEX, 0, 0)); }
    int GetCountPerPage() const { return int(SendMessage(LVM_GETCOUNTPERPAGE, 0, 0)); }

    int InsertColumn(int nCol, const LVCOLUMNW* pColumn) {
        return int(SendMessage(LVM_INSERTCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    int InsertColumn(int nCol, LPCWSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(nCol), 0)); }
    BOOL GetColumn(int nCol, LVCOLUMNW* pColumn) const {
        return BOOL(SendMessage(LVM_GETCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    BOOL SetColumn(int nCol, const LVCOLUMNW* pColumn) {
        return BOOL(SendMessage(LVM_SETCOLUMNW, WPARAM(nCol), reinterpret_cast<LPARAM>(pColumn)));
    }
    int GetColumnWidth(int nCol) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(nCol), 0)); }
    BOOL SetColumnWidth(int nCol, int cx) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(nCol), LPARAM(cx))); }
    // The list's header control (the thread's object, or a temporary one).
    CWnd* GetHeaderCtrl() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER, 0, 0))); }

    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    DWORD SetExtendedStyle(DWORD dwNewStyle) {
        return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(dwNewStyle)));
    }
    DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    HTREEITEM InsertItem(LPTVINSERTSTRUCTW lpInsertStruct) {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(lpInsertStruct)));
    }
    HTREEITEM InsertItem(LPCWSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCWSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    BOOL DeleteItem(HTREEITEM hItem) { return BOOL(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hItem))); }
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    BOOL Expand(HTREEITEM hItem, UINT nCode) {
        return BOOL(SendMessage(TVM_EXPAND, WPARAM(nCode), reinterpret_cast<LPARAM>(hItem)));
    }
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
        return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, WPARAM(nCode), reinterpret_cast<LPARAM>(hItem)));
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    BOOL SelectItem(HTREEITEM hItem) {
        return BOOL(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem)));
    }
    BOOL GetItem(TVITEMW* pItem) const { return BOOL(SendMessage(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    BOOL SetItem(const TVITEMW* pItem) { return BOOL(SendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(pItem))); }
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, LPCWSTR lpszItem);
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
        return UINT(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(hItem), LPARAM(nStateMask)));
    }
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    UINT GetCount() const { return UINT(SendMessage(TVM_GETCOUNT, 0, 0)); }
    BOOL EnsureVisible(HTREEITEM hItem) { return BOOL(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(hItem))); }
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
};

// The bars' controls, for a bar's GetToolBarCtrl, GetReBarCtrl and GetStatusBarCtrl.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    DWORD SetExtendedStyle(DWORD dwExStyle) { return DWORD(SendMessage(TB_SETEXTENDEDSTYLE, 0, LPARAM(dwExStyle))); }
    CImageList* SetImageList(CImageList* pImageList);
    int GetButtonCount() const { return int(SendMessage(TB_BUTTONCOUNT, 0, 0)); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const {
        return BOOL(SendMessage(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpButton)));
    }
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return BOOL(SendMessage(TB_ENABLEBUTTON, WPARAM(nID), MAKELPARAM(bEnable, 0))); }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return BOOL(SendMessage(TB_CHECKBUTTON, WPARAM(nID), MAKELPARAM(bCheck, 0))); }
    BOOL IsButtonEnabled(int nID) const { return BOOL(SendMessage(TB_ISBUTTONENABLED, WPARAM(nID), 0)); }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
        return BOOL(SendMessage(TB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    BOOL GetMaxSize(LPSIZE pSize) const { return BOOL(SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(pSize))); }
    int CommandToIndex(UINT nID) const { return int(SendMessage(TB_COMMANDTOINDEX, WPARAM(nID), 0)); }
    void AutoSize() { (void)SendMessage(TB_AUTOSIZE, 0, 0); }
};

class CReBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CReBarCtrl)
public:
    UINT GetBandCount() const { return UINT(SendMessage(RB_GETBANDCOUNT, 0, 0)); }
    BOOL GetBandInfo(UINT uBand, REBARBANDINFOW* prbbi) const {
        return BOOL(SendMessage(RB_GETBANDINFOW, WPARAM(uBand), reinterpret_cast<LPARAM>(prbbi)));
    }
    BOOL SetBandInfo(UINT uBand, REBARBANDINFOW* prbbi) {
        return BOOL(SendMessage(RB_SETBANDINFOW, WPARAM(uBand), reinterpret_cast<LPARAM>(prbbi)));
    }
    BOOL InsertBand(UINT uIndex, REBARBANDINFOW* prbbi) {
        return BOOL(SendMessage(RB_INSERTBANDW, WPARAM(uIndex), reinterpret_cast<LPARAM>(prbbi)));
    }
    BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return BOOL(SendMessage(RB_SHOWBAND, WPARAM(uBand), LPARAM(fShow))); }
    int IDToIndex(UINT uBandID) const { return int(SendMessage(RB_IDTOINDEX, WPARAM(uBandID), 0)); }
    void MaximizeBand(UINT uBand);
};

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    BOOL SetParts(int nParts, const int* pWidths) {
        return BOOL(SendMessage(SB_SETPARTS, WPARAM(nParts), reinterpret_cast<LPARAM>(pWidths)));
    }
    BOOL SetText(LPCWSTR lpszText, int nPane, int nType) {
        return BOOL(SendMessage(SB_SETTEXTW, WPARAM(nPane | nType), reinterpret_cast<LPARAM>(lpszText)));
    }
    CString GetText(int nPane, int* pType = nullptr) const;
    void SetSimple(BOOL bSimple = TRUE) { (void)SendMessage(SB_SIMPLE, WPARAM(bSimple), 0); }
    BOOL IsSimple() const { return BOOL(SendMessage(SB_ISSIMPLE, 0, 0)); }
    BOOL GetRect(int nPane, LPRECT lpRect) const {
        return BOOL(SendMessage(SB_GETRECT, WPARAM(nPane), reinterpret_cast<LPARAM>(lpRect)));
    }
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
