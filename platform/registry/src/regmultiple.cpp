// Reading several values in one call, deleting a key's whole subtree, and the path test beside it.
#include <shlwapi.h>
#include <windows.h>
#include <winreg.h>

#include <vector>

extern "C" LSTATUS WINAPI RegQueryMultipleValuesW(HKEY hKey, PVALENTW val_list, DWORD num_vals, LPWSTR lpValueBuf,
                                                  LPDWORD ldwTotsize) {
    if (val_list == nullptr || ldwTotsize == nullptr) return ERROR_INVALID_PARAMETER;
    // Sizes first, so a short buffer is answered before anything is written into it.
    std::vector<DWORD> sizes(num_vals), types(num_vals);
    DWORD total = 0;
    for (DWORD i = 0; i < num_vals; ++i) {
        const LSTATUS r = RegQueryValueExW(hKey, val_list[i].ve_valuename, nullptr, &types[i], nullptr, &sizes[i]);
        if (r == ERROR_INVALID_HANDLE) return r;
        if (r != ERROR_SUCCESS) return ERROR_CANTREAD;
        total += sizes[i];
    }
    const DWORD room = *ldwTotsize;
    *ldwTotsize = total;
    if (lpValueBuf == nullptr || room < total) return ERROR_MORE_DATA;
    auto* out = reinterpret_cast<BYTE*>(lpValueBuf);
    for (DWORD i = 0; i < num_vals; ++i) {
        DWORD size = sizes[i];
        if (RegQueryValueExW(hKey, val_list[i].ve_valuename, nullptr, &types[i], out, &size) != ERROR_SUCCESS)
            return ERROR_CANTREAD;
        val_list[i].ve_valuelen = size;
        val_list[i].ve_valueptr = reinterpret_cast<DWORD_PTR>(out);
        val_list[i].ve_type = types[i];
        out += size;
    }
    return ERROR_SUCCESS;
}

extern "C" DWORD WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
    const LSTATUS tree = RegDeleteTreeW(hkey, pszSubKey);
    if (tree != ERROR_SUCCESS) return DWORD(tree);
    // The tree call may have taken the key itself with its contents.
    const LSTATUS key = RegDeleteKeyW(hkey, pszSubKey);
    return DWORD(key == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : key);
}

extern "C" BOOL WINAPI PathFileExistsW(LPCWSTR pszPath) {
    return pszPath != nullptr && GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES;
}
