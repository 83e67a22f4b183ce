// The key calls: create, open, close, delete, enumerate and describe keys.
#include "regview.h"
#include "win/crt.h"
#include "win/paths.h"

using namespace reg;

namespace {

FILETIME toFileTime(int64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xffffffffu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

// Copies a name with its terminator into a caller's buffer of *cch characters; on success
// *cch becomes the length without the terminator.
LONG copyName(const std::u16string& name, WCHAR* out, DWORD* cch) {
    if (name.size() >= *cch) return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

bool knownRoot(HKEY h) {
    OpenedKey k;
    return openKey(h, &k) == ERROR_SUCCESS;
}

}  // namespace

extern "C" LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions,
                                          REGSAM samDesired, const SECURITY_ATTRIBUTES*, PHKEY phkResult,
                                          LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    const DWORD known = REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE |
                        REG_OPTION_OPEN_LINK | REG_OPTION_DONT_VIRTUALIZE;
    if (dwOptions & ~known) return ERROR_INVALID_PARAMETER;
    if (dwOptions & REG_OPTION_CREATE_LINK) return ERROR_NOT_SUPPORTED;
    View result;
    std::shared_ptr<Db> db;
    KeyObject parent;
    REGSAM granted = 0;
    bool created = false;
    // Most calls open a key that is there: look without taking the write lock first.
    LONG rc = withKey(hKey, 0, false, [&](View& v, const KeyObject& k) -> LONG {
        result = walk(v, splitPath(lpSubKey, true));
        db = k.db;
        parent = k;
        return machineAccess(k, samDesired, &granted);
    });
    if (rc == ERROR_SUCCESS && !result.exists())
        rc = withKey(hKey, 0, true, [&](View& v, const KeyObject& k) -> LONG {
            result = createPath(v, k.access, splitPath(lpSubKey, true), &created);
            return ERROR_SUCCESS;
        });
    if (rc != ERROR_SUCCESS) return rc;
    try {
        *phkResult = newHandle(std::move(db), result, granted, parent);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        if (!knownRoot(hKey)) return ERROR_INVALID_HANDLE;
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult,
                           nullptr);
}

extern "C" LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (ulOptions & ~REG_OPTION_OPEN_LINK) return ERROR_INVALID_PARAMETER;
    View result;
    std::shared_ptr<Db> db;
    KeyObject parent;
    REGSAM granted = 0;
    LONG rc = withKey(hKey, 0, false, [&](View& v, const KeyObject& k) -> LONG {
        result = walk(v, splitPath(lpSubKey, false));
        if (!result.exists()) return ERROR_FILE_NOT_FOUND;
        db = k.db;
        parent = k;
        return machineAccess(k, samDesired, &granted);
    });
    if (rc != ERROR_SUCCESS) return rc;
    try {
        *phkResult = newHandle(std::move(db), result, granted, parent);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return ERROR_SUCCESS;
}

extern "C" LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        if (!knownRoot(hKey)) return ERROR_INVALID_HANDLE;
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

extern "C" LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    if (closeHandle(hKey)) return ERROR_SUCCESS;
    return knownRoot(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;  // predefined roots stay open
}

extern "C" LSTATUS WINAPI RegFlushKey(HKEY hKey) {
    // Every change is committed by the call that made it.
    return withKey(hKey, 0, false, [](View&, const KeyObject&) -> LONG { return ERROR_SUCCESS; });
}

extern "C" LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM, DWORD) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return withKey(hKey, 0, true, [&](View& v, const KeyObject& k) -> LONG {
        auto path = splitPath(lpSubKey, false);
        if (path.empty() && k.root) return ERROR_ACCESS_DENIED;
        View target = walk(v, path);
        if (!target.exists()) return ERROR_FILE_NOT_FOUND;
        // The classes view deletes the copy it shows: the user's when there is one.
        int64_t id = target.target();
        if (v.db->hasChildren(id)) return ERROR_ACCESS_DENIED;
        v.db->deleteKey(id);
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return RegDeleteKeyExW(hKey, lpSubKey, 0, 0); }

extern "C" LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    return withKey(hKey, 0, true, [&](View& v, const KeyObject& k) -> LONG {
        auto path = splitPath(lpSubKey, false);
        if (path.empty()) {
            const REGSAM need = DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE;
            if ((k.access & need) != need) return ERROR_ACCESS_DENIED;
            for (int64_t id : {v.user, v.main})
                if (id) v.db->deleteTree(id, true);
            return ERROR_SUCCESS;
        }
        View target = walk(v, path);
        if (!target.exists()) return ERROR_FILE_NOT_FOUND;
        // Gone from the merged view means gone from both copies.
        for (int64_t id : {target.user, target.main})
            if (id) v.db->deleteTree(id, false);
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
    return withKey(hKey, KEY_ENUMERATE_SUB_KEYS, false, [&](View& v, const KeyObject&) -> LONG {
        KeyRow row;
        if (!childAt(v, dwIndex, &row)) return ERROR_NO_MORE_ITEMS;
        if (LONG rc = copyName(row.name, lpName, lpcchName)) return rc;
        if (lpcchClass) {
            if (lpClass && *lpcchClass) lpClass[0] = 0;
            *lpcchClass = 0;
        }
        if (lpftLastWriteTime) *lpftLastWriteTime = toFileTime(row.written);
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
    DWORD cch = cchName;
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

extern "C" LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    return withKey(hKey, KEY_QUERY_VALUE, false, [&](View& v, const KeyObject&) -> LONG {
        KeyStats st = keyStats(v);
        if (lpcchClass) {
            if (lpClass && *lpcchClass) lpClass[0] = 0;
            *lpcchClass = 0;
        }
        if (lpcSubKeys) *lpcSubKeys = st.subkeys;
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = st.maxSubkeyName;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = st.values;
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = st.maxValueName;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = st.maxValueData;
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = toFileTime(keyWriteTime(v));
        return ERROR_SUCCESS;
    });
}

namespace reg {

LONG readKeyAt(HKEY h, DWORD index, KeyRow* out) {
    return withKey(h, KEY_ENUMERATE_SUB_KEYS, false, [&](View& v, const KeyObject&) -> LONG {
        return childAt(v, index, out) ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
    });
}

LONG readNames(HKEY h, std::vector<std::u16string>* keys, std::vector<std::u16string>* values) {
    return withKey(h, KEY_QUERY_VALUE, false, [&](View& v, const KeyObject&) -> LONG {
        for (auto& k : childList(v)) keys->push_back(std::move(k.name));
        for (auto& r : valueList(v)) values->push_back(std::move(r.name));
        return ERROR_SUCCESS;
    });
}

}  // namespace reg

extern "C" LSTATUS WINAPI RegConnectRegistryW(LPCWSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (lpMachineName && *lpMachineName) {
        std::u16string_view machine(lpMachineName);
        if (machine.starts_with(u"\\\\")) machine.remove_prefix(2);
        WCHAR own[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
        if (!GetComputerNameW(own, &size) || machine.size() != size ||
            _wcsnicmp(std::u16string(machine).c_str(), own, size) != 0)
            return ERROR_BAD_NETPATH;
    }
    if (hKey != HKEY_LOCAL_MACHINE && hKey != HKEY_USERS) return ERROR_INVALID_HANDLE;
    return RegOpenKeyExW(hKey, u"", 0, KEY_ALL_ACCESS, phkResult);
}
