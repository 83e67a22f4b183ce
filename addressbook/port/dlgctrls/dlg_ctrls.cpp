// The address book dialogs' edit and list controls.
#include "dlg_ctrls.h"

#include <shellapi.h>

#include <vector>

IMPLEMENT_DYNAMIC(CDlgCtrlEdit, CEdit)

BEGIN_MESSAGE_MAP(CDlgCtrlEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, CDlgCtrlEdit::OnChange)
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

CDlgCtrlEdit::~CDlgCtrlEdit() = default;

void CDlgCtrlEdit::OnChange() {
    // Sent, not posted: the parent has taken the change before the edit goes on.
    if (const HWND parent = ::GetParent(m_hWnd)) (void)::SendMessageW(parent, WM_CTRLEDIT_CHANGE, 0, 0);
}

void CDlgCtrlEdit::OnDropFiles(HDROP hDropInfo) {
    if (!(GetStyle() & ES_READONLY)) {
        const UINT length = ::DragQueryFileW(hDropInfo, 0, nullptr, 0);
        if (length > 0) {
            std::vector<WCHAR> path(size_t(length) + 1, 0);
            if (::DragQueryFileW(hDropInfo, 0, path.data(), length + 1) > 0) SetWindowText(path.data());
        }
    }
    ::DragFinish(hDropInfo);
}

IMPLEMENT_DYNAMIC(CDlgListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CDlgListCtrl, CListCtrl)
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, CDlgListCtrl::OnBeginDrag)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CDlgListCtrl::~CDlgListCtrl() = default;

void CDlgListCtrl::OnLButtonUp(UINT nFlags, CPoint) {
    // The list view still ends its own press, so a click selects; the dialog sees the release.
    (void)Default();
    if (const HWND parent = ::GetParent(m_hWnd)) (void)::SendMessageW(parent, WM_LBUTTONUP, WPARAM(nFlags), 0);
}

void CDlgListCtrl::OnMouseMove(UINT nFlags, CPoint) {
    // No hot tracking; only a move with the button held goes to the list view, whose drag
    // detection lives in its mouse moves.
    if (nFlags & MK_LBUTTON) (void)Default();
    if (const HWND parent = ::GetParent(m_hWnd)) (void)::SendMessageW(parent, WM_MOUSEMOVE, 0, 0);
}

void CDlgListCtrl::OnBeginDrag(NMHDR*, LRESULT* pResult) {
    if (const HWND parent = ::GetParent(m_hWnd)) (void)::SendMessageW(parent, WM_LISTCTRL_BEGINDRAG, 0, 0);
    *pResult = 0;
}

void CDlgListCtrl::OnLButtonDown(UINT, CPoint) { (void)Default(); }

void CDlgListCtrl::OnLButtonDblClk(UINT nFlags, CPoint) {
    if (const HWND parent = ::GetParent(m_hWnd)) (void)::SendMessageW(parent, WM_LBUTTONDBLCLK, WPARAM(nFlags), 0);
}
