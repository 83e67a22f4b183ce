// _MISCRoutines: construction, the facts of the running Windows, texts, membership, masks,
// machine values, printers, file versions and fitting a text into a control. Files and folders,
// addresses, processes and shortcuts have sources of their own.
#include "MISCRoutines.h"

#include <shellapi.h>
#include <wingdi.h>
#include <winuser.h>
#include <shlobj.h>
#include <winreg.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "MISCText.h"
#include "OperatingSystem.h"

namespace {

struct LanguageMapping {
    const WCHAR* found;
    const WCHAR* stored;
};

// A country's form of a language, as the locale names it, and the language's main form.
const LanguageMapping kLanguageMappings[] = {
    {WTEXT("DES"), WTEXT("DEU")}, {WTEXT("DEA"), WTEXT("DEU")}, {WTEXT("ITS"), WTEXT("ITA")},
    {WTEXT("FRB"), WTEXT("FRA")}, {WTEXT("FRC"), WTEXT("FRA")}, {WTEXT("FRS"), WTEXT("FRA")},
    {WTEXT("ENG"), WTEXT("ENU")}, {WTEXT("ENA"), WTEXT("ENU")}, {WTEXT("ENC"), WTEXT("ENU")},
    {WTEXT("ENZ"), WTEXT("ENU")}, {WTEXT("ENI"), WTEXT("ENU")}, {WTEXT("NLB"), WTEXT("NLD")},
    {WTEXT("NON"), WTEXT("NOR")}, {WTEXT("PTG"), WTEXT("PTB")}, {WTEXT("ESM"), WTEXT("ESN")},
    {WTEXT("ESP"), WTEXT("ESN")},
};

struct KindOfCapability {
    unsigned long long capability;
    int kind;
};
const KindOfCapability kKinds[] = {
    {OperatingSystem::kWin9x, kOsKind9x},          {OperatingSystem::kNt4, kOsKindNt4},
    {OperatingSystem::kWin2000, kOsKind2000},      {OperatingSystem::kXp32, kOsKindXp},
    {OperatingSystem::kXp64, kOsKindXp},           {OperatingSystem::kServer2003x32, kOsKind2003},
    {OperatingSystem::kServer2003x64, kOsKind2003}, {OperatingSystem::kNt6x32, kOsKind60},
    {OperatingSystem::kNt6x64, kOsKind60},
};

int osKindOf(unsigned long long capabilities) {
    if (capabilities >> 32) return kOsKindOther;
    for (const KindOfCapability& k : kKinds)
        if (capabilities == k.capability) return k.kind;
    return kOsKindOther;
}

// The system folder's module of that name, loaded for one call.
HMODULE systemModule(const WCHAR* systemFolder, const WCHAR* name) {
    WCHAR path[MAX_PATH];
    if (!MiscText::Join(path, MAX_PATH, systemFolder, name)) return nullptr;
    return LoadLibraryW(path);
}

template <typename F>
F bound(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The fixed version as four 16-bit numbers; false when the file has no version resource.
bool fixedVersion(const WCHAR* path, WORD parts[4]) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return false;
    std::basic_string<BYTE> block(size, 0);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), WTEXT("\\"), reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    parts[0] = HIWORD(info->dwFileVersionMS);
    parts[1] = LOWORD(info->dwFileVersionMS);
    parts[2] = HIWORD(info->dwFileVersionLS);
    parts[3] = LOWORD(info->dwFileVersionLS);
    return true;
}

}  // namespace

_MISCRoutines::_MISCRoutines()
    : m_osKind(kOsKindOther), m_64bit(0), m_server(0), m_language{}, m_module(GetModuleHandleW(nullptr)),
      m_windowsFolder{}, m_systemFolder{}, m_processNext(nullptr), m_snapshot(nullptr), m_kernel(nullptr) {
    OperatingSystem system;
    m_osKind = osKindOf(system.GetCapabilities());
    m_64bit = OperatingSystem::Is64BitProcess() ? 1 : 0;
    (void)IsServerEdition(false);
    WCHAR found[4] = {};
    const int n = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME, found, 4);
    if (n > 0) {
        for (WCHAR& c : found) c = (c >= WTEXT('a') && c <= WTEXT('z')) ? WCHAR(c - 32) : c;
        found[3] = 0;
        MapLanguageCode(found, m_language);
    }
    (void)GetWindowsDirectoryW(m_windowsFolder, MAX_PATH);
    (void)GetSystemDirectoryW(m_systemFolder, MAX_PATH);
}

_MISCRoutines::~_MISCRoutines() {
    if (m_kernel) (void)FreeLibrary(m_kernel);
}

