// The address book program's classes.
#include "contactbook_app.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "cbk_language.h"
#include "wtext.h"

const WCHAR kCbkInstanceName[] = WTEXT("Contact Ledger Corvane M714e");

namespace {

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);  // a missing string shows as nothing rather than ending the program
    return s;
}

constexpr UINT kIndicators[] = {ID_SEPARATOR};

}  // namespace

// --- The application ---
BEGIN_MESSAGE_MAP(CContactbookApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CContactbookApp::CContactbookApp() = default;

BOOL CContactbookApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{sizeof icc, 0xFF};
    (void)InitCommonControlsEx(&icc);
    if (!AfxOleInit()) {
        (void)AfxMessageBox(IDS_OLE_INIT_FAILED);
        return FALSE;
    }
    if (COleMessageFilter* filter = AfxOleGetMessageFilter()) filter->EnableNotRespondingDialog(FALSE);
    AfxEnableControlContainer();

    // One copy per session: the mutex is kept for the life of the process; a second start
    // brings the first one's frame forward and ends without a window of its own.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kCbkInstanceName);
    if (!mutex) return FALSE;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND first = FindWindowW(kCbkInstanceName, nullptr)) {
            if (IsWindowVisible(first)) (void)::ShowWindow(first, SW_RESTORE);
            (void)SetForegroundWindow(first);
        }
        return FALSE;
    }

    m_hResourceLibrary = CbkLoadResourceLibrary();
    SetRegistryKey(IDS_REGISTRY_KEY);
    // The per-user values live directly in HKCU\Software\<string 61210>\<the program's title>,
    // "Contact Ledger" in every language.
    LoadStdProfileSettings(10);
    AddDocTemplate(new CSingleDocTemplate(IDR_CONTACTBOOK, RUNTIME_CLASS(CContactbookDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CCbkListView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    (void)m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

// Every message box carries the localised program title of the resource module in use.
int CContactbookApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
    LPCWSTR stored = m_pszAppName;
    const CString title = text(AFX_IDS_APP_TITLE);
    m_pszAppName = title.IsEmpty() ? stored : title.GetString();
    const int answer = CWinApp::DoMessageBox(lpszPrompt, nType, nIDPrompt);
    m_pszAppName = stored;
    return answer;
}

void CContactbookApp::OnAppAbout() {
    CAboutDlg about;
    (void)about.DoModal();
}

// --- The About box ---
BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CString model = text(IDS_MODEL_NAME);
    if (!model.IsEmpty()) SetDlgItemText(IDC_ABOUT_MODEL, model);
    SetDlgItemText(IDC_ABOUT_PRODUCT, text(IDR_CONTACTBOOK).SpanExcluding(WTEXT("\n")));
    // "Version <ProductVersion>" of the first translation of the program file that has one.
    WCHAR path[MAX_PATH] = {};
    if (GetModuleFileNameW(nullptr, path, MAX_PATH)) {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path, &handle);
        if (size) {
            std::vector<BYTE> block(size);
            if (GetFileVersionInfoW(path, 0, size, block.data())) {
                struct Translation {
                    WORD language, codePage;
                };
                Translation* list = nullptr;
                UINT bytes = 0;
                if (VerQueryValueW(block.data(), WTEXT("\\VarFileInfo\\Translation"), reinterpret_cast<void**>(&list),
                                   &bytes)) {
                    for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
                        CString key;
                        key.Format(WTEXT("\\StringFileInfo\\%04x%04x\\ProductVersion"), list[i].language,
                                   list[i].codePage);
                        LPWSTR version = nullptr;
                        UINT length = 0;
                        if (VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&version), &length) && version) {
                            CString line;
                            line.Format(text(IDS_VERSION_FORMAT), version);
                            SetDlgItemText(IDC_ABOUT_VERSION, line);
                            break;
                        }
                    }
                }
            }
        }
    }
    return TRUE;
}

