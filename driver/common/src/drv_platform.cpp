// Helpers over platform services: the shared-documents folder of the driver, file age, the
// browser's protected mode, the job-account server's presence and the user's name.
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <iterator>

#include "drv_platform.h"

#include "ddd_facts.h"
#include "drvmem.h"
#include "module_actctx.h"
#include "res_strings.h"
#include "wtext.h"

namespace {

constexpr WORD kStrDocumentsFolder = 9374;
constexpr WORD kStrKindFolder[] = {9377, 9378, 9379};  // kinds 1, 2 and 3

// The job-account server is created in process, so only an in-process registration counts.
constexpr const WCHAR* kJobAccountServerKey = WTEXT("CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32");

typedef HRESULT(WINAPI* ProtectedModeQuery)(BOOL* result);

}  // namespace

int Path_GetSpecialFolder(WORD kind, WCHAR* path, WORD maximum) {
    if (!path || kind > 3) return 0;
    WCHAR work[MAX_PATH * 2] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, work) != S_OK)
        std::memcpy(work, WTEXT("C:"), 3 * sizeof(WCHAR));
    int room = int(std::size(work) - wcslen(work));
    if (!ResString_AppendToPath(kStrDocumentsFolder, work, &room)) return 0;
    if (kind && !ResString_AppendToPath(kStrKindFolder[kind - 1], work, &room)) return 0;
    size_t n = wcslen(work);
    if (n >= maximum) return 0;
    std::memcpy(path, work, (n + 1) * sizeof(WCHAR));
    return 1;
}

WCHAR* Path_GetSpecialFolderSlash() {
    WCHAR folder[MAX_PATH];
    if (!Path_GetSpecialFolder(1, folder, MAX_PATH - 1)) return nullptr;
    size_t n = wcslen(folder);
    auto* out = static_cast<WCHAR*>(Mem_Alloc((n + 2) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, folder, n * sizeof(WCHAR));
    out[n] = WTEXT('\\');
    return out;
}

int File_IsOlderThan(LPCWSTR path, DWORD seconds) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    FILETIME nowTime;
    GetSystemTimeAsFileTime(&nowTime);
    auto ticks = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    ULONGLONG written = ticks(data.ftLastWriteTime), now = ticks(nowTime);
    return written < now && now - written >= ULONGLONG(seconds) * 10000000ull ? 1 : 0;
}

int Ie_IsProtectedModeIn(LPCWSTR moduleName) {
    // The browser's protected mode exists from platform version 6.0 on; an older platform
    // answers no without loading anything.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) || version.dwMajorVersion < 6) return 0;
    HMODULE module = LoadLibraryExW(moduleName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return 0;
    BOOL inProtectedMode = FALSE;
    auto query = reinterpret_cast<ProtectedModeQuery>(reinterpret_cast<void*>(GetProcAddress(module, "IEIsProtectedModeProcess")));
    if (!query || query(&inProtectedMode) != S_OK) inProtectedMode = FALSE;
    FreeLibrary(module);
    return inProtectedMode ? 1 : 0;
}

int Ie_IsProtectedMode() { return Ie_IsProtectedModeIn(WTEXT("ieframe.dll")); }

int JobAccountServer_IsAvailable(DddHandle* description, int* flag) {
    if (!description || !flag) return 0;
    *flag = 0;
    if (!Ddd_HasCapability(description, CapBit(kCapJobAccountServer))) return 1;
    // Whether the server can be created is answered by its registration: the driver only asks
    // and releases the object at once.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kJobAccountServerKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR server[MAX_PATH];
        DWORD bytes = sizeof(server), type = 0;
        LSTATUS rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(server), &bytes);
        RegCloseKey(key);
        *flag = rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > sizeof(WCHAR) ? 1 : 0;
    }
    return 1;
}

void User_GetName(WCHAR* buffer, DWORD* size) {
    if (!buffer || !size || !*size) return;
    DWORD units = *size;
    bool ok = GetUserNameW(buffer, &units) != 0;
    // The service account's name exactly, compared within what the call wrote.
    auto named = [&](const WCHAR* account) {
        DWORD i = 0;
        for (; i < *size && buffer[i] && buffer[i] == account[i]; ++i) {
        }
        return i < *size && buffer[i] == 0 && account[i] == 0;
    };
    bool service = ok && (named(WTEXT("System")) || named(WTEXT("SYSTEM")));
    if (ok && !service) return;
    HKEY key = nullptr;
    DWORD bytes = *size * sizeof(WCHAR);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\"), 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        LSTATUS r = RegQueryValueExW(key, WTEXT("DefaultUserName"), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        RegCloseKey(key);
        if (r == ERROR_SUCCESS && type == REG_SZ && bytes >= sizeof(WCHAR)) {
            size_t units = bytes / sizeof(WCHAR);
            buffer[units < *size ? units : *size - 1] = 0;
            return;
        }
    }
    const WCHAR unknown[] = WTEXT("UnknownUser");
    size_t n = std::size(unknown) < *size ? std::size(unknown) : *size;
    std::memcpy(buffer, unknown, n * sizeof(WCHAR));
    buffer[n - 1] = 0;
}

int Path_IsUsableFile(LPCWSTR path) {
    // Object names compare without case: "\\.\PIPE\x" is the same pipe.
    static constexpr WCHAR kPipePrefix[] = WTEXT("\\\\.\\pipe\\");
    if (!path || !path[0]) return 0;
    return _wcsnicmp(path, kPipePrefix, std::size(kPipePrefix) - 1) == 0 ? 0 : 1;
}

int File_ReadAll(LPCSTR path) {
    if (!path || !path[0]) return kFileUnreadable;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFileMissing : kFileUnreadable;
    }
    // Read in pieces: the file's size is not trusted to fit one buffer.
    BYTE buffer[4096];
    DWORD got = 0;
    int result = 0;
    do {
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            result = kFileUnreadable;
            break;
        }
    } while (got != 0);
    CloseHandle(file);
    return result;
}

HMODULE Isolation_LoadLibrary(LPCWSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ULONG_PTR cookie = 0;
    if (!ModuleActCtx_Activate(&cookie)) return nullptr;
    HMODULE module = LoadLibraryW(path);
    ModuleActCtx_Deactivate(cookie);  // keeps the loader's last error
    return module;
}
