// The language file: found by the user's language abbreviation (any country of the same
// primary language, except that the two Chinese scripts stay apart), else the English file,
// else none. A cabinet is extracted to a temporary file that lives until the program ends.
#include "locale_strings.h"

#include <fdi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "held_temporaries.h"

namespace scandock {

namespace {

constexpr char kSection[] = "Resource";
constexpr int kTextSize = 260;

constexpr char kExtractedPrefix[] = "BTN";

struct LocaleState {
    char iniPath[MAX_PATH] = {};
    bool extracted = false;
    HANDLE extractedHeld = INVALID_HANDLE_VALUE;  // keeps the extracted file from other runs' sweeps
    char languageCode[16] = {};
};

LocaleState& state() {
    static LocaleState s;
    return s;
}

void copyText(char* out, size_t size, const char* text) {
    const size_t n = strnlen(text, size - 1);
    std::memmove(out, text, n);
    out[n] = 0;
}

// --- The cabinet library's callbacks: the C run-time's heap and Windows file handles ---

constexpr int kWriteOnly = 0x0001, kReadWrite = 0x0002, kCreate = 0x0100, kTruncate = 0x0200, kExclusive = 0x0400;

void* DIAMONDAPI cabAlloc(ULONG cb) { return std::malloc(cb); }
void DIAMONDAPI cabFree(void* p) { std::free(p); }

INT_PTR openHandle(const char* file, int flags) {
    const DWORD access = (flags & kReadWrite) ? GENERIC_READ | GENERIC_WRITE
                         : (flags & kWriteOnly) ? GENERIC_WRITE
                                                : GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (flags & kCreate)
        disposition = (flags & kExclusive) ? CREATE_NEW : (flags & kTruncate) ? CREATE_ALWAYS : OPEN_ALWAYS;
    else if (flags & kTruncate)
        disposition = TRUNCATE_EXISTING;
    HANDLE h = CreateFileA(file, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? INT_PTR(-1) : reinterpret_cast<INT_PTR>(h);
}
HANDLE asHandle(INT_PTR hf) { return reinterpret_cast<HANDLE>(hf); }

INT_PTR DIAMONDAPI cabOpen(char* file, int flags, int) { return openHandle(file, flags); }
UINT DIAMONDAPI cabRead(INT_PTR hf, void* buffer, UINT cb) {
    DWORD done = 0;
    return ReadFile(asHandle(hf), buffer, cb, &done, nullptr) ? UINT(done) : UINT(-1);
}
UINT DIAMONDAPI cabWrite(INT_PTR hf, void* buffer, UINT cb) {
    DWORD done = 0;
    return WriteFile(asHandle(hf), buffer, cb, &done, nullptr) ? UINT(done) : UINT(-1);
}
int DIAMONDAPI cabClose(INT_PTR hf) { return CloseHandle(asHandle(hf)) ? 0 : -1; }
LONG DIAMONDAPI cabSeek(INT_PTR hf, LONG distance, int origin) {
    const DWORD moved = SetFilePointer(asHandle(hf), distance, nullptr, DWORD(origin));
    return moved == INVALID_SET_FILE_POINTER ? -1 : LONG(moved);
}

// A temporary file and the handle that holds it while this process uses it.
struct HeldFile {
    char path[MAX_PATH] = {};
    HANDLE held = INVALID_HANDLE_VALUE;
};

// What one extraction has written: the last complete file is the one used.
struct Extraction {
    HeldFile current;  // the file being written, empty between files
    HeldFile done;     // the last file written whole
};

void release(HANDLE& held) {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
}

void discard(HeldFile& f) {
    release(f.held);
    if (f.path[0]) DeleteFileA(f.path);
    f.path[0] = 0;
}

INT_PTR DIAMONDAPI cabNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION n) {
    Extraction& x = *static_cast<Extraction*>(n->pv);
    if (type == fdintCOPY_FILE) {
        discard(x.current);
        char folder[MAX_PATH] = {};
        const DWORD length = GetTempPathA(MAX_PATH, folder);
        if (length == 0 || length >= MAX_PATH) return 0;  // skipped
        x.current.held = scancommon::MakeHeldTemporary(folder, kExtractedPrefix, x.current.path);
        if (x.current.held == INVALID_HANDLE_VALUE) return 0;
        const INT_PTR hf = openHandle(x.current.path, kWriteOnly | kCreate | kTruncate);
        if (hf == -1) discard(x.current);
        return hf == -1 ? 0 : hf;
    }
    if (type == fdintCLOSE_FILE_INFO) {
        const bool closed = cabClose(n->hf) == 0;
        if (!closed) {
            discard(x.current);
            return FALSE;
        }
        // A cabinet of several files leaves only its last one: the others go at once.
        discard(x.done);
        x.done = x.current;
        x.current = HeldFile{};
        return TRUE;
    }
    return 0;
}

struct CabinetLibrary {
    HMODULE module = LoadLibraryA("cabinet.dll");
    decltype(&FDICreate) create = nullptr;
    decltype(&FDIIsCabinet) isCabinet = nullptr;
    decltype(&FDICopy) copy = nullptr;
    decltype(&FDIDestroy) destroy = nullptr;
    CabinetLibrary() {
        if (!module) return;
        create = reinterpret_cast<decltype(create)>(reinterpret_cast<void*>(GetProcAddress(module, "FDICreate")));
        isCabinet =
            reinterpret_cast<decltype(isCabinet)>(reinterpret_cast<void*>(GetProcAddress(module, "FDIIsCabinet")));
        copy = reinterpret_cast<decltype(copy)>(reinterpret_cast<void*>(GetProcAddress(module, "FDICopy")));
        destroy = reinterpret_cast<decltype(destroy)>(reinterpret_cast<void*>(GetProcAddress(module, "FDIDestroy")));
    }
    ~CabinetLibrary() {
        if (module) FreeLibrary(module);
    }
    bool usable() const { return create && isCabinet && copy && destroy; }
};

// The cabinet's files extracted, the last one into iniPath; false when the file is no cabinet
// or the extraction failed (then nothing of it stays on disk).
bool extractCabinet(LocaleState& s, const char* path) {
    CabinetLibrary library;
    if (!library.usable()) return false;
    ERF erf{};
    HFDI context = library.create(cabAlloc, cabFree, cabOpen, cabRead, cabWrite, cabClose, cabSeek, cpu80386, &erf);
    if (!context) return false;
    bool ok = false;
    const INT_PTR hf = openHandle(path, 0);
    if (hf != -1) {
        FDICABINETINFO info{};
        const bool cabinet = library.isCabinet(context, hf, &info);
        cabClose(hf);
        if (cabinet) {
            char name[MAX_PATH] = {}, folder[MAX_PATH] = {};
            const char* slash = std::strrchr(path, '\\');
            const size_t folderLength = slash ? size_t(slash - path) + 1 : 0;
            copyText(name, sizeof name, path + folderLength);
            std::memcpy(folder, path, folderLength);
            Extraction x;
            ok = library.copy(context, name, folder, 0, cabNotify, nullptr, &x) && x.done.path[0];
            discard(x.current);
            if (ok) {
                copyText(s.iniPath, sizeof s.iniPath, x.done.path);
                s.extracted = true;
                s.extractedHeld = std::exchange(x.done.held, INVALID_HANDLE_VALUE);
            } else {
                discard(x.done);
            }
        }
    }
    library.destroy(context);
    return ok;
}

bool openLanguageFile(LocaleState& s, const std::string& path) {
    if (path.empty()) return false;
    if (extractCabinet(s, path.c_str())) return true;
    // Read only: a language file on a read-only medium serves as well.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    copyText(s.iniPath, sizeof s.iniPath, path.c_str());
    s.extracted = false;
    return true;
}

// The file of the search code (which may hold a wildcard), with the extension of the first
// match; empty when nothing matches.
std::string findLanguageFile(HINSTANCE instance, const char* searchCode) {
    const std::string pattern = LocaleStrings::BuildLocalePath(instance, searchCode);
    if (pattern.empty()) return {};
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    const char* dot = std::strrchr(found.cFileName, '.');
    return LocaleStrings::BuildLocalePath(instance, dot ? dot + 1 : "");
}

}  // namespace

std::string LocaleStrings::BuildLocalePath(HINSTANCE instance, const char* code, std::string* fileName) {
    char module[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(instance, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::string path(module, n);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) path = path.substr(0, dot + 1) + code;
    const size_t slash = path.rfind('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (fileName) *fileName = name;
    return path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "LOCALE\\" + name;
}

bool LocaleStrings::Init(HINSTANCE instance) {
    LocaleState& s = state();
    if (s.iniPath[0]) return true;
    // Files a killed run extracted; a running one holds its own open.
    char temporary[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temporary);
    if (length > 0 && length < MAX_PATH) (void)scancommon::SweepStaleTemporaries(temporary, kExtractedPrefix);
    s.languageCode[0] = 0;
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, s.languageCode, sizeof s.languageCode))
        s.languageCode[0] = 0;
    char search[sizeof s.languageCode] = {};
    copyText(search, sizeof search, s.languageCode);
    const bool chinese = std::strncmp(search, "CHS", 3) == 0 || std::strncmp(search, "CHT", 3) == 0;
    if (!chinese && std::strlen(search) >= 3) search[2] = '*';
    const std::string found = search[0] ? findLanguageFile(instance, search) : std::string();
    if (openLanguageFile(s, found)) return true;
    copyText(s.languageCode, sizeof s.languageCode, "enu");
    if (openLanguageFile(s, BuildLocalePath(instance, "enu"))) return true;
    s.iniPath[0] = 0;
    s.extracted = false;
    copyText(s.languageCode, sizeof s.languageCode, "jpn");
    return false;
}

void LocaleStrings::DeleteExtractedFile() {
    LocaleState& s = state();
    release(s.extractedHeld);
    if (s.iniPath[0] && s.extracted) DeleteFileA(s.iniPath);
    s.iniPath[0] = 0;
    s.extracted = false;
}

std::string LocaleStrings::LanguageCode() { return state().languageCode; }
std::string LocaleStrings::IniPath() { return state().iniPath; }

int ResolveEscapes(char* text, int length) {
    int out = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\\') {
            text[out++] = text[i];
            continue;
        }
        if (i + 1 == length) break;  // a trailing backslash is dropped
        const char next = text[++i];
        if (next == 'n') {
            text[out++] = '\r';
            text[out++] = '\n';
        } else {
            text[out++] = next;
        }
    }
    text[out] = 0;
    return out;
}

int LoadLocalString(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const LocaleState& s = state();
    if (s.iniPath[0]) {
        char key[16] = {};
        std::snprintf(key, sizeof key, "%u", id);
        const DWORD got = GetPrivateProfileStringA(kSection, key, "", buffer, DWORD(size), s.iniPath);
        // A text ends at its first NUL byte, as every caller reads it.
        const int length = int(strnlen(buffer, got));
        buffer[length] = 0;
        if (length > 0) return ResolveEscapes(buffer, length);
    }
    return LoadStringA(instance, id, buffer, size);
}

std::string LoadLocalString(HINSTANCE instance, UINT id) {
    char buffer[kTextSize] = {};
    const int length = LoadLocalString(instance, id, buffer, kTextSize);
    return std::string(buffer, size_t(length > 0 ? length : 0));
}

}  // namespace scandock
