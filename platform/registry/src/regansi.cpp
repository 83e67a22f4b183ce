// The ANSI forms of the registry calls: names and string data pass through the ANSI code page
// on the way in and out; the store holds only UTF-16.
#include <cstring>
#include <optional>

#include "regview.h"
#include "win/text.h"

using namespace reg;

namespace {

// A name or path in UTF-16; nullopt for a null pointer, which the W form treats on its own.
std::optional<std::u16string> wide(LPCSTR s) {
    if (!s) return std::nullopt;
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    if (n <= 0) fail(ERROR_NO_UNICODE_TRANSLATION);
    std::u16string out(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

const WCHAR* ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

std::string ansi(std::u16string_view s) {
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) fail(ERROR_NO_UNICODE_TRANSLATION);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool isText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// String data as the ANSI caller sees it: every character converted, terminators included as
// stored.
Bytes ansiData(const ValueRow& r) {
    if (!isText(r.type)) return r.data;
    std::u16string s(r.data.size() / 2, u'\0');
    if (!s.empty()) std::memcpy(s.data(), r.data.data(), s.size() * 2);
    std::string a = ansi(s);
    return Bytes(a.begin(), a.end());
}

// Copies an ANSI name with its terminator into *cch bytes; *cch becomes its length.
LONG copyName(const std::string& name, LPSTR out, LPDWORD cch) {
    if (name.size() >= *cch) return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Runs an ANSI form, turning conversion failures into its status.
template <class F>
LONG guarded(F&& f) {
    try {
        return f();
    } catch (const Failure& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace

extern "C" LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR, DWORD dwOptions,
                                          REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes,
                                          PHKEY phkResult, LPDWORD lpdwDisposition) {
    return guarded([&] {
        auto sub = wide(lpSubKey);
        return RegCreateKeyExW(hKey, ptr(sub), Reserved, nullptr, dwOptions, samDesired, lpSecurityAttributes,
                               phkResult, lpdwDisposition);
    });
}

extern "C" LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult) {
    return guarded([&] {
        auto sub = wide(lpSubKey);
        return RegOpenKeyExW(hKey, ptr(sub), ulOptions, samDesired, phkResult);
    });
}

extern "C" LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    return guarded([&] {
        auto sub = wide(lpSubKey);
        return RegDeleteKeyW(hKey, ptr(sub));
    });
}

extern "C" LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
    return guarded([&] {
        auto sub = wide(lpSubKey);
        return RegDeleteTreeW(hKey, ptr(sub));
    });
}

extern "C" LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return guarded([&] {
        auto name = wide(lpValueName);
        return RegDeleteValueW(hKey, ptr(name));
    });
}

extern "C" LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                         const BYTE* lpData, DWORD cbData) {
    return guarded([&]() -> LONG {
        auto name = wide(lpValueName);
        if (!isText(dwType) || !lpData || !cbData)
            return RegSetValueExW(hKey, ptr(name), Reserved, dwType, lpData, cbData);
        // Exactly the bytes given are converted, so a terminator is stored only when given.
        const char* src = reinterpret_cast<const char*>(lpData);
        int n = MultiByteToWideChar(CP_ACP, 0, src, int(cbData), nullptr, 0);
        if (n <= 0) return ERROR_NO_UNICODE_TRANSLATION;
        std::u16string w(static_cast<size_t>(n), u'\0');
        MultiByteToWideChar(CP_ACP, 0, src, int(cbData), w.data(), n);
        return RegSetValueExW(hKey, ptr(name), Reserved, dwType, reinterpret_cast<const BYTE*>(w.data()),
                              DWORD(w.size() * 2));
    });
}

extern "C" LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return guarded([&]() -> LONG {
        auto name = wide(lpValueName);
        ValueRow r;
        if (LONG rc = readValue(hKey, name ? std::u16string_view(*name) : std::u16string_view(), &r)) return rc;
        if (lpType) *lpType = r.type;
        return deliver(ansiData(r), lpData, lpcbData);
    });
}

extern "C" LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return guarded([&]() -> LONG {
        ValueRow r;
        if (LONG rc = readValueAt(hKey, dwIndex, &r)) return rc;
        if (LONG rc = copyName(ansi(r.name), lpValueName, lpcchValueName)) return rc;
        if (lpType) *lpType = r.type;
        return deliver(ansiData(r), lpData, lpcbData);
    });
}

extern "C" LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
    return guarded([&]() -> LONG {
        KeyRow row;
        if (LONG rc = readKeyAt(hKey, dwIndex, &row)) return rc;
        if (LONG rc = copyName(ansi(row.name), lpName, lpcchName)) return rc;
        if (lpcchClass) {
            if (lpClass && *lpcchClass) lpClass[0] = 0;
            *lpcchClass = 0;
        }
        if (lpftLastWriteTime) {
            lpftLastWriteTime->dwLowDateTime = DWORD(uint64_t(row.written) & 0xffffffffu);
            lpftLastWriteTime->dwHighDateTime = DWORD(uint64_t(row.written) >> 32);
        }
        return ERROR_SUCCESS;
    });
}

extern "C" LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    return guarded([&]() -> LONG {
        // The wide data sizes bound the ANSI ones (no page takes more than two bytes per
        // UTF-16 unit); name lengths are measured in the page, where one character may take two.
        LONG rc = RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen,
                                   lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen, lpcbSecurityDescriptor,
                                   lpftLastWriteTime);
        if (rc != ERROR_SUCCESS) return rc;
        if (lpcchClass) {
            if (lpClass && *lpcchClass) lpClass[0] = 0;
            *lpcchClass = 0;
        }
        if (lpcbMaxSubKeyLen || lpcbMaxValueNameLen) {
            std::vector<std::u16string> keys, values;
            if ((rc = readNames(hKey, &keys, &values))) return rc;
            DWORD maxKey = 0, maxValue = 0;
            for (const auto& k : keys) maxKey = std::max(maxKey, DWORD(ansi(k).size()));
            for (const auto& v : values) maxValue = std::max(maxValue, DWORD(ansi(v).size()));
            if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxKey;
            if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxValue;
        }
        return ERROR_SUCCESS;
    });
}
