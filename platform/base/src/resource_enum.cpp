// Enumerating a module's resources: the names of a type and the languages of a name, read from
// the module's compiled directory in the order Windows gives them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resource_internal.h"
#include "win/errors.h"
#include "win/plat.h"

namespace plat::res {

namespace {

// The entries of the type (and of the name, when given), or the error for none.
std::vector<const Entry*> entriesOf(HMODULE module, const Key& type, const Key* name, DWORD& error) {
    std::vector<const Entry*> out;
    auto dir = directoryOf(module);
    if (!dir) {
        error = plat::modulePath(module).empty() ? ERROR_MOD_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND;
        return out;
    }
    bool typeSeen = false;
    for (uint32_t i = 0; i < dir->count; ++i) {
        const Entry& e = dir->entries[i];
        if (!matches(*dir, e.typeNameOffset, e.typeId, type)) continue;
        typeSeen = true;
        if (!name || matches(*dir, e.nameOffset, e.nameId, *name)) out.push_back(&e);
    }
    if (out.empty()) error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return out;
}

}  // namespace

}  // namespace plat::res

using namespace plat::res;

extern "C" {

BOOL WINAPI EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) {
    if (!lpType || !lpEnumFunc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    DWORD error = 0;
    const std::vector<const Entry*> entries = entriesOf(hModule, makeKey(lpType), nullptr, error);
    if (entries.empty()) return SetLastError(error), FALSE;
    const auto dir = directoryOf(hModule);
    std::vector<std::u16string> names;
    std::vector<uint16_t> ids;
    for (const Entry* e : entries) {
        if (e->nameOffset) names.emplace_back(nameAt(*dir, e->nameOffset));
        else ids.push_back(e->nameId);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::u16string& n : names)
        if (!lpEnumFunc(hModule, lpType, n.data(), lParam)) return SetLastError(ERROR_RESOURCE_ENUM_USER_STOP), FALSE;
    for (uint16_t id : ids)
        if (!lpEnumFunc(hModule, lpType, MAKEINTRESOURCEW(id), lParam))
            return SetLastError(ERROR_RESOURCE_ENUM_USER_STOP), FALSE;
    return TRUE;
}

BOOL WINAPI EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, ENUMRESLANGPROCW lpEnumFunc,
                                   LONG_PTR lParam) {
    if (!lpType || !lpName || !lpEnumFunc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    DWORD error = 0;
    const Key name = makeKey(lpName);
    const std::vector<const Entry*> entries = entriesOf(hModule, makeKey(lpType), &name, error);
    if (entries.empty()) return SetLastError(error), FALSE;
    std::vector<WORD> languages;
    for (const Entry* e : entries) languages.push_back(e->language);
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    for (WORD l : languages)
        if (!lpEnumFunc(hModule, lpType, lpName, l, lParam)) return SetLastError(ERROR_RESOURCE_ENUM_USER_STOP), FALSE;
    return TRUE;
}

}  // extern "C"
