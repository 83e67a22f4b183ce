// The application's profile: values under HKEY_CURRENT_USER\Software\<registry key>\<profile
// name>\<section> once SetRegistryKey has named the key, else in the profile file. A value is
// read only when it has the type (and, for numbers, the size) asked for; reading never makes a
// key. The recent-file list keeps its own section.
#include "afx_state.h"

#include <winreg.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace afx {
LPWSTR duplicateText(LPCWSTR text);
}

namespace {

const WCHAR kSoftware[] = {'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', 0};
const WCHAR kRecentFiles[] = {'R', 'e', 'c', 'e', 'n', 't', ' ', 'F', 'i', 'l', 'e', ' ', 'L', 'i', 's', 't', 0};
const WCHAR kFileEntry[] = {'F', 'i', 'l', 'e', '%', 'd', 0};
const WCHAR kSettings[] = {'S', 'e', 't', 't', 'i', 'n', 'g', 's', 0};
const WCHAR kPreviewPages[] = {'P', 'r', 'e', 'v', 'i', 'e', 'w', 'P', 'a', 'g', 'e', 's', 0};
// The library keeps at most this many recent files.
constexpr UINT kMaxRecentFiles = 16;

void setMember(LPCWSTR& member, LPCWSTR text) {
    std::free(const_cast<LPWSTR>(member));
    member = afx::duplicateText(text);
}

// A key of the application's path: made when create, else opened when it exists (null when it
// does not), for reading or also for writing.
HKEY openPath(const std::vector<LPCWSTR>& parts, bool create, bool write = false) {
    HKEY key = HKEY_CURRENT_USER;
    bool own = false;
    for (LPCWSTR part : parts) {
        HKEY next = nullptr;
        LONG rc;
        if (create)
            rc = RegCreateKeyExW(key, part, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &next, nullptr);
        else
            rc = RegOpenKeyExW(key, part, 0, write ? KEY_READ | KEY_WRITE : KEY_READ, &next);
        if (own) (void)RegCloseKey(key);
        if (rc != ERROR_SUCCESS) return nullptr;
        key = next;
        own = true;
    }
    return own ? key : nullptr;
}

// The raw value and its type; false when there is none.
bool readValue(HKEY key, LPCWSTR entry, DWORD& type, std::vector<BYTE>& data) {
    DWORD size = 0;
    if (RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    data.assign(size, 0);
    if (size && RegQueryValueExW(key, entry, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    data.resize(size);
    return true;
}

}  // namespace

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) {
    setMember(m_pszRegistryKey, lpszRegistryKey);
    setMember(m_pszProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    (void)key.LoadString(nIDRegistryKey);  // a missing string names no vendor: an empty key
    SetRegistryKey(key);
}

HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
    return openPath({kSoftware, m_pszRegistryKey, m_pszProfileName}, true);
}

HKEY CWinApp::GetSectionKey(LPCWSTR lpszSection) {
    if (!m_pszRegistryKey || !m_pszProfileName || !lpszSection) return nullptr;
    return openPath({kSoftware, m_pszRegistryKey, m_pszProfileName, lpszSection}, true);
}

namespace {

// The section's key for reading; null when it (or any key above it) does not exist.
HKEY sectionForReading(const CWinApp& app, LPCWSTR section) {
    if (!app.m_pszRegistryKey || !app.m_pszProfileName || !section) return nullptr;
    return openPath({kSoftware, app.m_pszRegistryKey, app.m_pszProfileName, section}, false);
}

}  // namespace

UINT CWinApp::GetProfileIntW(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault) {
    if (!m_pszRegistryKey) return ::GetPrivateProfileIntW(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY key = sectionForReading(*this, lpszSection);
    if (!key) return UINT(nDefault);
    DWORD type = 0;
    std::vector<BYTE> data;
    const bool found = readValue(key, lpszEntry, type, data);
    (void)RegCloseKey(key);
    if (!found || type != REG_DWORD || data.size() != sizeof(DWORD)) return UINT(nDefault);
    return UINT(data[0]) | (UINT(data[1]) << 8) | (UINT(data[2]) << 16) | (UINT(data[3]) << 24);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue) {
    if (!m_pszRegistryKey) {
        CString text;
        text.Format(u"%d", nValue);
        return ::WritePrivateProfileStringW(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    const DWORD value = DWORD(nValue);
    const LONG rc = RegSetValueExW(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    (void)RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault) {
    if (!m_pszRegistryKey) {
        CString out;
        // Grown until the text fits: the profile call cuts a text that does not.
        for (DWORD room = 256;; room *= 2) {
            LPWSTR p = out.GetBuffer(int(room));
            const DWORD n = ::GetPrivateProfileStringW(lpszSection, lpszEntry, lpszDefault, p, room, m_pszProfileName);
            if (n + 1 < room || room >= 0x100000) {
                out.ReleaseBuffer(int(n));
                return out;
            }
        }
    }
    HKEY key = sectionForReading(*this, lpszSection);
    if (!key) return CString(lpszDefault);
    DWORD type = 0;
    std::vector<BYTE> data;
    const bool found = readValue(key, lpszEntry, type, data);
    (void)RegCloseKey(key);
    if (!found || type != REG_SZ || data.size() % sizeof(WCHAR)) return CString(lpszDefault);
    int units = int(data.size() / sizeof(WCHAR));
    const WCHAR* text = reinterpret_cast<const WCHAR*>(data.data());
    while (units > 0 && text[units - 1] == 0) --units;
    return CString(text, units);
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue) {
    if (!m_pszRegistryKey) return ::WritePrivateProfileStringW(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    if (!lpszEntry) {
        HKEY parent = openPath({kSoftware, m_pszRegistryKey, m_pszProfileName}, false, true);
        if (!parent) return TRUE;  // nothing to delete
        const LONG rc = RegDeleteTreeW(parent, lpszSection);
        (void)RegCloseKey(parent);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    if (!lpszValue) {
        HKEY key = openPath({kSoftware, m_pszRegistryKey, m_pszProfileName, lpszSection}, false, true);
        if (!key) return TRUE;
        const LONG rc = RegDeleteValueW(key, lpszEntry);
        (void)RegCloseKey(key);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    const DWORD bytes = DWORD((wcslen(lpszValue) + 1) * sizeof(WCHAR));
    const LONG rc = RegSetValueExW(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue), bytes);
    (void)RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
    if (!ppData || !pBytes) return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (!m_pszRegistryKey) {
        // The profile file holds the bytes as letters, one from 'A' for each half byte.
        const CString text = GetProfileStringW(lpszSection, lpszEntry, nullptr);
        if (text.IsEmpty() || text.GetLength() % 2) return FALSE;
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] < 'A' || text[i] > 'P') return FALSE;
        const UINT n = UINT(text.GetLength() / 2);
        *ppData = new BYTE[n];
        for (UINT i = 0; i < n; ++i) (*ppData)[i] = BYTE(((text[int(2 * i)] - 'A') << 4) | (text[int(2 * i + 1)] - 'A'));
        *pBytes = n;
        return TRUE;
    }
    HKEY key = sectionForReading(*this, lpszSection);
    if (!key) return FALSE;
    DWORD type = 0;
    std::vector<BYTE> data;
    const bool found = readValue(key, lpszEntry, type, data);
    (void)RegCloseKey(key);
    if (!found || type != REG_BINARY) return FALSE;
    *ppData = new BYTE[data.size()];
    std::copy(data.begin(), data.end(), *ppData);
    *pBytes = UINT(data.size());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPBYTE pData, UINT nBytes) {
    if (!m_pszRegistryKey) {
        CString text;
        for (UINT i = 0; i < nBytes; ++i) {
            text.AppendChar(WCHAR('A' + (pData[i] >> 4)));
            text.AppendChar(WCHAR('A' + (pData[i] & 0x0F)));
        }
        return WriteProfileString(lpszSection, lpszEntry, text);
    }
    HKEY key = GetSectionKey(lpszSection);
    if (!key) return FALSE;
    const LONG rc = RegSetValueExW(key, lpszEntry, 0, REG_BINARY, pData, nBytes);
    (void)RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU > 0) {
        m_pRecentFileList = new CRecentFileList(0, kRecentFiles, kFileEntry, int(std::min(nMaxMRU, kMaxRecentFiles)));
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = GetProfileIntW(kSettings, kPreviewPages, 0);
    m_bStdProfileLoaded = true;
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    if (m_nNumPreviewPages != 0) (void)WriteProfileInt(kSettings, kPreviewPages, int(m_nNumPreviewPages));
}

void CWinApp::AddToRecentFileList(LPCWSTR lpszPathName) {
    if (m_pRecentFileList && lpszPathName && *lpszPathName) m_pRecentFileList->Add(lpszPathName);
}

// --- The recent files ---
CRecentFileList::CRecentFileList(UINT nStart, LPCWSTR lpszSection, LPCWSTR lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nSize(std::max(nSize, 0)) {
    m_arrNames.SetSize(m_nSize);
}

void CRecentFileList::Add(LPCWSTR lpszPathName) {
    if (!lpszPathName || !*lpszPathName || m_nSize == 0) return;
    int at = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i)
        if (m_arrNames[i].CompareNoCase(lpszPathName) == 0) {
            at = i;
            break;
        }
    for (int i = at; i > 0; --i) m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = lpszPathName;
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nSize) return;
    for (int i = nIndex; i + 1 < m_nSize; ++i) m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::ReadList() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = app->GetProfileStringW(m_strSectionName, entry, nullptr);
    }
}

void CRecentFileList::WriteList() {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    (void)app->WriteProfileString(m_strSectionName, nullptr, nullptr);  // a failure leaves the old list
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[i].IsEmpty()) continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        (void)app->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);  // the next exit writes again
    }
}
