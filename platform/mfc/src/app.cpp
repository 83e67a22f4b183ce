// The application object and its thread: start-up (AfxWinInit, AfxWinMain), the message loop
// with its idle work, the message boxes every part of the application shows, and help.
#include "afx_state.h"

#include "mfc_state.h"

#include <cstdlib>
#include <cstring>

#ifndef WM_NCMOUSEMOVE
#define WM_NCMOUSEMOVE 0x00A0
#endif

namespace {

// The module's application object, made statically before WinMain runs.
CWinApp* gApp = nullptr;

LPWSTR duplicate(LPCWSTR text) {
    if (!text) return nullptr;
    const size_t n = wcslen(text);
    auto* copy = static_cast<LPWSTR>(std::malloc((n + 1) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text, (n + 1) * sizeof(WCHAR));
    return copy;
}

void replace(LPCWSTR& member, LPCWSTR text) {
    std::free(const_cast<LPWSTR>(member));
    member = duplicate(text);
}

}  // namespace

namespace afx {

void (*oleTerm)() = nullptr;

LPWSTR duplicateText(LPCWSTR text) { return duplicate(text); }

}  // namespace afx

// --- The thread ---
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() : m_nThreadID(GetCurrentThreadId()) {}

int CWinThread::Run() {
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        while (idle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++)) idle = FALSE;
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    if (::GetMessageW(&m_msgCur, nullptr, 0, 0) <= 0) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        (void)::TranslateMessage(&m_msgCur);
        (void)::DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg->hwnd) return FALSE;
    CWnd* main = GetMainWnd();
    const HWND mainHandle = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(mainHandle, pMsg)) return TRUE;
    // A modeless window of its own still takes the main window's accelerators.
    if (mainHandle && ::GetAncestor(pMsg->hwnd, GA_ROOT) != mainHandle) return main->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (m_nMsgLast == pMsg->message && m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // a caret's blink is no user's doing
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        CWnd* main = GetMainWnd();
        if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
            (void)AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    } else {
        CWnd::DeleteTempMap();
    }
    return lCount < 1;
}

int CWinThread::ExitInstance() { return int(m_msgCur.wParam); }

// --- The application ---
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName) {
    gApp = this;
    afx::state().thread = this;
    if (lpszAppName) m_pszAppName = duplicate(lpszAppName);
}

CWinApp::~CWinApp() {
    for (POSITION p = m_templateList.GetHeadPosition(); p;) delete static_cast<CDocTemplate*>(m_templateList.GetNext(p));
    m_templateList.RemoveAll();
    delete m_pRecentFileList;
    for (LPCWSTR* s : {&m_pszAppName, &m_pszRegistryKey, &m_pszProfileName, &m_pszExeName, &m_pszHelpFilePath}) {
        std::free(const_cast<LPWSTR>(*s));
        *s = nullptr;
    }
    if (gApp == this) gApp = nullptr;
    if (afx::state().thread == this) afx::state().thread = nullptr;
}

void CWinApp::SetCurrentHandles() {
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    CString full(path);
    int slash = full.ReverseFind('\\');
    if (full.ReverseFind('/') > slash) slash = full.ReverseFind('/');
    CString base = full.Mid(slash + 1);
    if (const int dot = base.ReverseFind('.'); dot > 0) base = base.Left(dot);
    if (!m_pszExeName) replace(m_pszExeName, base);
    if (!m_pszAppName) {
        const CString title = afx::frameworkString(AFX_IDS_APP_TITLE);
        replace(m_pszAppName, title.IsEmpty() ? base.GetString() : title.GetString());
    }
    CString stem = full;
    if (const int dot = stem.ReverseFind('.'); dot > slash) stem = stem.Left(dot);
    if (!m_pszHelpFilePath) replace(m_pszHelpFilePath, stem + (m_eHelpType == afxHTMLHelp ? u".CHM" : u".HLP"));
    if (!m_pszProfileName) replace(m_pszProfileName, CString(m_pszExeName) + u".INI");
}

