// The launcher's application: the language library, the "/s" start at logon, the one instance
// of a logon session, and the main window run modally.
#pragma once

#include <afxwin.h>

#include "launcher_settings.h"

class CLauncherApp : public CWinApp {
public:
    CLauncherApp() = default;
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    CLauncherSettingData m_settings;
    const WCHAR* m_mutexName;
    HINSTANCE m_hLanguage = nullptr;
};

// Whether the command line's tail after the program's name is "/s" (string 57364), ignoring case.
bool IsStartupCommandLine(LPCWSTR commandLine);
