// The language table and the resource library loader.
#include "cbk_language.h"

#include <shlwapi.h>
#include "wtext.h"
#include <winreg.h>


const WCHAR kCbkMachineKey[] = WTEXT("Software\\Corvane\\Contact Ledger");
const WCHAR kCbkLanguageValue[] = WTEXT("CBKLANG");

namespace {

struct CbkLanguage {
    const WCHAR* code;
    WORD id;
};

// In the order the lookup walks; the first code is also the default.
const CbkLanguage kLanguages[] = {
    {WTEXT("eng"), 1033}, {WTEXT("dan"), 1030}, {WTEXT("ger"), 1031}, {WTEXT("spa"), 3082},
    {WTEXT("fre"), 1036}, {WTEXT("ita"), 1040}, {WTEXT("dut"), 1043}, {WTEXT("swe"), 1053},
    {WTEXT("epo"), 1046}, {WTEXT("rus"), 1049}, {WTEXT("pol"), 1045}, {WTEXT("tur"), 1055},
};

bool sameCode(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

WORD CbkGetLanguage(CString* code) {
    if (code) *code = kLanguages[0].code;
    WORD id = kLanguages[0].id;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCbkMachineKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return id;
    // Three characters and the terminator: a longer value does not fit and keeps the default.
    WCHAR text[4] = {};
    DWORD size = sizeof text;
    const LSTATUS read = RegQueryValueExW(key, kCbkLanguageValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return id;
    text[3] = 0;
    for (WCHAR& c : text)
        if (c >= 'A' && c <= 'Z') c = WCHAR(c - 'A' + 'a');
    for (const CbkLanguage& l : kLanguages) {
        if (sameCode(text, l.code)) {
            if (code) *code = l.code;
            return l.id;
        }
    }
    return id;
}

HINSTANCE CbkLoadResourceLibrary() {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    LPWSTR name = PathFindFileNameW(path);
    if (!name || name == path) return nullptr;  // no folder part
    CString code;
    (void)CbkGetLanguage(&code);
    CString library;
    library.Format(WTEXT("contactbookRes_%s.dll"), code.GetString());
    const size_t folder = size_t(name - path);
    if (folder + size_t(library.GetLength()) + 1 >= MAX_PATH) return nullptr;
    for (int i = 0; i <= library.GetLength(); ++i) name[i] = library.GetString()[i];
    HINSTANCE loaded = LoadLibraryW(path);
    if (loaded) AfxSetResourceHandle(loaded);
    return loaded;
}