void _MISCRoutines::MapLanguageCode(const WCHAR* found, WCHAR* stored) {
    const WCHAR* code = found;
    for (const LanguageMapping& m : kLanguageMappings)
        if (MiscText::Same(found, m.found)) code = m.stored;
    MiscText::Copy(stored, 4, code);
}

DWORD _MISCRoutines::VersionTextToNumber(const WCHAR* text) {
    if (!text) return 0;
    int dots = 0;
    for (const WCHAR* p = text; *p; ++p) dots += *p == WTEXT('.');
    if (dots < 3) return 0;
    DWORD value = 0;
    const WCHAR* p = text;
    for (int part = 0; part < 4; ++part) {
        // Each part is read from at most three characters.
        DWORD number = 0;
        for (int i = 0; i < 3 && *p >= WTEXT('0') && *p <= WTEXT('9'); ++i, ++p) number = number * 10 + DWORD(*p - WTEXT('0'));
        value += (number & 0xFF) << (8 * (3 - part));
        while (*p && *p != WTEXT('.')) ++p;
        if (*p == WTEXT('.')) ++p;
    }
    return value;
}

int _MISCRoutines::GetLanguageCode(WCHAR* buffer, DWORD bytes) {
    if (!buffer || bytes < sizeof(WCHAR)) return 0;
    MiscText::Copy(buffer, bytes / sizeof(WCHAR), m_language);
    return 1;
}

WCHAR* _MISCRoutines::LoadResourceString(UINT id, HMODULE module) {
    // A string resource holds at most 65535 units; the table's texts are far shorter.
    WCHAR text[4096] = {};
    const int n = LoadStringW(module, id, text, 4096);
    if (n <= 0) return nullptr;
    auto* copy = new WCHAR[size_t(n) + 1];
    std::memcpy(copy, text, size_t(n) * sizeof(WCHAR));
    copy[n] = 0;
    return copy;
}

BOOL _MISCRoutines::IsBuiltinGroupMember(DWORD rid) {
    if (m_osKind == kOsKind9x) return TRUE;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID group = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, rid, 0, 0, 0, 0, 0, 0, &group)) return FALSE;
    BOOL member = FALSE;
    if (m_osKind > kOsKindNt4) {
        using CheckFunction = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
        HMODULE advapi = systemModule(m_systemFolder, WTEXT("advapi32.dll"));
        auto check = advapi ? bound<CheckFunction>(advapi, "CheckTokenMembership") : nullptr;
        if (!check || !check(nullptr, group, &member)) member = FALSE;
        if (advapi) (void)FreeLibrary(advapi);
    } else {
        HANDLE token = nullptr;
        if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) ||
            OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = 0;
            (void)GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
            std::basic_string<BYTE> buffer(size + sizeof(void*), 0);
            if (size && GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) {
                const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
                for (DWORD i = 0; i < groups->GroupCount && !member; ++i)
                    member = EqualSid(groups->Groups[i].Sid, group) ? TRUE : FALSE;
            }
            (void)CloseHandle(token);
        }
    }
    (void)FreeSid(group);
    return member;
}

int _MISCRoutines::ShowRestartDialog(HWND owner, void*, const WCHAR* prompt, DWORD flags) {
    HMODULE shell = systemModule(m_systemFolder, WTEXT("shell32.dll"));
    if (!shell) return 1;
    // The shell declares its prompt wide; the 9x shell reads the same pointer as ANSI text.
    using RestartFunction = int(WINAPI*)(HWND, LPCWSTR, DWORD);
    auto restart = reinterpret_cast<RestartFunction>(reinterpret_cast<void*>(GetProcAddress(shell, MAKEINTRESOURCEA(59))));
    if (restart) {
        if (m_osKind == kOsKind9x) {
            // The shell of those systems takes its prompt in the ANSI code page.
            char narrow[1024] = {};
            if (prompt) (void)WideCharToMultiByte(CP_ACP, 0, prompt, -1, narrow, int(sizeof narrow) - 1, nullptr, nullptr);
            (void)restart(owner, reinterpret_cast<LPCWSTR>(narrow), flags);
        } else {
            (void)restart(owner, prompt, flags);
        }
    }
    (void)FreeLibrary(shell);
    return 1;
}

BOOL _MISCRoutines::IsContiguousMask(DWORD mask) {
    const DWORD rest = ~mask;
    return (mask & 0x80000000u) && ((rest & (rest + 1)) == 0) ? TRUE : FALSE;
}

BOOL _MISCRoutines::HasHostPart(DWORD address, DWORD mask) {
    if (address == 0xFFFFFFFFu && mask == 0) return FALSE;
    return (address & ~mask) != 0 ? TRUE : FALSE;
}