// --- The document ---
IMPLEMENT_DYNCREATE(CContactbookDoc, CDocument)

BEGIN_MESSAGE_MAP(CContactbookDoc, CDocument)
ON_UPDATE_COMMAND_UI(ID_CBK_CHECK_UPDATE, OnUpdateCheckUpdate)
ON_UPDATE_COMMAND_UI(ID_CBK_SAVE_PRINTER, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_BACKUP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_RESTORE, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_FAX_ENTRY, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_FAX_GROUP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_EMAIL_ENTRY, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_EMAIL_GROUP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_SERVER, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_EMAIL_SETTINGS, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_PRINTER_DROP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_PCFAX_DROP, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateRedo)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
ON_COMMAND(ID_CBK_SAVE_PCFAX, OnSavePcFax)
ON_COMMAND(ID_CBK_SAVE_ALL, OnSaveAll)
END_MESSAGE_MAP()

CContactbookDoc::CContactbookDoc() : m_io(CbkGetLanguage()) {
    // A file named on the command line beats the one of the last run.
    CCommandLineInfo info;
    AfxGetApp()->ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen) m_strPcFaxPath = info.m_strFileName;
    if (m_strPcFaxPath.IsEmpty())
        m_strPcFaxPath = AfxGetApp()->GetProfileStringW(WTEXT(""), WTEXT("LastFileName"), WTEXT(""));
    CAdrData scratch;
    if (m_io.OpenBookFile(m_strPcFaxPath, &scratch, TRUE) != ADR_IO_OK) {
        m_strPcFaxPath.Empty();
        return;
    }
    if (!m_history.BeginEdit()) return;
    CAdrData* work = m_history.GetWork();
    for (WORD category : {WORD(ADR_PCFAX_MEMBER), WORD(ADR_PCFAX_GROUP), WORD(ADR_AIOFAX_MEMBER),
                          WORD(ADR_AIOFAX_GROUP), WORD(ADR_AIOEMAIL_MEMBER), WORD(ADR_AIOEMAIL_GROUP),
                          WORD(ADR_AIOSERVER_MEMBER)})
        work->ClearCategory(category);
    (void)m_history.MergeData(ADR_BOOK_ALL, 0, &scratch);
    (void)m_history.EndEdit(nullptr);
}

CContactbookDoc::~CContactbookDoc() {
    (void)AfxGetApp()->WriteProfileString(WTEXT(""), WTEXT("LastFileName"), m_strPcFaxPath);
}

void CContactbookDoc::OnUpdateNeedsDevice(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bDeviceRead); }

void CContactbookDoc::OnUpdateCheckUpdate(CCmdUI* pCmdUI) {
    // "Config" begins with the start-up read flag; without the value the device is not read.
    LPBYTE data = nullptr;
    UINT size = 0;
    BOOL retrieve = FALSE;
    if (AfxGetApp()->GetProfileBinary(WTEXT(""), WTEXT("Config"), &data, &size) && data && size >= 4)
        retrieve = data[0] | data[1] | data[2] | data[3];
    delete[] data;
    pCmdUI->Enable(retrieve);
}

void CContactbookDoc::OnUpdateUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_history.CanUndo()); }
void CContactbookDoc::OnUpdateRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_history.CanRedo()); }
void CContactbookDoc::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CContactbookDoc::OnUndo() { (void)m_history.Undo(); }
void CContactbookDoc::OnRedo() { (void)m_history.Redo(); }

void CContactbookDoc::OnSavePcFax() {
    CAdrData* current = m_history.GetCurrent();
    if (!current || m_strPcFaxPath.IsEmpty()) return;
    if (m_io.UpdateBookFile(current, m_strPcFaxPath) == ADR_IO_OK) m_bPcFaxModified = FALSE;
}

void CContactbookDoc::OnSaveAll() { OnSavePcFax(); }

void CContactbookDoc::OnNothingYet() {}

