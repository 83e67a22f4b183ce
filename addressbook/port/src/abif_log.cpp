// The diagnostic log. Each line is its own open-append-close so that it is on disk even if the
// process ends abruptly; writers of other threads and processes meet as sharing violations.
#include "abif_log.h"

#include "abif_app.h"
#include "wtext.h"

#include <winuser.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace abif {
namespace {

constexpr WCHAR kSection[] = WTEXT("DumpLog");
// A writer that meets another one waits a millisecond of real time a try, up to about a second:
// tries without a pause lost the line (and the log with it) whenever the other writer was
// descheduled while it held the file, as on a loaded machine.
constexpr int kShareRetries = 1000;

struct Config {
    std::mutex lock;
    bool configured = false;
    std::atomic<LONG> level{LogOff};
    DWORD category = 0xFFFFFFFF;
    DWORD timeStamp = 1;
    WString path;
};

Config& rawConfig() {
    static Config c;
    return c;
}

// Read from the settings file on first use; later changes to it need the library reloaded.
Config& config() {
    Config& c = rawConfig();
    std::lock_guard g(c.lock);
    if (c.configured) return c;
    c.configured = true;
    const WString ini = moduleSidePath(WTEXT(".INI"));
    const LONG level = LONG(GetPrivateProfileIntW(kSection, WTEXT("Level"), 0, ini.c_str()));
    c.level = level;
    if (level == 0) return c;
    c.category = DWORD(GetPrivateProfileIntW(kSection, WTEXT("Category"), -1, ini.c_str()));
    c.timeStamp = DWORD(GetPrivateProfileIntW(kSection, WTEXT("TimeStamp"), 1, ini.c_str()));
    c.path = moduleSidePath(WTEXT(".Log"));
    return c;
}

const char* areaTag(DWORD area) {
    switch (area) {
    case LogGeneral: return "[GEN] ";
    case LogDevice: return "[DEV] ";
    case LogImport: return "[IMP] ";
    case LogPcFaxBook: return "[GAD] ";
    case LogBackup: return "[GBK] ";
    default: return "[???] ";
    }
}

const char* levelTag(LONG level) {
    switch (level) {
    case LogErrors: return "[ERR] ";
    case LogWarnings: return "[WRN] ";
    case LogInfo: return "[INF] ";
    default: return "[???] ";
    }
}

bool appendLine(const WString& path, const std::string& text) {
    for (int attempt = 0; attempt < kShareRetries; ++attempt) {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_SHARING_VIOLATION) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        DWORD written = 0;
        const bool ok = SetFilePointer(f, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                        WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
        const DWORD err = ok ? 0 : GetLastError();
        CloseHandle(f);
        if (ok) return true;
        if (err != ERROR_SHARING_VIOLATION) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void write(LONG level, DWORD area, const char* format, va_list args) {
    Config& c = config();
    if (!(c.category & area)) return;
    char message[2048];
    std::vsnprintf(message, sizeof message, format, args);
    std::string line;
    if (c.timeStamp) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "%04u/%02u/%02u-%02u:%02u:%02u(%010d) ", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond, static_cast<int>(GetTickCount()));
        line = prefix;
    }
    line += areaTag(area);
    line += levelTag(level);
    // The file is written in text mode: each line end becomes CR LF.
    for (const char* p = message; *p; ++p) {
        if (*p == '\n') line += '\r';
        line += *p;
    }
    if (!appendLine(c.path, line)) {
        c.level = LogOff;
        MessageBoxW(nullptr, WTEXT("ERROR"), WTEXT("bookport"), MB_OK);
    }
}

}  // namespace

WString moduleSidePath(LPCWSTR extension) {
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(libraryModule(), path, MAX_PATH);
    WString p(path, n < MAX_PATH ? n : 0);
    const size_t dot = p.rfind(WCHAR('.'));
    const size_t slash = p.find_last_of(WTEXT("\\/"));
    if (dot != WString::npos && (slash == WString::npos || dot > slash)) p.resize(dot);
    return p + extension;
}

void DebugLog::Error(DWORD area, const char* format, ...) {
    if (config().level < LogErrors) return;
    va_list a;
    va_start(a, format);
    write(LogErrors, area, format, a);
    va_end(a);
}

void DebugLog::Warn(DWORD area, const char* format, ...) {
    if (config().level < LogWarnings) return;
    va_list a;
    va_start(a, format);
    write(LogWarnings, area, format, a);
    va_end(a);
}

void DebugLog::Info(DWORD area, const char* format, ...) {
    if (config().level < LogInfo) return;
    va_list a;
    va_start(a, format);
    write(LogInfo, area, format, a);
    va_end(a);
}

void DebugLog::Result(bool ok, DWORD area, const char* format, ...) {
    const LONG need = ok ? LogInfo : LogErrors;
    if (config().level < need) return;
    va_list a;
    va_start(a, format);
    write(need, area, format, a);
    va_end(a);
}

bool DebugLog::Above(DWORD area, LONG level) {
    Config& c = config();
    return c.level > level && (c.category & area) != 0;
}

void DebugLog::Reconfigure() {
    Config& c = rawConfig();
    std::lock_guard g(c.lock);
    c.configured = false;
    c.level = LogOff;
    c.category = 0xFFFFFFFF;
    c.timeStamp = 1;
}

}  // namespace abif