BOOL _MISCRoutines::IsSharingEnabled(BOOL fileSharing) {
    if (m_osKind != kOsKind9x) return TRUE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Services\\VxD\\VNETSUP"), 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        WCHAR value[64] = {};
        DWORD bytes = sizeof value - sizeof(WCHAR), type = 0;
        const LONG rc = RegQueryValueExW(key, fileSharing ? WTEXT("FileSharing") : WTEXT("PrintSharing"), nullptr, &type,
                                         reinterpret_cast<BYTE*>(value), &bytes);
        (void)RegCloseKey(key);
        if (rc == ERROR_SUCCESS) return _wcsicmp(value, WTEXT("Yes")) == 0 ? TRUE : FALSE;
    }
    const WCHAR* hook = fileSharing ? WTEXT("SOFTWARE\\CLASSES\\Drive\\shellex\\CopyHookHandlers\\ShareCopyHook")
                                    : WTEXT("SOFTWARE\\CLASSES\\Printers\\shellex\\CopyHookHandlers\\PrintShareHook");
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, hook, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
    (void)RegCloseKey(key);
    return TRUE;
}

DWORD _MISCRoutines::ReadMachineDword(const WCHAR* key, const WCHAR* value) {
    HKEY h = nullptr;
    if (!key || RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
    DWORD number = 0, bytes = sizeof number, type = 0;
    const LONG rc = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(&number), &bytes);
    (void)RegCloseKey(h);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? number : 0;
}

LONG _MISCRoutines::WriteMachineDword(const WCHAR* key, const WCHAR* value, DWORD number) {
    HKEY h = nullptr;
    const LONG created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    if (created != ERROR_SUCCESS) return created;
    (void)RegSetValueExW(h, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    (void)RegCloseKey(h);
    return 0;
}

HRESULT _MISCRoutines::SplitPath(const WCHAR* path, WCHAR* folder, DWORD folderBytes, WCHAR* name, DWORD nameChars) {
    if (!path) return E_FAIL;
    const WCHAR* slash = nullptr;
    for (const WCHAR* p = path; *p; ++p)
        if (*p == WTEXT('\\')) slash = p;
    // A path without a backslash is all name, in no folder.
    if (folder && folderBytes >= sizeof(WCHAR))
        MiscText::CopyPart(folder, folderBytes / sizeof(WCHAR), path, slash ? size_t(slash - path) : 0);
    if (name && nameChars) MiscText::Copy(name, nameChars, slash ? slash + 1 : path);
    return S_OK;
}

DWORD _MISCRoutines::GetDefaultPrinterName(WCHAR* buffer, DWORD bytes) {
    if (!buffer || bytes < sizeof(WCHAR)) return 0;
    buffer[0] = 0;
    // The print dialog's return-default mode answers the spooler's default printer.
    WCHAR name[MAX_PATH] = {};
    DWORD chars = MAX_PATH;
    if (GetDefaultPrinterW(name, &chars)) MiscText::Copy(buffer, bytes / sizeof(WCHAR), name);
    return 0;
}

int _MISCRoutines::GetPrinterDriverName(const WCHAR* printer, WCHAR* buffer, DWORD bytes) {
    if (!buffer || bytes < sizeof(WCHAR)) return 1;
    buffer[0] = 0;
    HANDLE h = nullptr;
    WCHAR name[MAX_PATH];
    if (!printer || !MiscText::Copy(name, MAX_PATH, printer) || !OpenPrinterW(name, &h, nullptr)) return 1;
    DWORD needed = 0;
    (void)GetPrinterDriverW(h, nullptr, 1, nullptr, 0, &needed);
    std::basic_string<BYTE> info(needed + sizeof(void*), 0);
    if (needed && GetPrinterDriverW(h, nullptr, 1, info.data(), needed, &needed)) {
        const auto* driver = reinterpret_cast<const DRIVER_INFO_1W*>(info.data());
        if (driver->pName) MiscText::Copy(buffer, bytes / sizeof(WCHAR), driver->pName);
    }
    (void)ClosePrinter(h);
    return 1;
}

BOOL _MISCRoutines::ReadFileVersion(const WCHAR* path, WCHAR* text, DWORD bytes, WORD* a, WORD* b, WORD* c, WORD* d) {
    WORD parts[4] = {};
    if (!path || !fixedVersion(path, parts)) return FALSE;
    if (text && bytes >= sizeof(WCHAR))
        (void)_snwprintf(text, bytes / sizeof(WCHAR), WTEXT("%i.%i.%i.%i"), int(parts[0]), int(parts[1]), int(parts[2]),
                         int(parts[3]));
    if (text && bytes >= sizeof(WCHAR)) text[bytes / sizeof(WCHAR) - 1] = 0;
    WORD* outs[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (outs[i]) *outs[i] = parts[i];
    return TRUE;
}

int _MISCRoutines::CompareFileVersions(const WCHAR* name1, const WCHAR* folder1, const WCHAR* name2, const WCHAR* folder2) {
    WCHAR first[MAX_PATH], second[MAX_PATH];
    if (!name1 || !name2) return kVersionNeither;
    if (folder1) (void)MiscText::Join(first, MAX_PATH, folder1, name1);
    else MiscText::Copy(first, MAX_PATH, name1);
    if (folder2) (void)MiscText::Join(second, MAX_PATH, folder2, name2);
    else MiscText::Copy(second, MAX_PATH, name2);
    WORD v1[4] = {}, v2[4] = {};
    const bool has1 = fixedVersion(first, v1), has2 = fixedVersion(second, v2);
    if (has1 && has2) {
        for (int i = 0; i < 4; ++i) {
            if (v1[i] > v2[i]) return kVersionFirstNewer;
            if (v1[i] < v2[i]) return kVersionSecondNewer;
        }
        return kVersionEqual;
    }
    if (has1) return kVersionFirstNewer;
    if (has2) return kVersionSecondNewer;
    WIN32_FILE_ATTRIBUTE_DATA d1{}, d2{};
    const bool exists1 = GetFileAttributesExW(first, GetFileExInfoStandard, &d1) != FALSE;
    const bool exists2 = GetFileAttributesExW(second, GetFileExInfoStandard, &d2) != FALSE;
    if (!exists1 && exists2) return kVersionFirstNewer;
    if (!exists1) return kVersionNeither;
    if (!exists2) return kVersionSecondNewer;
    return CompareFileTime(&d1.ftLastWriteTime, &d2.ftLastWriteTime) < 0 ? kVersionSecondNewer : kVersionFirstNewer;
}

BOOL _MISCRoutines::GetSpecialFolder(WCHAR* buffer, int folderId) {
    if (!buffer) return FALSE;
    buffer[0] = 0;
    return SHGetFolderPathW(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, buffer) == S_OK ? TRUE : FALSE;
}

UINT _MISCRoutines::GetSystemFolder(WCHAR* buffer, DWORD chars) {
    return buffer && MiscText::Copy(buffer, chars, m_systemFolder) ? 1 : 0;
}

UINT _MISCRoutines::GetWindowsFolder(WCHAR* buffer, DWORD chars) {
    return buffer && MiscText::Copy(buffer, chars, m_windowsFolder) ? 1 : 0;
}

int _MISCRoutines::GetOsKind() { return m_osKind; }

BYTE _MISCRoutines::Is64BitWindows() { return m_64bit; }

BYTE _MISCRoutines::IsServerEdition(bool defaultValue) {
    m_server = OperatingSystem::IsServerOS(defaultValue) ? 1 : 0;
    return m_server;
}

BOOL _MISCRoutines::EnablePrivilege(const WCHAR* privilege) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return FALSE;
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (privilege && LookupPrivilegeValueW(nullptr, privilege, &wanted.Privileges[0].Luid))
        (void)AdjustTokenPrivileges(token, FALSE, &wanted, sizeof wanted, nullptr, nullptr);
    return CloseHandle(token);
}

DWORD_PTR _MISCRoutines::IsExecutableFile(const WCHAR* path) {
    if (!path) return 0;
    SHFILEINFOW info = {};
    return SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_EXETYPE);
}

