// The fixture program's classes (see fixture_app.h).
#include "fixture_app.h"

#include <commctrl.h>

#include "mfc_app_fixture.h"

const WCHAR kFixtureClass[] = u"MfcAppFixture";

namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_VIEW};

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);  // every id here is in the fixture's string table
    return s;
}

}  // namespace

void FixtureSay(UINT nID) {
    if (CWnd* main = AfxGetMainWnd(); main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        static_cast<CFrameWnd*>(main)->SetMessageText(text(nID));
}

// --- The application ---
BEGIN_MESSAGE_MAP(CFixtureApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CFixtureApp::CFixtureApp() = default;

BOOL CFixtureApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{sizeof icc, 0xFF};
    (void)InitCommonControlsEx(&icc);
    if (!AfxOleInit()) {
        (void)AfxMessageBox(IDP_OLE_INIT_FAILED);
        return FALSE;
    }
    if (COleMessageFilter* filter = AfxOleGetMessageFilter()) filter->EnableNotRespondingDialog(FALSE);
    AfxEnableControlContainer();

    // One running copy: a second start brings the first one's frame forward and ends.
    m_hInstanceMutex = CreateMutexW(nullptr, TRUE, kFixtureClass);
    if (!m_hInstanceMutex) return FALSE;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND first = FindWindowW(kFixtureClass, nullptr)) {
            if (IsWindowVisible(first)) (void)::ShowWindow(first, SW_RESTORE);
            (void)SetForegroundWindow(first);
        }
        return FALSE;
    }

    SetRegistryKey(u"Corvane Fixtures");
    LoadStdProfileSettings(10);
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFixtureDoc), RUNTIME_CLASS(CFixtureFrame),
                                          RUNTIME_CLASS(CFixtureListView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    (void)m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

int CFixtureApp::ExitInstance() {
    if (m_hInstanceMutex) {
        (void)ReleaseMutex(m_hInstanceMutex);  // ours since it was made
        (void)CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}

void CFixtureApp::OnAppAbout() { FixtureSay(IDS_SAID_ABOUT); }

// --- The document ---
IMPLEMENT_DYNCREATE(CFixtureDoc, CDocument)

BEGIN_MESSAGE_MAP(CFixtureDoc, CDocument)
ON_COMMAND(ID_FIXTURE_SAVE_ALL, OnSaveAll)
ON_COMMAND(ID_FIXTURE_DELETE, OnDelete)
ON_COMMAND(ID_FIXTURE_NEW_FAX, OnNewFax)
ON_COMMAND(ID_FIXTURE_NEW_MAIL, OnNewMail)
ON_COMMAND(ID_FIXTURE_CHANGE, OnChange)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_FIXTURE_NEW, OnUpdateNew)
END_MESSAGE_MAP()

void CFixtureDoc::OnSaveAll() {
    ++m_nSaves;
    SetModifiedFlag(FALSE);
    FixtureSay(IDS_SAID_SAVE);
}

void CFixtureDoc::OnDelete() { FixtureSay(IDS_SAID_DELETE); }
void CFixtureDoc::OnNewFax() { FixtureSay(IDS_SAID_NEW_FAX); }
void CFixtureDoc::OnNewMail() { FixtureSay(IDS_SAID_NEW_MAIL); }

void CFixtureDoc::OnChange() {
    SetModifiedFlag();
    FixtureSay(IDS_SAID_CHANGE);
}

// Nothing is ever copied in the fixture: Paste stays off, in the menu and on the toolbar.
void CFixtureDoc::OnUpdatePaste(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

// The New button only opens its menu: it has no command of its own, yet it is on.
void CFixtureDoc::OnUpdateNew(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// --- The views ---
IMPLEMENT_DYNCREATE(CFixtureTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CFixtureTreeView, CTreeView)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
END_MESSAGE_MAP()

void CFixtureTreeView::OnInitialUpdate() {
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    (void)ModifyStyle(0, TVS_HASLINES | TVS_SHOWSELALWAYS);
    (void)tree.DeleteAllItems();
    HTREEITEM books = tree.InsertItem(text(IDS_NODE_BOOKS));
    HTREEITEM printer = tree.InsertItem(text(IDS_NODE_PRINTER), books);
    (void)tree.InsertItem(text(IDS_NODE_FAX), printer);
    (void)tree.InsertItem(text(IDS_NODE_MAIL), printer);
    (void)tree.InsertItem(text(IDS_NODE_PCFAX), books);
    (void)tree.Expand(books, TVE_EXPAND);
    (void)tree.Expand(printer, TVE_EXPAND);
    (void)tree.SelectItem(books);
}

void CFixtureTreeView::OnCopy() { FixtureSay(IDS_SAID_COPY_TREE); }

IMPLEMENT_DYNCREATE(CFixtureListView, CListView)

BEGIN_MESSAGE_MAP(CFixtureListView, CListView)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
END_MESSAGE_MAP()

void CFixtureListView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    CListCtrl& list = GetListCtrl();
    (void)ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS);
    (void)list.DeleteAllItems();
    while (list.DeleteColumn(0)) {
    }
    (void)list.InsertColumn(0, text(IDS_COLUMN_NAME), LVCFMT_LEFT, 180);
    (void)list.InsertColumn(1, text(IDS_COLUMN_NUMBER), LVCFMT_LEFT, 140);
    const struct {
        const char16_t* name;
        const char16_t* number;
    } rows[] = {{u"Head Office", u"0301 555 0100"}, {u"Branch North", u"0401 555 0177"}};
    int i = 0;
    for (const auto& r : rows) {
        (void)list.InsertItem(i, r.name);
        (void)list.SetItemText(i, 1, r.number);
        ++i;
    }
}

void CFixtureListView::OnCopy() { FixtureSay(IDS_SAID_COPY_LIST); }

IMPLEMENT_DYNCREATE(CFixtureNoteView, CView)

BEGIN_MESSAGE_MAP(CFixtureNoteView, CView)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
END_MESSAGE_MAP()

void CFixtureNoteView::OnDraw(CDC* pDC) {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
    // The dialogs' face at 8 points, as the rest of the window shows its texts.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"MS Shell Dlg");
    HGDIOBJ old = font ? pDC->SelectObject(font) : nullptr;
    (void)pDC->SetBkMode(TRANSPARENT);
    (void)pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    r.DeflateRect(8, 6);
    (void)pDC->DrawText(text(IDS_NOTE_TEXT), &r, DT_LEFT | DT_TOP | DT_WORDBREAK);
    if (font) {
        (void)pDC->SelectObject(old);
        (void)DeleteObject(font);
    }
}

void CFixtureNoteView::OnCopy() { FixtureSay(IDS_SAID_COPY_NOTE); }

// --- The frame ---
IMPLEMENT_DYNCREATE(CFixtureFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CFixtureFrame, CFrameWnd)
ON_WM_CREATE()
ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnToolbarDropDown)
ON_COMMAND(ID_FIXTURE_OPTIONS, OnOptions)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_VIEW, OnUpdateViewIndicator)
END_MESSAGE_MAP()

