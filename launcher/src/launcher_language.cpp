// The language table, the language library and the launcher's window class.
#include "launcher_language.h"

#include <winreg.h>

#include "launcher_resource.h"
#include "wtext.h"

namespace {

// In the order the lookup walks; the first row is also the default.
const LauncherLanguage kLanguages[] = {
    {WTEXT("eng"), 9}, {WTEXT("dan"), 7}, {WTEXT("ger"), 7}, {WTEXT("spa"), 7}, {WTEXT("fre"), 7}, {WTEXT("ita"), 7},
    {WTEXT("dut"), 7}, {WTEXT("swe"), 7}, {WTEXT("epo"), 7}, {WTEXT("rus"), 7}, {WTEXT("pol"), 7}, {WTEXT("tur"), 7},
};

const WCHAR kMachineKey[] = WTEXT("Software\\Corvane\\Contact Ledger");
const WCHAR kLanguageValue[] = WTEXT("CBKLANG");

bool sameCode(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

const LauncherLanguage& lookUp() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return kLanguages[0];
    // Three letters and the terminator: a longer value does not fit and keeps the default.
    WCHAR text[4] = {};
    DWORD size = sizeof text;
    const LSTATUS read = RegQueryValueExW(key, kLanguageValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return kLanguages[0];
    text[3] = 0;
    for (WCHAR& c : text)
        if (c >= 'A' && c <= 'Z') c = WCHAR(c - 'A' + 'a');
    for (const LauncherLanguage& l : kLanguages)
        if (sameCode(text, l.code)) return l;
    return kLanguages[0];
}

}  // namespace

const LauncherLanguage& GetUiLanguage() {
    static const LauncherLanguage& chosen = lookUp();  // once per process
    return chosen;
}

HINSTANCE LoadLanguageLibrary() {
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    HINSTANCE loaded = nullptr;
    if (length > 0 && length < MAX_PATH) {
        size_t name = length;
        while (name > 0 && path[name - 1] != '\\' && path[name - 1] != '/') --name;
        CString library;
        library.Format(WTEXT("LauncherRes_%s.dll"), GetUiLanguage().code);
        if (name + size_t(library.GetLength()) + 1 < MAX_PATH) {
            for (int i = 0; i <= library.GetLength(); ++i) path[name + size_t(i)] = library.GetString()[i];
            loaded = LoadLibraryW(path);
            if (loaded) AfxSetResourceHandle(loaded);
        } else {
            return nullptr;  // nothing below is done: the class stays unregistered
        }
    }
    (void)RegisterLauncherClass(loaded ? loaded : AfxGetInstanceHandle());
    return loaded;
}

BOOL RegisterLauncherClass(HINSTANCE module) {
    CString name;
    if (!name.LoadString(IDS_WINDOW_CLASS)) return FALSE;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(module, name, &wc)) return TRUE;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(nullptr, WTEXT("#32770"), &wc)) return FALSE;
    wc.hInstance = module;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}
