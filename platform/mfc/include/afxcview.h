// Views that are a common control: the view's window is the control itself (a list view or a
// tree view), which paints itself; the control's wrapper reaches it.
#pragma once

#include "afxcmn.h"
#include "afxwin.h"

class CCtrlView : public CView {
    DECLARE_DYNCREATE(CCtrlView)
public:
    // The control's window class and the styles every view of this kind gets.
    CCtrlView(LPCWSTR lpszClass = nullptr, DWORD dwStyle = 0);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

protected:
    void OnDraw(CDC* pDC) override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CString m_strClass;
    DWORD m_dwDefaultStyle;
};

// A view that is a list-view control ("SysListView32").
class CListView : public CCtrlView {
    DECLARE_DYNCREATE(CListView)
public:
    CListView();
    ~CListView() override;
    CListCtrl& GetListCtrl() const;

private:
    mutable CListCtrl m_listCtrl;  // the view's own window, not in the handle map
};

// A view that is a tree-view control ("SysTreeView32").
class CTreeView : public CCtrlView {
    DECLARE_DYNCREATE(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;
    CTreeCtrl& GetTreeCtrl() const;

private:
    mutable CTreeCtrl m_treeCtrl;
};
