// The launcher's settings under "Software\Corvane\M714e\Launcher": read afresh by every Get,
// written to the user's key by every Set. Missing or unreadable values give the defaults.
#pragma once

#include <afxwin.h>

// Whether the rectangle is well formed and touches the screen's work area (edges included).
bool IsOnWorkArea(LONG left, LONG top, LONG right, LONG bottom);

class CLauncherSettingData : public CObject {
public:
    CLauncherSettingData() = default;

    // 1: a start with "/s" goes on. HKCU, else HKLM when the user's key cannot be opened; 1.
    DWORD GetStartup();
    void SetStartup(DWORD value);
    // 1: the window stays hidden at start. HKCU only; 0.
    DWORD GetLauncherState();
    void SetLauncherState(DWORD value);
    // 1: the close box hides the window. HKCU, else HKLM when the user's key cannot be opened; 1.
    DWORD GetShowSysTray();
    void SetShowSysTray(DWORD value);
    // The rectangle stored when the launcher last ended; true only when it was read and passes
    // IsOnWorkArea.
    bool GetPosition(RECT* rect);
    void SetPosition(const RECT& rect);

private:
    // The value's bytes into `data`; false for a missing key or value, a read error or other data
    // than `size` bytes fits.
    bool Read(UINT valueName, bool machineFallback, void* data, DWORD size);
    void Write(UINT valueName, const void* data, DWORD size);
    DWORD ReadFlag(UINT valueName, bool machineFallback, DWORD fallback);

    HKEY m_hKey = nullptr;
    DWORD m_startup = 1;
    DWORD m_launcherState = 0;
    DWORD m_showSysTray = 1;
};
