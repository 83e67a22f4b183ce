// The value calls: set, query, typed get, delete and enumerate the values of a key.
#include <cstring>

#include "regview.h"
#include "win/paths.h"
#include "win/plat.h"

using namespace reg;

namespace {

std::u16string_view nameOf(const WCHAR* name) { return name ? std::u16string_view(name) : std::u16string_view(); }

bool isString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// String data as a reader may rely on it: whole characters ending in one terminator (two for
// a multi-string), whatever the writer stored.
void terminate(Bytes& data, DWORD type) {
    if (data.size() % 2) data.push_back(0);
    auto endsInNull = [&](size_t fromEnd) {
        size_t n = data.size() / 2;
        if (n < fromEnd) return false;
        size_t i = (n - fromEnd) * 2;
        return data[i] == 0 && data[i + 1] == 0;
    };
    if (!endsInNull(1)) data.insert(data.end(), {0, 0});
    if (type == REG_MULTI_SZ && !endsInNull(2)) data.insert(data.end(), {0, 0});
}

// REG_EXPAND_SZ data with its variables replaced from the process environment.
Bytes expand(const Bytes& data) {
    std::u16string src(data.size() / 2, u'\0');
    if (!src.empty()) std::memcpy(src.data(), data.data(), src.size() * 2);
    if (size_t nul = src.find(u'\0'); nul != std::u16string::npos) src.resize(nul);
    std::u16string out;
    for (int attempt = 0; attempt < 4; ++attempt) {  // the environment may change between calls
        DWORD need = ExpandEnvironmentStringsW(src.c_str(), out.empty() ? nullptr : out.data(), DWORD(out.size()));
        if (need == 0) fail(GetLastError() ? LONG(GetLastError()) : ERROR_INVALID_DATA);
        if (need <= out.size()) {
            out.resize(need);
            Bytes bytes(out.size() * 2);
            std::memcpy(bytes.data(), out.data(), bytes.size());
            return bytes;
        }
        out.assign(need, u'\0');
    }
    fail(ERROR_MORE_DATA);
}

DWORD filterBit(DWORD type) {
    switch (type) {
        case REG_NONE: return RRF_RT_REG_NONE;
        case REG_SZ: return RRF_RT_REG_SZ;
        case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
        case REG_BINARY: return RRF_RT_REG_BINARY;
        case REG_DWORD: return RRF_RT_REG_DWORD;
        case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
        case REG_QWORD: return RRF_RT_REG_QWORD;
        default: return 0;
    }
}

// Whether RegGetValue's type filter lets a value through: ERROR_UNSUPPORTED_TYPE for a type
// it excludes, ERROR_DATATYPE_MISMATCH for a number of the wrong size.
LONG passesFilter(DWORD rt, DWORD type, size_t size) {
    if (type == REG_DWORD && size != 4) return ERROR_DATATYPE_MISMATCH;
    if (type == REG_QWORD && size != 8) return ERROR_DATATYPE_MISMATCH;
    if (rt == RRF_RT_ANY) return ERROR_SUCCESS;
    if (!(rt & filterBit(type))) return ERROR_UNSUPPORTED_TYPE;
    // RRF_RT_DWORD and RRF_RT_QWORD admit binary data only of the number's size.
    if (type == REG_BINARY && (rt & (RRF_RT_REG_DWORD | RRF_RT_REG_QWORD))) {
        bool ok = ((rt & RRF_RT_REG_DWORD) && size == 4) || ((rt & RRF_RT_REG_QWORD) && size == 8);
        if (!ok) return ERROR_DATATYPE_MISMATCH;
    }
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return withKey(hKey, KEY_QUERY_VALUE, false, [&](View& v, const KeyObject&) -> LONG {
        ValueRow r;
        if (!findValue(v, nameOf(lpValueName), &r)) return ERROR_FILE_NOT_FOUND;
        if (lpType) *lpType = r.type;
        return deliver(r.data, lpData, lpcbData);
    });
}

extern "C" LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                                       PVOID pvData, LPDWORD pcbData) {
    const DWORD rt = dwFlags & RRF_RT_ANY;
    if (!rt || (pvData && !pcbData)) return ERROR_INVALID_PARAMETER;
    if ((rt & RRF_RT_REG_EXPAND_SZ) && rt != RRF_RT_ANY && !(dwFlags & RRF_NOEXPAND)) return ERROR_INVALID_PARAMETER;
    const DWORD given = pcbData ? *pcbData : 0;
    const bool ownKey = !lpSubKey || !*lpSubKey;
    LONG rc = withKey(hkey, ownKey ? KEY_QUERY_VALUE : 0, false, [&](View& v, const KeyObject&) -> LONG {
        View target = walk(v, splitPath(lpSubKey, false));
        if (!target.exists()) return ERROR_FILE_NOT_FOUND;
        ValueRow r;
        if (!findValue(target, nameOf(lpValue), &r)) return ERROR_FILE_NOT_FOUND;
        if (r.type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
            r.data = expand(r.data);
            r.type = REG_SZ;
        }
        if (LONG bad = passesFilter(rt, r.type, r.data.size())) return bad;
        if (isString(r.type) || r.type == REG_MULTI_SZ) terminate(r.data, r.type);
        if (pdwType) *pdwType = r.type;
        return deliver(r.data, static_cast<BYTE*>(pvData), pcbData);
    });
    if (rc != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData && given) std::memset(pvData, 0, given);
    return rc;
}

