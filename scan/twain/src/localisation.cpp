// Localisation: the language library beside the source (its own file name with the extension
// "dll") holds one INI-form text per language; the text of the user's language is copied to a
// temporary file that lives exactly as long as its open handle.
#include "localisation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "held_temporaries.h"

namespace twainsource {

namespace {

struct LanguageEntry {
    const char* prefix;
    int resource;
};
constexpr LanguageEntry kLanguages[] = {
    {"DA", 102}, {"DE", 103}, {"EN", 104}, {"ES", 105}, {"FR", 106}, {"IT", 107},
    {"NL", 109}, {"SV", 101}, {"RU", 127}, {"PT", 128}, {"PL", 131}, {"TR", 132},
};
constexpr LanguageEntry kDefaultLanguage = {"EN", 104};
constexpr char kTextType[] = "LOCALE_TEXT";
constexpr char kSection[] = "Resource";
constexpr char kLanguageFilePrefix[] = "AIO";

struct LocaleState {
    HMODULE languageLibrary = nullptr;
    char languageFile[MAX_PATH] = {};
    HANDLE languageFileHandle = INVALID_HANDLE_VALUE;
    char languageCode[4] = "EN";
};

LocaleState& state() {
    static LocaleState s;
    return s;
}

// The module's path with the text after its last full stop replaced by "dll".
bool siblingLibraryPath(HMODULE module, char* out, size_t size) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    char* dot = std::strrchr(path, '.');
    if (!dot || size_t(dot - path) + 5 > size) return false;
    std::memcpy(out, path, size_t(dot - path) + 1);
    std::strcpy(out + (dot - path) + 1, "dll");
    return true;
}

// The text up to its first NUL into a new temporary file kept open; false when it cannot be.
// The language files of processes that ended without closing theirs go first.
bool writeLanguageFile(LocaleState& s, const char* text, size_t length) {
    char folder[MAX_PATH] = {};
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH) return false;
    (void)scancommon::SweepStaleTemporaries(folder, kLanguageFilePrefix);
    HANDLE held = scancommon::MakeHeldTemporary(folder, kLanguageFilePrefix, s.languageFile);
    if (held == INVALID_HANDLE_VALUE) return false;
    s.languageFileHandle = CreateFileA(s.languageFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    CloseHandle(held);  // the file's own handle keeps it from the sweeps now
    if (s.languageFileHandle == INVALID_HANDLE_VALUE) {
        DeleteFileA(s.languageFile);
        s.languageFile[0] = 0;
        return false;
    }
    const void* nul = std::memchr(text, 0, length);
    const DWORD bytes = DWORD(nul ? static_cast<const char*>(nul) - text : length);
    DWORD written = 0;
    if (!WriteFile(s.languageFileHandle, text, bytes, &written, nullptr) || written != bytes) {
        CloseHandle(s.languageFileHandle);
        s.languageFileHandle = INVALID_HANDLE_VALUE;
        s.languageFile[0] = 0;
        return false;
    }
    return true;
}

}  // namespace

LanguageChoice ChooseLanguage(const char* name) {
    LanguageEntry chosen = kDefaultLanguage;
    for (const LanguageEntry& e : kLanguages)
        if (name && std::strncmp(name, e.prefix, std::strlen(e.prefix)) == 0) {
            chosen = e;
            break;
        }
    LanguageChoice c{chosen.resource, {}};
    std::snprintf(c.code, sizeof c.code, "%s%s", chosen.prefix, std::strlen(chosen.prefix) == 2 ? "*" : "");
    return c;
}

bool SelectLocale(HMODULE module) {
    CloseLocale();
    LocaleState& s = state();
    char library[MAX_PATH] = {};
    if (siblingLibraryPath(module, library, sizeof library)) s.languageLibrary = LoadLibraryA(library);
    // The user's language is the one Windows shows the user's programs in, the UI language the
    // string tables follow too, not the locale that formats numbers and dates.
    char name[16] = {};
    const LCID language = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (!GetLocaleInfoA(language, LOCALE_SABBREVLANGNAME, name, sizeof name)) name[0] = 0;
    if (!s.languageLibrary) return true;
    const LanguageChoice choice = ChooseLanguage(name);
    std::memcpy(s.languageCode, choice.code, sizeof s.languageCode);
    HRSRC found = FindResourceA(s.languageLibrary, MAKEINTRESOURCEA(choice.resource), kTextType);
    HGLOBAL loaded = found ? LoadResource(s.languageLibrary, found) : nullptr;
    const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!text) return true;
    (void)writeLanguageFile(s, text, SizeofResource(s.languageLibrary, found));  // without it: the string table
    return true;
}

void CloseLocale() {
    LocaleState& s = state();
    if (s.languageLibrary) FreeLibrary(s.languageLibrary);
    s.languageLibrary = nullptr;
    if (s.languageFileHandle != INVALID_HANDLE_VALUE) CloseHandle(s.languageFileHandle);
    s.languageFileHandle = INVALID_HANDLE_VALUE;
    s.languageFile[0] = 0;
}

const char* GetLanguageCode() { return state().languageCode; }
const char* GetLanguageFile() { return state().languageFile; }

int LoadLocalizedString(HMODULE module, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    LocaleState& s = state();
    int length = 0;
    if (s.languageFile[0]) {
        const std::string key = std::to_string(id);
        length = int(GetPrivateProfileStringA(kSection, key.c_str(), "", buffer, DWORD(size), s.languageFile));
    }
    if (length == 0) length = LoadStringA(module, id, buffer, size);
    // A line break is written as backslash and n in the file: the same two characters.
    for (int i = 0; i + 1 < length; ++i)
        if (buffer[i] == '\\' && buffer[i + 1] == 'n') {
            buffer[i] = '\r';
            buffer[i + 1] = '\n';
            ++i;
        }
    return length;
}

}  // namespace twainsource
