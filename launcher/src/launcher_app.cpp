// The application object and its start.
#include "launcher_app.h"

#include "launcher_dlg.h"
#include "launcher_language.h"
#include "launcher_resource.h"
#include "wtext.h"

namespace {

const WCHAR kMutexName[] = WTEXT("Corvane M714e Launcher");

// Held from the start to ExitInstance: it makes the launcher one of a logon session.
HANDLE g_instanceMutex = nullptr;

}  // namespace

bool IsStartupCommandLine(LPCWSTR tail) {
    CString argument;
    if (!argument.LoadString(IDS_STARTUP_ARGUMENT)) return false;
    return tail && argument.CompareNoCase(tail) == 0;
}

BOOL CLauncherApp::InitInstance() {
    m_mutexName = kMutexName;
    m_hLanguage = LoadLanguageLibrary();
    const DWORD startup = m_settings.GetStartup();
    if (IsStartupCommandLine(m_lpCmdLine) && startup == 0) return FALSE;

    g_instanceMutex = CreateMutexW(nullptr, TRUE, m_mutexName);
    if (!g_instanceMutex) return FALSE;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CString cls;
        (void)cls.LoadString(IDS_WINDOW_CLASS);
        if (HWND first = FindWindowW(cls, nullptr)) {
            if (!IsWindowVisible(first)) (void)PostMessageW(first, WM_LAUNCHER_SHOW, 0, 0);
            (void)SetForegroundWindow(first);
        }
        return FALSE;
    }

    CLauncherDlg dialog(GetUiLanguage().captionPoints);
    m_pMainWnd = &dialog;
    (void)dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;  // the window has ended: so does the program
}

int CLauncherApp::ExitInstance() {
    if (g_instanceMutex) {
        (void)ReleaseMutex(g_instanceMutex);
        (void)CloseHandle(g_instanceMutex);
        g_instanceMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}