BOOL CFixtureFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // The caption is the program's title alone; the class is the program's own, which a second
    // start finds, a copy of the library's frame class.
    cs.style &= ~FWS_ADDTOTITLE;
    cs.x = 40;
    cs.y = 30;
    cs.cx = 760;
    cs.cy = 520;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
    wc.lpszClassName = kFixtureClass;
    if (!AfxRegisterClass(&wc)) return FALSE;
    cs.lpszClass = kFixtureClass;
    return TRUE;
}

int CFixtureFrame::OnCreate(LPCREATESTRUCTW lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    (void)m_wndToolBar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    m_wndToolBar.SetButtonStyle(m_wndToolBar.CommandToIndex(ID_FIXTURE_NEW), BTNS_WHOLEDROPDOWN);
    if (!m_wndSearchBar.Create(this, IDD_SEARCH_BAR, CBRS_TOP, AFX_IDW_DIALOGBAR)) return -1;
    if (!m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar) || !m_wndReBar.AddBar(&m_wndSearchBar))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 2)) return -1;
    RecalcLayout();
    return 0;
}

BOOL CFixtureFrame::OnCreateClient(LPCREATESTRUCTW, CCreateContext* pContext) {
    // The tree on the left, 250 pixels wide; on the right the list, 200 pixels high, over the note.
    return m_wndOuter.CreateStatic(this, 1, 2) &&
           m_wndOuter.CreateView(0, 0, RUNTIME_CLASS(CFixtureTreeView), CSize(250, 0), pContext) &&
           m_wndInner.CreateStatic(&m_wndOuter, 2, 1, WS_CHILD | WS_VISIBLE, UINT(m_wndOuter.IdFromRowCol(0, 1))) &&
           m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CFixtureListView), CSize(0, 200), pContext) &&
           m_wndInner.CreateView(1, 0, RUNTIME_CLASS(CFixtureNoteView), CSize(0, 0), pContext);
}

BOOL CFixtureFrame::PreTranslateMessage(MSG* pMsg) {
    // Tab moves between the tree and the list, outside the search bar.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && !::IsChild(m_wndSearchBar.m_hWnd, pMsg->hwnd)) {
        CView* tree = static_cast<CView*>(m_wndOuter.GetPane(0, 0));
        CView* list = static_cast<CView*>(m_wndInner.GetPane(0, 0));
        SetActiveView(GetActiveView() == tree ? list : tree);
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
}

void CFixtureFrame::OnToolbarDropDown(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* n = reinterpret_cast<NMTOOLBARW*>(pNMHDR);
    *pResult = TBDDRET_DEFAULT;
    if (n->iItem != ID_FIXTURE_NEW) return;
    CRect button;
    m_wndToolBar.GetItemRect(m_wndToolBar.CommandToIndex(ID_FIXTURE_NEW), &button);
    m_wndToolBar.ClientToScreen(&button);
    CMenu menu;
    if (!menu.LoadMenu(IDR_NEW_MENU)) return;
    // Under the button, from its lower-left corner, never over it.
    TPMPARAMS keepOff{sizeof keepOff, button};
    (void)menu.GetSubMenu(0)->TrackPopupMenuEx(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, button.left, button.bottom,
                                               this, &keepOff);
}

void CFixtureFrame::OnOptions() {
    COptionsDlg dialog(this);
    dialog.m_name = u"Head Office";
    dialog.m_count = 2;
    if (dialog.DoModal() == IDOK) FixtureSay(IDS_SAID_OPTIONS);
}

void CFixtureFrame::OnUpdateViewIndicator(CCmdUI* pCmdUI) {
    CView* view = GetActiveView();
    UINT name = IDS_VIEW_NOTE;
    if (view && view->IsKindOf(RUNTIME_CLASS(CFixtureTreeView))) name = IDS_VIEW_TREE;
    else if (view && view->IsKindOf(RUNTIME_CLASS(CFixtureListView))) name = IDS_VIEW_LIST;
    pCmdUI->SetText(text(name));
}

// --- The options dialog ---
COptionsDlg::COptionsDlg(CWnd* pParent) : CDialog(IDD_OPTIONS, pParent) {}

void COptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 32);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDX_Radio(pDX, IDC_KIND_FAX, m_kind);
    DDX_Check(pDX, IDC_NOTIFY, m_notify);
}