BOOL _MISCRoutines::FitTextToControl(HWND owner, HWND control, WCHAR* text, int length, BOOL setText, BOOL makeTooltip,
                                     TOOLINFOW* tooltip, WCHAR* tipText, BOOL stripMnemonics) {
    if (!control || !text || length < 0) return FALSE;
    const std::basic_string<WCHAR> full(text, size_t(length));
    RECT window{};
    (void)GetWindowRect(control, &window);
    RECT place{0, 0, window.right - window.left, window.bottom - window.top};
    HDC dc = GetDC(control);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        (void)DrawTextW(dc, text, length, &place, DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX);
        if (old) (void)SelectObject(dc, old);
        (void)ReleaseDC(control, dc);
    }
    if (full != std::basic_string<WCHAR>(text)) {
        if (setText) (void)SetWindowTextW(control, text);
        if (makeTooltip && tooltip) {
            std::memset(tooltip, 0, sizeof(TOOLINFOW));
            tooltip->cbSize = 44;
            tooltip->uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
            tooltip->hwnd = owner;
            tooltip->uId = reinterpret_cast<UINT_PTR>(control);
            tooltip->lpszText = tipText;
            if (tipText) MiscText::CopyTip(tipText, full.c_str(), stripMnemonics != FALSE);
        }
        return TRUE;
    }
    if (GetWindowTextLengthW(control) > 0) (void)SetWindowTextW(control, text);
    return FALSE;
}
