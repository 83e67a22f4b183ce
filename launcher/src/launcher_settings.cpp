// The launcher's settings record and its registry layout.
#include "launcher_settings.h"

#include <winreg.h>

#include <cstdint>
#include <cstring>

#include "launcher_resource.h"

namespace {

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);
    return s;
}

// The stored rectangle: four 32-bit little-endian signed edges.
struct StoredRect {
    int32_t left, top, right, bottom;
};
static_assert(sizeof(StoredRect) == 16);

}  // namespace

bool IsOnWorkArea(LONG left, LONG top, LONG right, LONG bottom) {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return false;
    return right >= left && bottom >= top && right >= work.left && work.right >= left && bottom >= work.top &&
           work.bottom >= top;
}

bool CLauncherSettingData::Read(UINT valueName, bool machineFallback, void* data, DWORD size) {
    const CString key = text(IDS_SETTINGS_KEY), name = text(valueName);
    m_hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        // Only a user without the key takes the machine's value; a user's key without the value
        // keeps the default.
        if (!machineFallback || RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) {
            m_hKey = nullptr;
            return false;
        }
    }
    DWORD got = size;
    const LSTATUS rc = RegQueryValueExW(m_hKey, name, nullptr, nullptr, static_cast<BYTE*>(data), &got);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return rc == ERROR_SUCCESS && got == size;
}

void CLauncherSettingData::Write(UINT valueName, const void* data, DWORD size) {
    const CString key = text(IDS_SETTINGS_KEY), name = text(valueName);
    m_hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &m_hKey,
                        nullptr) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return;  // a failed write is ignored
    }
    (void)RegSetValueExW(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
}

DWORD CLauncherSettingData::ReadFlag(UINT valueName, bool machineFallback, DWORD fallback) {
    uint32_t value = 0;
    return Read(valueName, machineFallback, &value, sizeof value) ? DWORD(value) : fallback;
}

DWORD CLauncherSettingData::GetStartup() { return m_startup = ReadFlag(IDS_STARTUP_VALUE, true, 1); }
DWORD CLauncherSettingData::GetLauncherState() { return m_launcherState = ReadFlag(IDS_LAUNCHER_STATE_VALUE, false, 0); }
DWORD CLauncherSettingData::GetShowSysTray() { return m_showSysTray = ReadFlag(IDS_SHOW_SYSTRAY_VALUE, true, 1); }

void CLauncherSettingData::SetStartup(DWORD value) {
    const uint32_t v = value;
    Write(IDS_STARTUP_VALUE, &v, sizeof v);
    m_startup = value;
}

void CLauncherSettingData::SetLauncherState(DWORD value) {
    const uint32_t v = value;
    Write(IDS_LAUNCHER_STATE_VALUE, &v, sizeof v);
    m_launcherState = value;
}

void CLauncherSettingData::SetShowSysTray(DWORD value) {
    const uint32_t v = value;
    Write(IDS_SHOW_SYSTRAY_VALUE, &v, sizeof v);
    m_showSysTray = value;
}

bool CLauncherSettingData::GetPosition(RECT* rect) {
    StoredRect stored{};
    if (!Read(IDS_POSITION_VALUE, false, &stored, sizeof stored)) return false;
    if (!IsOnWorkArea(stored.left, stored.top, stored.right, stored.bottom)) return false;
    *rect = RECT{stored.left, stored.top, stored.right, stored.bottom};
    return true;
}

void CLauncherSettingData::SetPosition(const RECT& rect) {
    const StoredRect stored{int32_t(rect.left), int32_t(rect.top), int32_t(rect.right), int32_t(rect.bottom)};
    Write(IDS_POSITION_VALUE, &stored, sizeof stored);
}
