// The trace log: configuration from "pelmor.cfg" in the driver's folder, lines to the fixed
// log file under C:\DEBUG_LOG\WIN2000 or to the debugger.
#include "drvtrace.h"

#include <cstdarg>
#include <cstring>

#include <windows.h>
#include <sddl.h>

#include "drvhelpers.h"
#include "module_paths.h"
#include "wtext.h"

namespace {

constexpr int kMaxLine = 514;    // lines this long or longer are dropped
constexpr int kMaxEntry = 513;   // room for an entry or exit line
constexpr int kMaxAnsi = 1027;
constexpr WORD kMaxFilter = 256;

// Process-wide and unlocked: lines of concurrent threads may interleave, which the process and
// thread IDs in entry and exit lines let a reader untangle.
struct TraceState {
    bool loaded = false;
    DWORD flags = 0;
    WORD ids[kMaxFilter] = {};
    WORD idCount = 0;
    WCHAR logPath[MAX_PATH] = {};
    HANDLE log = INVALID_HANDLE_VALUE;
    int openCount = 0;
} g;

void append(WCHAR* line, size_t* used, const WCHAR* s) {
    size_t n = wcslen(s);
    std::memcpy(line + *used, s, n * sizeof(WCHAR));
    *used += n;
    line[*used] = 0;
}

bool startsWithNoCase(const WCHAR* s, const WCHAR* prefix) {
    for (; *prefix; ++s, ++prefix) {
        WCHAR a = *s, b = *prefix;
        if (a >= WTEXT('a') && a <= WTEXT('z')) a = WCHAR(a - 32);
        if (b >= WTEXT('a') && b <= WTEXT('z')) b = WCHAR(b - 32);
        if (a != b) return false;
    }
    return true;
}

void loadConfig() {
    g.loaded = true;
    g.flags = 0;
    g.idCount = 0;
    WCHAR path[261];
    if (!Module_GetDirectory(path, sizeof path)) return;
    static constexpr WCHAR kName[] = WTEXT("pelmor.cfg");
    size_t dir = wcslen(path);
    if (dir + wcslen(kName) >= 261) return;
    std::memcpy(path + dir, kName, sizeof kName);

    WCHAR text[261];
    GetPrivateProfileStringW(WTEXT("LOG"), WTEXT("Log"), WTEXT("0"), text, 261, path);
    DWORD flags = 0;
    if (wcslen(text) > 10 || !Text_ParseNumber(text, &flags)) return;
    g.flags = flags;

    static constexpr WCHAR kKey[] = WTEXT("LOGOUT.DDMID=");
    const size_t keyLength = wcslen(kKey);
    constexpr DWORD kSectionUnits = 32768;
    auto* section = static_cast<WCHAR*>(GlobalAlloc(GPTR, kSectionUnits * sizeof(WCHAR)));
    if (!section) return;
    DWORD got = GetPrivateProfileSectionW(WTEXT("LOG"), section, kSectionUnits, path);
    for (const WCHAR* line = section; got && *line && g.idCount < kMaxFilter; line += wcslen(line) + 1) {
        if (!startsWithNoCase(line, kKey) || wcslen(line) <= keyLength) continue;
        DWORD id = 0;
        if (!Text_ParseNumber(line + keyLength, &id) || id > 0xFFFF) continue;
        bool known = false;
        for (WORD i = 0; i < g.idCount && !known; ++i) known = g.ids[i] == id;
        if (!known) g.ids[g.idCount++] = WORD(id);
    }
    GlobalFree(section);
}

DWORD flags() {
    if (!g.loaded) loadConfig();
    return g.flags;
}

bool on(DWORD bit) {
    DWORD f = flags();
    return (f & kTraceOn) && (f & bit) == bit;
}

bool ensureDirectory(const WCHAR* path) {
    if (CreateDirectoryW(path, nullptr)) return true;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool openLog() {
    if (!(flags() & kTraceOn) || (g.flags & kTraceToDebugger)) return true;
    if (g.log != INVALID_HANDLE_VALUE) {
        ++g.openCount;
        return true;
    }
    // The folders are made at every opening: someone may have removed them since the last.
    static constexpr WCHAR kDir[] = WTEXT("c:\\DEBUG_LOG"), kSub[] = WTEXT("\\WIN2000"), kFile[] = WTEXT("\\DDI_FAXUI_TRACE_LOG.txt");
    size_t used = 0;
    g.logPath[0] = 0;
    append(g.logPath, &used, kDir);
    if (!ensureDirectory(g.logPath)) return false;
    append(g.logPath, &used, kSub);
    if (!ensureDirectory(g.logPath)) return false;
    append(g.logPath, &used, kFile);
    // The log tells what the driver did for the user: only its owner may read it.
    PSECURITY_DESCRIPTOR ownerOnly = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(WTEXT("D:P(A;;GA;;;OW)"), SDDL_REVISION_1, &ownerOnly,
                                                              nullptr))
        return false;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), ownerOnly, FALSE};
    g.log = CreateFileW(g.logPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(ownerOnly);
    if (g.log == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(g.log, 0, nullptr, FILE_END);
    return true;
}

void releaseLog() {
    if (g.openCount > 0) {
        --g.openCount;
    } else if (g.log != INVALID_HANDLE_VALUE) {
        CloseHandle(g.log);
        g.log = INVALID_HANDLE_VALUE;
    }
}

int writeLine(const WCHAR* text) {
    size_t n = wcslen(text);
    if (n >= size_t(kMaxLine)) return 0;
    if (g.flags & kTraceToDebugger) {
        WCHAR line[kMaxLine + 3];
        std::memcpy(line, text, n * sizeof(WCHAR));
        std::memcpy(line + n, WTEXT("\r\n"), 3 * sizeof(WCHAR));
        OutputDebugStringW(line);
        return 1;
    }
    char bytes[kMaxAnsi + 3];
    int size = n ? WideCharToMultiByte(CP_ACP, 0, text, int(n), bytes, kMaxAnsi, nullptr, nullptr) : 0;
    if (n && size <= 0) return 0;
    bytes[size++] = '\r';
    bytes[size++] = '\n';
    bool opened = g.log != INVALID_HANDLE_VALUE;
    if (!opened && (!openLog() || g.log == INVALID_HANDLE_VALUE)) return 0;
    DWORD written = 0;
    BOOL ok = WriteFile(g.log, bytes, DWORD(size), &written, nullptr);
    if (!opened) releaseLog();
    return ok && written == DWORD(size) ? 1 : 0;
}

int printfV(LPCWSTR format, va_list args) {
    if (!format) return 0;
    WCHAR line[1025];
    int n = wvsprintfW(line, format, args);
    if (n < 0 || n >= kMaxLine) return 0;
    return writeLine(line);
}

// An entry or exit line: time stamp and IDs when they fit, then the marker and the text.
int entryLine(const WCHAR* marker, const WCHAR* text, bool blankAfter) {
    WCHAR line[kMaxLine + 8];
    size_t used = 0;
    line[0] = 0;
    SYSTEMTIME t;
    GetLocalTime(&t);
    WCHAR part[64];
    // The layout of "%m-%d-%Y %H:%M:%S ".
    wsprintfW(part, WTEXT("%02d-%02d-%04d %02d:%02d:%02d "), t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
    if (used + wcslen(part) < size_t(kMaxLine)) append(line, &used, part);
    wsprintfW(part, WTEXT("P[%08x] T[%08x] "), GetCurrentProcessId(), GetCurrentThreadId());
    if (used + wcslen(part) < size_t(kMaxLine)) append(line, &used, part);
    if (used + wcslen(marker) + wcslen(text) > size_t(kMaxEntry)) return 0;
    append(line, &used, marker);
    append(line, &used, text);
    if (blankAfter) append(line, &used, WTEXT("\r\n"));
    if (wcslen(line) >= size_t(kMaxLine)) {
        // The exit line's extra line break may not push it past the limit.
        line[used - 2] = 0;
        if (!writeLine(line)) return 0;
        return writeLine(WTEXT(""));
    }
    return writeLine(line);
}

}  // namespace

int Trace_IsOn() { return int(flags() & kTraceOn); }

void Trace_Reload() { loadConfig(); }

DWORD Trace_Flags() { return flags(); }

WORD Trace_FilterIds(const WORD** ids) {
    flags();
    if (ids) *ids = g.ids;
    return g.idCount;
}

int Trace_Enter(LPCWSTR name) {
    if (!on(kTraceEntryExit)) return 1;
    return entryLine(WTEXT("IN <<"), name ? name : WTEXT(""), false);
}

int Trace_Leave(LPCWSTR format, ...) {
    if (!on(kTraceEntryExit)) return 1;
    if (!format) return 0;
    WCHAR text[1025];
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(text, format, args);
    va_end(args);
    if (n < 0 || n >= kMaxLine) return 0;
    return entryLine(WTEXT("OUT>>"), text, true);
}

int Trace_Printf(LPCWSTR format, ...) {
    if (!on(kTraceOn)) return 1;
    va_list args;
    va_start(args, format);
    int r = printfV(format, args);
    va_end(args);
    return r;
}

void DrvTrace_Printf(LPCWSTR format, ...) {
    if (!format || !on(kTraceOn)) return;
    va_list args;
    va_start(args, format);
    (void)printfV(format, args);
    va_end(args);
}

void Trace_Hold() { (void)openLog(); }

void Trace_Release() { releaseLog(); }
