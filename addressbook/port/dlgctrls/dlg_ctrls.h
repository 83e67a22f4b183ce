// The two control classes the address book dialogs bind to their controls: an edit that tells
// its dialog of every change of its text and takes a dropped file's path, and a list that hands
// its drag start, button release, mouse moves and double clicks to the dialog, which runs the
// drag between its lists itself.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

// Sent to the parent after every change of a CDlgCtrlEdit's text; wParam and lParam 0.
constexpr UINT WM_CTRLEDIT_CHANGE = WM_APP + 0x65;
// Sent to the parent when the user starts dragging out of a CDlgListCtrl; wParam and lParam 0.
constexpr UINT WM_LISTCTRL_BEGINDRAG = WM_USER + 100;

class CDlgCtrlEdit : public CEdit {
    DECLARE_DYNAMIC(CDlgCtrlEdit)
public:
    CDlgCtrlEdit() = default;
    ~CDlgCtrlEdit() override;

protected:
    // The parent sees WM_CTRLEDIT_CHANGE in place of EN_CHANGE.
    void OnChange();
    // The first file's full path becomes the text, unless the edit is read-only.
    afx_msg void OnDropFiles(HDROP hDropInfo);
    DECLARE_MESSAGE_MAP()
};

class CDlgListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CDlgListCtrl)
public:
    CDlgListCtrl() = default;
    ~CDlgListCtrl() override;

    // The list's own presentation, for any list view (attached or not): the columns (every
    // old one removed), the small icons of the items, and the header's images and sort marks.
    static void SetColumns(HWND list, const LPCWSTR* titles, const int* widths, int count);
    static void SetItemIcons(HWND list, HIMAGELIST icons);
    static void SetHeaderImages(HWND list, HIMAGELIST marks);
    // The column's title with header image `image` on its right; -1 the title alone.
    static void SetSortMark(HWND list, int column, int image);

protected:
    // The forwarded mouse messages carry no position: the parent reads the cursor itself.
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
