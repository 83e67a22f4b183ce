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
    // The views filled themselves before the frame was the main window: once more now, after
    // the framework's first idle text, so the status bar keeps the list's summary.
    if (CMainFrame* frame = CbkFrame(); frame && frame->m_pList) {
        MSG m;
        while (PeekMessageW(&m, frame->m_hWnd, WM_SETMESSAGESTRING, WM_SETMESSAGESTRING, PM_REMOVE))
            (void)DispatchMessageW(&m);
        frame->m_pList->FillList();
    }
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
