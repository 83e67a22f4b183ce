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

void CDlgListCtrl::SetColumns(HWND list, const LPCWSTR* titles, const int* widths, int count) {
    (void)::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    while (::SendMessageW(list, LVM_DELETECOLUMN, 0, 0)) {
    }
    for (int c = 0; c < count; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        col.fmt = LVCFMT_LEFT;
        col.cx = widths[c];
        col.pszText = const_cast<LPWSTR>(titles[c]);
        col.iSubItem = c;
        (void)::SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
}

void CDlgListCtrl::SetItemIcons(HWND list, HIMAGELIST icons) {
    (void)::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons));
}

void CDlgListCtrl::SetHeaderImages(HWND list, HIMAGELIST marks) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (header) (void)::SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(marks));
}

void CDlgListCtrl::SetSortMark(HWND list, int column, int image) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (!header || column < 0) return;
    HDITEMW item{};
    item.mask = HDI_FORMAT | (image >= 0 ? HDI_IMAGE : 0);
    item.fmt = HDF_LEFT | HDF_STRING | (image >= 0 ? HDF_IMAGE | HDF_BITMAP_ON_RIGHT : 0);
    item.iImage = image;
    (void)::SendMessageW(header, HDM_SETITEMW, WPARAM(column), reinterpret_cast<LPARAM>(&item));
}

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