void CWinApp::EnableHtmlHelp() {
    m_eHelpType = afxHTMLHelp;
    if (!m_pszHelpFilePath) return;
    CString path(m_pszHelpFilePath);
    if (const int dot = path.ReverseFind('.'); dot > 0 && path.Mid(dot).CompareNoCase(u".HLP") == 0)
        replace(m_pszHelpFilePath, path.Left(dot) + u".CHM");
}

int CWinApp::Run() {
    // Nothing to drive: a program without a main window ends at once, as on Windows it would
    // end once it has no window left.
    if (!m_pMainWnd) (void)::PostQuitMessage(0);
    return CWinThread::Run();
}

int CWinApp::ExitInstance() {
    if (m_bStdProfileLoaded) SaveStdProfileSettings();
    if (afx::oleTerm) {
        afx::oleTerm();
        afx::oleTerm = nullptr;
    }
    return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CWinThread::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (!pTemplate) return;
    pTemplate->LoadTemplate();
    m_templateList.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR lpszFileName) {
    POSITION p = m_templateList.GetHeadPosition();
    if (!p) return nullptr;
    return static_cast<CDocTemplate*>(m_templateList.GetNext(p))->OpenDocumentFile(lpszFileName);
}

void CWinApp::OnFileNew() {
    POSITION p = m_templateList.GetHeadPosition();
    if (p) (void)static_cast<CDocTemplate*>(m_templateList.GetNext(p))->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) (void)m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_FINDER); }

BOOL CWinApp::SaveAllModified() {
    for (POSITION p = m_templateList.GetHeadPosition(); p;)
        if (!static_cast<CDocTemplate*>(m_templateList.GetNext(p))->SaveAllModified()) return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (POSITION p = m_templateList.GetHeadPosition(); p;)
        static_cast<CDocTemplate*>(m_templateList.GetNext(p))->CloseAllDocuments(bEndSession);
}

int CWinApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT) {
    // A box without an icon gets the library's: a warning for OK and OK/Cancel, a question for
    // Yes/No and Yes/No/Cancel.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    HWND owner = ::GetActiveWindow();
    if (!owner && m_pMainWnd) owner = m_pMainWnd->m_hWnd;
    if (owner) owner = ::GetAncestor(owner, GA_ROOT);
    return ::MessageBoxW(owner, lpszPrompt, m_pszAppName, nType);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    if (m_eHelpType == afxHTMLHelp) {
        // The help commands said the old way, in the HTML help's words.
        UINT command = nCmd;
        if (nCmd == HELP_CONTEXT) command = HH_HELP_CONTEXT;
        else if (nCmd == HELP_FINDER || nCmd == HELP_CONTENTS || nCmd == HELP_INDEX) command = HH_DISPLAY_TOC;
        return HtmlHelp(dwData, command);
    }
    CWnd* main = AfxGetMainWnd();
    (void)::WinHelpW(main ? main->m_hWnd : nullptr, m_pszHelpFilePath, nCmd, ULONG_PTR(dwData));
}

void CWinApp::HtmlHelp(DWORD_PTR dwData, UINT nCmd) {
    CWnd* main = AfxGetMainWnd();
    (void)::HtmlHelpW(main ? main->m_hWnd : nullptr, m_pszHelpFilePath, nCmd, dwData);
}

// --- Start-up ---
CWinApp* AfxGetApp() { return gApp; }

CWinThread* AfxGetThread() {
    CWinThread* t = afx::state().thread;
    return t ? t : gApp;
}

CWnd* AfxGetMainWnd() {
    CWinThread* t = AfxGetThread();
    return t ? t->GetMainWnd() : nullptr;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    AfxSetInstanceHandle(hInstance);
    if (CWinApp* app = AfxGetApp()) {
        app->m_hInstance = hInstance;
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
        app->m_nThreadID = GetCurrentThreadId();
        app->SetCurrentHandles();
        afx::state().thread = app;
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow) {
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd) (void)app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBoxW(::GetActiveWindow(), lpszText, nullptr, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    const CString text = afx::frameworkString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
