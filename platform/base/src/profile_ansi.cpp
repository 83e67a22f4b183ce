// The ANSI forms of the INI file calls: the same lookups, with names, values and lists in the
// ANSI code page and sizes counted in bytes.
#include "paths_internal.h"
#include "profile_internal.h"
#include "win/errors.h"
#include "win/profile.h"

using namespace plat::profile;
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