// --- The views ---
IMPLEMENT_DYNCREATE(CCbkTreeView, CTreeView)

void CCbkTreeView::OnInitialUpdate() {
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = GetTreeCtrl();
    (void)ModifyStyle(0, TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    (void)tree.DeleteAllItems();
    m_hBooks = tree.InsertItem(text(IDS_NODE_BOOKS));
    m_hPrinter = tree.InsertItem(text(IDS_NODE_PRINTER), m_hBooks);
    m_hFax = tree.InsertItem(text(IDS_NODE_FAX), m_hPrinter);
    m_hEmail = tree.InsertItem(text(IDS_NODE_EMAIL), m_hPrinter);
    m_hServer = tree.InsertItem(text(IDS_NODE_SERVER), m_hPrinter);
    m_hPcFax = tree.InsertItem(text(IDS_NODE_PCFAX), m_hBooks);
    (void)tree.Expand(m_hBooks, TVE_EXPAND);
    (void)tree.Expand(m_hPrinter, TVE_EXPAND);
    (void)tree.SelectItem(m_hBooks);
}

IMPLEMENT_DYNCREATE(CCbkListView, CListView)

void CCbkListView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    (void)ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SHOWSELALWAYS);
    CListCtrl& list = GetListCtrl();
    while (list.DeleteColumn(0)) {
    }
    (void)list.InsertColumn(0, text(IDS_FIELD_ID), LVCFMT_LEFT, 80);
    (void)list.InsertColumn(1, text(IDS_FIELD_NAME), LVCFMT_LEFT, 160);
}

IMPLEMENT_DYNCREATE(CCbkDetailView, CView)

void CCbkDetailView::OnDraw(CDC* pDC) {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
}

// --- The frame ---
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // The class has the program's instance name, which a second start looks for.
    cs.style &= ~FWS_ADDTOTITLE;
    // Until the stored position is read, the frame is centred on the work area.
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        cs.cx = std::min<LONG>(800, work.right - work.left);
        cs.cy = std::min<LONG>(560, work.bottom - work.top);
        cs.x = int(work.left + (work.right - work.left - cs.cx) / 2);
        cs.y = int(work.top + (work.bottom - work.top - cs.cy) / 2);
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
    wc.lpszClassName = kCbkInstanceName;
    if (!AfxRegisterClass(&wc)) return FALSE;
    cs.lpszClass = kCbkInstanceName;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCTW lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(IDR_CONTACTBOOK))
        return -1;
    (void)m_wndToolBar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    m_wndToolBar.SetButtonStyle(m_wndToolBar.CommandToIndex(ID_CBK_NEW_PRINTER_DROP), BTNS_WHOLEDROPDOWN);
    if (!m_wndSearchBar.Create(this, IDD_CBK_SEARCH_BAR, CBRS_TOP, AFX_IDW_DIALOGBAR)) return -1;
    if (!m_wndReBar.Create(this) || !m_wndReBar.AddBar(&m_wndToolBar) || !m_wndReBar.AddBar(&m_wndSearchBar))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 1)) return -1;
    RecalcLayout();
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCTW, CCreateContext* pContext) {
    // The tree on the left; on the right the list over the detail pane.
    return m_wndOuter.CreateStatic(this, 1, 2) &&
           m_wndOuter.CreateView(0, 0, RUNTIME_CLASS(CCbkTreeView), CSize(200, 0), pContext) &&
           m_wndInner.CreateStatic(&m_wndOuter, 2, 1, WS_CHILD | WS_VISIBLE, UINT(m_wndOuter.IdFromRowCol(0, 1))) &&
           m_wndInner.CreateView(0, 0, RUNTIME_CLASS(CCbkListView), CSize(0, 260), pContext) &&
           m_wndInner.CreateView(1, 0, RUNTIME_CLASS(CCbkDetailView), CSize(0, 0), pContext);
}
