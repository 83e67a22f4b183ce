// The class library's fixture program, as the suite's programs build theirs on the library: an
// application that keeps to one running copy, a single-document template whose frame carries a
// menu, accelerators, a rebar with a toolbar and a search bar, a status bar and two splitters
// with a tree, a list and a note view, a document that handles most commands, and an options
// dialog with data exchange. Every handler says in status pane 0 who it is.
#pragma once

#include <afxcview.h>
#include <afxext.h>
#include <afxole.h>
#include <afxwin.h>

// The fixture's frame window class (and its single-instance mutex), found by a second start.
extern const WCHAR kFixtureClass[];

class CFixtureApp : public CWinApp {
public:
    CFixtureApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    HANDLE m_hInstanceMutex = nullptr;
};

class CFixtureDoc : public CDocument {
    DECLARE_DYNCREATE(CFixtureDoc)
public:
    int m_nSaves = 0;

protected:
    afx_msg void OnSaveAll();
    afx_msg void OnDelete();
    afx_msg void OnNewFax();
    afx_msg void OnNewMail();
    afx_msg void OnChange();
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNew(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

class CFixtureTreeView : public CTreeView {
    DECLARE_DYNCREATE(CFixtureTreeView)
public:
    void OnInitialUpdate() override;

protected:
    afx_msg void OnCopy();
    DECLARE_MESSAGE_MAP()
};

class CFixtureListView : public CListView {
    DECLARE_DYNCREATE(CFixtureListView)
public:
    void OnInitialUpdate() override;

protected:
    afx_msg void OnCopy();
    DECLARE_MESSAGE_MAP()
};

class CFixtureNoteView : public CView {
    DECLARE_DYNCREATE(CFixtureNoteView)

protected:
    void OnDraw(CDC* pDC) override;
    afx_msg void OnCopy();
    DECLARE_MESSAGE_MAP()
};

class CFixtureFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CFixtureFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CToolBar m_wndToolBar;
    CDialogBar m_wndSearchBar;
    CReBar m_wndReBar;
    CStatusBar m_wndStatusBar;
    CSplitterWnd m_wndOuter;
    CSplitterWnd m_wndInner;

protected:
    BOOL OnCreateClient(LPCREATESTRUCTW lpcs, CCreateContext* pContext) override;
    afx_msg int OnCreate(LPCREATESTRUCTW lpcs);
    afx_msg void OnToolbarDropDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnOptions();
    afx_msg void OnUpdateViewIndicator(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};

// The options dialog: a name of at most 32 characters, a count, a kind of three and a check box.
class COptionsDlg : public CDialog {
public:
    explicit COptionsDlg(CWnd* pParent = nullptr);
    CString m_name;
    int m_count = 0;
    int m_kind = 0;
    int m_notify = 0;
    CEdit m_nameEdit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The frame's handlers and the document's say who they are in status pane 0.
void FixtureSay(UINT nID);
