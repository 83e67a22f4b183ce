#include "temp_files.h"

#include <winuser.h>

#include <cstring>

#include "drv_platform.h"
#include "drvmem.h"
#include "drvservices.h"
#include "wtext.h"

namespace {

constexpr WCHAR kPrefix[] = WTEXT("DFaxInfo_");
constexpr size_t kPrefixUnits = sizeof kPrefix / sizeof(WCHAR) - 1;

WString keyPath(DddHandle* handle, LPCWSTR base, WORD pathIndex, LPCWSTR tail) {
    WString path;
    if (base) {
        path = base;
    } else {
        WCHAR* text = nullptr;
        if (!handle || Ddd_GetRegistryPath(handle->main, pathIndex, &text) || !text) return WString();
        path = text;
        Mem_Free(text);
    }
    if (!path.empty() && path.back() != WTEXT('\\')) path += WTEXT("\\");
    return path + tail;
}

bool canRead(LPCWSTR path) {
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
}

bool ownerAlive(const TempFileEntry& e) {
    HWND w = reinterpret_cast<HWND>(uintptr_t(e.window));
    return IsWindow(w) && UINT64(GetWindowLongPtrW(w, GWLP_HINSTANCE)) == e.instance;
}

bool entryOf(const BYTE* data, DWORD size, DWORD type, TempFileEntry* e) {
    if (type != REG_BINARY || size != sizeof *e) return false;
    std::memcpy(e, data, sizeof *e);
    e->path[kTempFilePathUnits - 1] = 0;
    return true;
}

bool isEntryName(const WCHAR* name) { return !std::memcmp(name, kPrefix, kPrefixUnits * sizeof(WCHAR)); }

// One pass over the values; true when it deleted one (the enumeration then starts again).
bool sweepOnce(HKEY key) {
    for (DWORD i = 0;; ++i) {
        WCHAR name[260];
        DWORD nameUnits = 260, type = 0;
        BYTE data[sizeof(TempFileEntry)];
        DWORD size = sizeof data;
        const LSTATUS s = RegEnumValueW(key, i, name, &nameUnits, nullptr, &type, data, &size);
        if (s == ERROR_NO_MORE_ITEMS) return false;
        if (s != ERROR_SUCCESS && s != ERROR_MORE_DATA) return false;
        TempFileEntry e;
        if (s != ERROR_SUCCESS || !isEntryName(name) || !entryOf(data, size, type, &e)) continue;
        if (!canRead(e.path)) {
            if (RegDeleteValueW(key, name) == ERROR_SUCCESS) return true;
            continue;
        }
        if (ownerAlive(e) || !File_IsOlderThan(e.path, kTempFileMaxAgeSeconds)) continue;
        if (RegDeleteValueW(key, name) != ERROR_SUCCESS) continue;
        (void)File_Delete(e.path);
        return true;
    }
}

void sweep(const WString& path) {
    if (path.empty()) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    while (sweepOnce(key)) {
    }
    RegCloseKey(key);
}

WString numberedName(DWORD n) {
    WCHAR digits[12];
    int k = 0;
    do {
        digits[k++] = WCHAR(WTEXT('0') + n % 10);
        n /= 10;
    } while (n);
    WString name = kPrefix;
    while (k) name += digits[--k];
    return name;
}

}  // namespace

void TempFile_Cleanup(DddHandle* handle, LPCWSTR firstBase, LPCWSTR secondBase) {
    sweep(keyPath(handle, firstBase, 0, WTEXT("DirectFax\\TempFile")));
    sweep(keyPath(handle, secondBase, 1, WTEXT("TempFile")));
}

void TempFile_RegisterForWindow(DddHandle* handle, HWND window, LPCWSTR path) {
    TempFile_Cleanup(handle, nullptr, nullptr);
    if (!path || wcslen(path) >= kTempFilePathUnits) return;
    const WString keyName = keyPath(handle, nullptr, 1, WTEXT("TempFile"));
    if (keyName.empty()) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    TempFileEntry mine{};
    std::memcpy(mine.path, path, wcslen(path) * sizeof(WCHAR));
    HWND root = GetAncestor(window, GA_ROOT);
    mine.window = UINT64(reinterpret_cast<uintptr_t>(root));
    mine.instance = UINT64(GetWindowLongPtrW(root, GWLP_HINSTANCE));
    for (DWORD i = 0;; ++i) {
        WCHAR name[260];
        DWORD nameUnits = 260, type = 0;
        BYTE data[sizeof(TempFileEntry)];
        DWORD size = sizeof data;
        const LSTATUS s = RegEnumValueW(key, i, name, &nameUnits, nullptr, &type, data, &size);
        if (s != ERROR_SUCCESS && s != ERROR_MORE_DATA) break;
        TempFileEntry e;
        if (s == ERROR_SUCCESS && isEntryName(name) && entryOf(data, size, type, &e) && e.window == mine.window &&
            e.instance == mine.instance && !_wcsicmp(e.path, mine.path)) {
            RegCloseKey(key);
            return;  // listed already
        }
    }
    for (DWORD n = 1; n != 0; ++n) {
        const WString name = numberedName(n);
        if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) continue;
        (void)RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&mine), sizeof mine);
        break;
    }
    RegCloseKey(key);
}
