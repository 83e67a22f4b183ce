#include "user_keys.h"

#include "drvmem.h"
#include "printer_store.h"

bool Ddd_MachinePath(DddHandle* description, LPCWSTR tail, WString* path) {
    if (!description || !path) return false;
    WCHAR* base = nullptr;
    if (Ddd_GetRegistryPath(description->main, 0, &base) || !base) return false;
    *path = base;
    Mem_Free(base);
    if (tail && *tail) {
        if (!path->empty() && path->back() != WTEXT('\\')) *path += WTEXT("\\");
        *path += tail;
    }
    return true;
}

int UserReg_OpenSeeded(HANDLE printer, DddHandle* description, LPCWSTR subkey, LPCWSTR seedPath, HKEY* key,
                       int* existed, int* seeded) {
    if (existed) *existed = 0;
    if (seeded) *seeded = 0;
    if (!key) return 0;
    *key = nullptr;
    WString path;
    if (!UserReg_Path(printer, description, subkey, true, &path)) return 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS) {
        if (existed) *existed = 1;
        return 1;
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    HKEY seed = nullptr;
    if (!seedPath || RegOpenKeyExW(HKEY_LOCAL_MACHINE, seedPath, 0, KEY_READ, &seed) != ERROR_SUCCESS) return 1;
    const int copied = Reg_CopyTree(*key, seed);
    RegCloseKey(seed);
    if (copied != 1) {
        // Half a copy would pass for the user's own key next time: none is kept instead.
        RegCloseKey(*key);
        *key = nullptr;
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        return 0;
    }
    if (seeded) *seeded = 1;
    return 1;
}
