// The ANSI forms of the INI file calls: the same lookups, with names, values and lists in the
// ANSI code page and sizes counted in bytes.
#include <cstring>
#include <string>

#include "paths_internal.h"
#include "profile_internal.h"
#include "win/errors.h"
#include "win/profile.h"

using namespace plat::profile;
using plat::paths::acpToWide;
using plat::paths::wideArg;
using plat::paths::wideToAcp;

namespace {

std::filesystem::path resolveA(LPCSTR fileName) {
    auto name = wideArg(fileName);
    return resolve(name ? name->c_str() : nullptr);
}

std::vector<std::string> narrowList(const std::vector<std::u16string>& items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const auto& s : items) out.push_back(wideToAcp(s));
    return out;
}

}  // namespace

extern "C" DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    auto file = resolveA(lpFileName);
    if (!lpAppName) return copyList(narrowList(readSectionNames(file)), lpReturnedString, nSize);
    auto app = *wideArg(lpAppName);
    if (!lpKeyName) {
        auto keys = readKeyNames(file, app);
        return copyList(narrowList(keys ? *keys : std::vector<std::u16string>()), lpReturnedString, nSize);
    }
    if (auto v = readValue(file, app, *wideArg(lpKeyName))) {
        SetLastError(ERROR_SUCCESS);
        std::string a = wideToAcp(*v);
        return copyValue(std::string_view(a), lpReturnedString, nSize);
    }
    SetLastError(fileExists(file) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    std::string_view d = lpDefault ? std::string_view(lpDefault) : std::string_view();
    while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
    return copyValue(d, lpReturnedString, nSize);
}

extern "C" UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
    auto v = readValue(resolveA(lpFileName), *wideArg(lpAppName), *wideArg(lpKeyName));
    if (!v || v->empty()) return static_cast<UINT>(nDefault);
    return parseInt(*v);
}

extern "C" DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                                  LPCSTR lpFileName) {
    auto lines = lpAppName ? readSectionLines(resolveA(lpFileName), *wideArg(lpAppName)) : std::nullopt;
    return copyList(narrowList(lines ? *lines : std::vector<std::u16string>()), lpReturnedString, nSize);
}

extern "C" DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
    return copyList(narrowList(readSectionNames(resolveA(lpFileName))), lpszReturnBuffer, nSize);
}

extern "C" BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                                  LPCSTR lpFileName) {
    auto app = wideArg(lpAppName), key = wideArg(lpKeyName), value = wideArg(lpString), file = wideArg(lpFileName);
    return WritePrivateProfileStringW(app ? app->c_str() : nullptr, key ? key->c_str() : nullptr,
                                      value ? value->c_str() : nullptr, file ? file->c_str() : nullptr);
}

extern "C" BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
    std::u16string entries;
    if (lpString) {
        for (const char* p = lpString; *p; p += std::char_traits<char>::length(p) + 1) {
            entries += acpToWide(p);
            entries += u'\0';
        }
        entries += u'\0';
    }
    auto app = wideArg(lpAppName), file = wideArg(lpFileName);
    return WritePrivateProfileSectionW(app ? app->c_str() : nullptr, lpString ? entries.c_str() : nullptr,
                                       file ? file->c_str() : nullptr);
}

extern "C" BOOL WINAPI WritePrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct,
                                                  UINT uSizeStruct, LPCSTR szFile) {
    if (!lpszSection || !lpszKey || (!lpStruct && uSizeStruct)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(lpStruct);
    std::string text;
    unsigned sum = 0;
    for (UINT i = 0; i <= uSizeStruct; ++i) {
        const unsigned b = i < uSizeStruct ? bytes[i] : (sum & 0xFF);
        if (i < uSizeStruct) sum += b;
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return WritePrivateProfileStringA(lpszSection, lpszKey, text.c_str(), szFile);
}

extern "C" BOOL WINAPI GetPrivateProfileStructA(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                                LPCSTR szFile) {
    if (!lpszSection || !lpszKey || !lpStruct) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto v = readValue(resolveA(szFile), *wideArg(lpszSection), *wideArg(lpszKey));
    if (!v) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (v->size() != 2 * size_t(uSizeStruct) + 2) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    auto digit = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
    };
    std::string bytes;
    for (size_t i = 0; i < v->size(); i += 2) {
        const int hi = digit((*v)[i]), lo = digit((*v)[i + 1]);
        if (hi < 0 || lo < 0) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        bytes += static_cast<char>(hi << 4 | lo);
    }
    unsigned sum = 0;
    for (UINT i = 0; i < uSizeStruct; ++i) sum += static_cast<unsigned char>(bytes[i]);
    if ((sum & 0xFF) != static_cast<unsigned char>(bytes[uSizeStruct])) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::memcpy(lpStruct, bytes.data(), uSizeStruct);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