extern "C" LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                         DWORD cbData) {
    if (plat::wlen(lpValueName) > kMaxValueName) return ERROR_INVALID_PARAMETER;
    if (!lpData && cbData) return ERROR_NOACCESS;
    return withKey(hKey, KEY_SET_VALUE, true, [&](View& v, const KeyObject&) -> LONG {
        v.db->putValue(v.target(), nameOf(lpValueName), dwType, lpData, cbData);
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return withKey(hKey, KEY_SET_VALUE, true, [&](View& v, const KeyObject&) -> LONG {
        auto name = nameOf(lpValueName);
        if (v.user && v.db->deleteValue(v.user, name)) return ERROR_SUCCESS;
        if (v.main && v.db->deleteValue(v.main, name)) return ERROR_SUCCESS;
        return ERROR_FILE_NOT_FOUND;
    });
}

extern "C" LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return withKey(hKey, KEY_QUERY_VALUE, false, [&](View& v, const KeyObject&) -> LONG {
        ValueRow r;
        if (!valueAt(v, dwIndex, &r)) return ERROR_NO_MORE_ITEMS;
        if (r.name.size() >= *lpcchValueName) return ERROR_MORE_DATA;
        std::copy(r.name.begin(), r.name.end(), lpValueName);
        lpValueName[r.name.size()] = 0;
        *lpcchValueName = static_cast<DWORD>(r.name.size());
        if (lpType) *lpType = r.type;
        return deliver(r.data, lpData, lpcbData);
    });
}

extern "C" LSTATUS WINAPI RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    if (lpcbData && *lpcbData < 0) return ERROR_INVALID_PARAMETER;
    const bool ownKey = !lpSubKey || !*lpSubKey;
    return withKey(hKey, ownKey ? KEY_QUERY_VALUE : 0, false, [&](View& v, const KeyObject&) -> LONG {
        View target = walk(v, splitPath(lpSubKey, false));
        if (!target.exists()) return ERROR_FILE_NOT_FOUND;
        ValueRow r;
        // A key whose default value was never set reads as the empty string.
        if (!findValue(target, u"", &r)) r = {u"", REG_SZ, {}};
        if (!isString(r.type)) return ERROR_DATATYPE_MISMATCH;
        terminate(r.data, r.type);
        DWORD cb = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
        LONG rc = deliver(r.data, reinterpret_cast<BYTE*>(lpData), lpcbData ? &cb : nullptr);
        if (lpcbData) *lpcbData = static_cast<LONG>(cb);
        return rc;
    });
}

extern "C" LSTATUS WINAPI RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD) {
    if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
    const bool ownKey = !lpSubKey || !*lpSubKey;
    return withKey(hKey, ownKey ? KEY_SET_VALUE : 0, true, [&](View& v, const KeyObject& k) -> LONG {
        bool created = false;
        View target = createPath(v, k.access, splitPath(lpSubKey, true), &created);
        size_t bytes = (plat::wlen(lpData) + 1) * 2;
        v.db->putValue(target.target(), u"", REG_SZ, reinterpret_cast<const BYTE*>(lpData), bytes);
        return ERROR_SUCCESS;
    });
}

namespace reg {

LONG readValue(HKEY h, std::u16string_view name, ValueRow* out) {
    return withKey(h, KEY_QUERY_VALUE, false, [&](View& v, const KeyObject&) -> LONG {
        return findValue(v, name, out) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG readValueAt(HKEY h, DWORD index, ValueRow* out) {
    return withKey(h, KEY_QUERY_VALUE, false, [&](View& v, const KeyObject&) -> LONG {
        return valueAt(v, index, out) ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
    });
}

}  // namespace reg
