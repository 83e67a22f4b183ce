// Texts in the user's language that a value names in a module's string table.
#include <windows.h>
#include <winreg.h>

#include <string>

extern "C" LSTATUS WINAPI RegLoadMUIStringW(HKEY hKey, LPCWSTR pszValue, LPWSTR pszOutBuf, DWORD cbOutBuf,
                                            LPDWORD pcbData, DWORD, LPCWSTR) {
    if (pcbData) *pcbData = 0;
    if ((!pszOutBuf && cbOutBuf) || (cbOutBuf % sizeof(WCHAR)) != 0) return ERROR_INVALID_PARAMETER;
    WCHAR value[MAX_PATH + 16] = {};
    DWORD bytes = sizeof(value) - sizeof(WCHAR), type = 0;
    const LSTATUS rc = RegQueryValueExW(hKey, pszValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    if (rc != ERROR_SUCCESS) return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    const std::u16string raw(value);
    std::u16string text;
    if (!raw.empty() && raw[0] == u'@') {
        // "@module,-id": the comma before the id is the last one; the module may hold commas.
        const size_t comma = raw.find_last_of(u',');
        if (comma == std::u16string::npos || comma < 2 || comma + 2 >= raw.size() || raw[comma + 1] != u'-')
            return ERROR_INVALID_DATA;
        UINT id = 0;
        for (size_t i = comma + 2; i < raw.size(); ++i) {
            if (raw[i] < u'0' || raw[i] > u'9' || id > 0xFFFF) return ERROR_INVALID_DATA;
            id = id * 10 + UINT(raw[i] - u'0');
        }
        const std::u16string path = raw.substr(1, comma - 1);
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module) return ERROR_FILE_NOT_FOUND;
        LPCWSTR found = nullptr;
        const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&found), 0);
        if (n > 0 && found) text.assign(found, size_t(n));
        FreeLibrary(module);
        if (text.empty()) return ERROR_FILE_NOT_FOUND;
    } else {
        text = raw;
    }
    const DWORD needed = DWORD((text.size() + 1) * sizeof(WCHAR));
    if (pcbData) *pcbData = needed;
    if (cbOutBuf < needed) return ERROR_MORE_DATA;
    text.copy(pszOutBuf, text.size());
    pszOutBuf[text.size()] = 0;
    return ERROR_SUCCESS;
}
