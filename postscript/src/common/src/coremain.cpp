// Start-up and end of a module of the family, its paths, the two settings of the driver's
// registry key and the debug log. The log is opened, appended and closed for every entry, not
// shared with other writers: an entry that finds the file busy is dropped, never waited for.
#include "ps_core.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ps_memory.h"
#include "ps_model.h"
#include "ps_strings.h"

namespace {

constexpr DWORD kInitialHeap = 0x10000;
constexpr size_t kLineBytes = 256;

HMODULE g_module = nullptr;
WCHAR g_directory[MAX_PATH] = {};
WCHAR g_fileName[MAX_PATH] = {};
CRITICAL_SECTION g_heapLock;
bool g_lockMade = false;
DWORD g_level = 0;

const char* const kLevelNames[] = {"NONE", "INFO", "NOTICE", "WARN", "ERROR", "ASSERT"};

// Appends the formatted text within the line's room; the line stays terminated.
void append(char* line, size_t* used, const char* format, ...) {
    if (*used + 1 >= kLineBytes) return;
    va_list args;
    va_start(args, format);
    const int n = _vsnprintf(line + *used, kLineBytes - 1 - *used, format, args);
    va_end(args);
    *used = n < 0 ? kLineBytes - 1 : *used + size_t(n);
    line[*used] = 0;
}

void writeEntry(const char* line) {
    WCHAR folder[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n > MAX_PATH - 1) return;
    WCHAR path[MAX_PATH + 8] = {};
    if (wcslen(folder) + wcslen(g_fileName) + 4 >= MAX_PATH) return;
    wcscpy(path, folder);
    wcscat(path, g_fileName);
    wcscat(path, WTEXT(".log"));
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    (void)SetFilePointer(file, 0, nullptr, FILE_END);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[32];
    const int s = _snprintf(stamp, sizeof stamp - 1, "%04d/%02d/%02d %02d:%02d:%02d ", now.wYear, now.wMonth, now.wDay,
                            now.wHour, now.wMinute, now.wSecond);
    DWORD written = 0;
    size_t length = std::strlen(line);
    // A message ends with its own line feed, which the CR LF below replaces; a line feed inside
    // it stays.
    if (length && line[length - 1] == '\n') --length;
    (void)WriteFile(file, stamp, s > 0 ? DWORD(s) : 0, &written, nullptr);
    (void)WriteFile(file, line, DWORD(length), &written, nullptr);
    (void)WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
}

}  // namespace

BOOL CoreInitialize(HMODULE module) {
    g_module = module;
    InitializeCriticalSection(&g_heapLock);
    g_lockMade = true;
    SetPrivateHeap(HeapCreate(0, kInitialHeap, ReadDriverRegistryDword(WTEXT("MaxHeapSize"))));
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    const WCHAR* slash = n && n < MAX_PATH ? wcsrchr(path, WCHAR('\\')) : nullptr;
    if (!GetPrivateHeap() || !slash) {
        CoreTerminate();
        return FALSE;
    }
    const size_t folder = size_t(slash - path) + 1;
    std::memcpy(g_directory, path, folder * sizeof(WCHAR));
    g_directory[folder] = 0;
    wcscpy(g_fileName, slash + 1);
    (void)std::setlocale(LC_CTYPE, "");
    const DWORD level = ReadDriverRegistryDword(WTEXT("DebugLevel"));
    g_level = level >= kPsLogInfo && level <= kPsLogAssert ? level : 0;
    return TRUE;
}

void CoreTerminate() {
    FreeModelModule();
    if (g_lockMade) EnterCriticalSection(&g_heapLock);
    HANDLE heap = GetPrivateHeap();
    if (heap && heap != GetProcessHeap()) (void)HeapDestroy(heap);
    SetPrivateHeap(nullptr);
    if (g_lockMade) {
        LeaveCriticalSection(&g_heapLock);
        DeleteCriticalSection(&g_heapLock);
        g_lockMade = false;
    }
    g_level = 0;
    g_directory[0] = g_fileName[0] = 0;
}

HMODULE GetModuleHandleOfCore() { return g_module; }

const WCHAR* GetModuleFileNameOfCore() { return g_fileName; }

BOOL GetModuleDirectoryW(WCHAR* buffer, DWORD chars) {
    const size_t n = wcslen(g_directory);
    if (!buffer || n == 0 || n + 1 > chars) return FALSE;
    std::memcpy(buffer, g_directory, (n + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL GetModuleDirectoryA(char* buffer, DWORD bytes) {
    if (!buffer || !g_directory[0] || bytes == 0) return FALSE;
    return WideCharToMultiByte(CP_ACP, 0, g_directory, -1, buffer, int(bytes), nullptr, nullptr) > 0;
}

BOOL BuildModelModulePathChecked(WCHAR* buffer, DWORD chars, const WCHAR* extension) {
    WCHAR base[MAX_PATH] = {};
    if (!buffer || !extension || !g_directory[0] ||
        LoadStringW(g_module, kPsStrModelBase, base, MAX_PATH) <= 0)
        return FALSE;
    if (wcslen(g_directory) + wcslen(base) + wcslen(extension) >= chars) return FALSE;
    wcscpy(buffer, g_directory);
    wcscat(buffer, base);
    wcscat(buffer, extension);
    return TRUE;
}

BOOL BuildModelModulePath(WCHAR* buffer, const WCHAR* extension) {
    return BuildModelModulePathChecked(buffer, MAX_PATH, extension);
}

BOOL BuildModelModulePathA(char* buffer, DWORD bytes, const char* extension) {
    WCHAR wide[MAX_PATH] = {}, ext[32] = {};
    if (!buffer || !extension || !AnsiToWide(ext, extension, 32, CP_ACP) || !BuildModelModulePath(wide, ext))
        return FALSE;
    return WideToAnsi(buffer, wide, int(bytes), CP_ACP) > 0;
}

DWORD ReadDriverRegistryDword(const WCHAR* name) {
    WCHAR key[MAX_PATH] = {};
    if (!name || LoadStringW(g_module, kPsStrDriverKey, key, MAX_PATH) <= 0) return 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    const LSTATUS rc = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(opened);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : 0;
}

int WideToAnsi(char* out, const WCHAR* text, int outBytes, UINT codePage) {
    if (!out || !text) return 0;
    return WideCharToMultiByte(codePage, 0, text, -1, out, outBytes, nullptr, nullptr);
}

int AnsiToWide(WCHAR* out, const char* text, int outChars, UINT codePage) {
    if (!out || !text) return 0;
    return MultiByteToWideChar(codePage, 0, text, -1, out, outChars);
}

int DebugPrintf(DWORD level, const char* sourceFile, int line, const char* context, const char* format, ...) {
    if (!format) return -1;
    if (g_level == 0 || level < g_level) return 0;
    char text[kLineBytes] = {};
    size_t used = 0;
    append(text, &used, "TZPS[%s]: ", kLevelNames[level <= kPsLogAssert ? level : 0]);
    if (sourceFile && *sourceFile) {
        const char* last = std::strrchr(sourceFile, '\\');
        append(text, &used, "%s(%d): ", last ? last + 1 : sourceFile, line);
    }
    if (context && *context) append(text, &used, "%s: ", context);
    if (used + 1 < kLineBytes) {
        va_list args;
        va_start(args, format);
        const int n = _vsnprintf(text + used, kLineBytes - 1 - used, format, args);
        va_end(args);
        used = n < 0 ? kLineBytes - 1 : used + size_t(n);
        text[used] = 0;
    }
    writeEntry(text);
    return 0;
}
