// The address book program: its application object, main frame, document and the three views
// of the frame (the category tree, the entry list and the detail pane).
#pragma once

#include <afxcview.h>
#include <afxole.h>
#include <afxext.h>
#include <afxwin.h>

#include "adr_history.h"
#include "adr_io.h"
#include "contactbook_resource.h"

// The name of the single-instance mutex and of the main frame's window class.
extern const WCHAR kCbkInstanceName[];

class CContactbookApp : public CWinApp {
public:
    CContactbookApp();
    BOOL InitInstance() override;
    int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

    HINSTANCE m_hResourceLibrary = nullptr;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};

class CContactbookDoc : public CDocument {
    DECLARE_DYNCREATE(CContactbookDoc)
public:
    CContactbookDoc();
    ~CContactbookDoc() override;
    BOOL OnNewDocument() override { return TRUE; }
    BOOL OnOpenDocument(LPCWSTR) override { return TRUE; }

    CAdrHistory m_history;
    CAdrInputOutput m_io;
    BOOL m_bPcFaxModified = FALSE;
    BOOL m_bDeviceModified = FALSE;
    BOOL m_bDeviceRead = FALSE;
    BOOL m_bDeviceChecked = FALSE;
    CString m_strPcFaxPath;

protected:
    afx_msg void OnUpdateNeedsDevice(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCheckUpdate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnSavePcFax();
    afx_msg void OnSaveAll();
    afx_msg void OnNothingYet();
    DECLARE_MESSAGE_MAP()
};

class CCbkTreeView : public CTreeView {
    DECLARE_DYNCREATE(CCbkTreeView)
public:
    void OnInitialUpdate() override;
    HTREEITEM m_hBooks = nullptr, m_hPrinter = nullptr, m_hFax = nullptr, m_hEmail = nullptr, m_hServer = nullptr,
              m_hPcFax = nullptr;
};

class CCbkListView : public CListView {
    DECLARE_DYNCREATE(CCbkListView)
public:
    void OnInitialUpdate() override;
};

class CCbkDetailView : public CView {
    DECLARE_DYNCREATE(CCbkDetailView)
public:
    void OnDraw(CDC* pDC) override;
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

    CToolBar m_wndToolBar;
    CDialogBar m_wndSearchBar;
    CReBar m_wndReBar;
    CStatusBar m_wndStatusBar;
    CSplitterWnd m_wndOuter;
    CSplitterWnd m_wndInner;

protected:
    BOOL OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext) override;
    afx_msg int OnCreate(LPCREATESTRUCTW lpcs);
    DECLARE_MESSAGE_MAP()
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg() : CDialog(IDD_CBK_ABOUT) {}
    BOOL OnInitDialog() override;
};
