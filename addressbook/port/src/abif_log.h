// bookport's diagnostic log: lines with a time prefix, an area tag and a level tag, appended
// to the ".Log" file beside the library when its ".INI" file's "DumpLog" section asks for it.
#pragma once

#include <windows.h>

#include "wtext.h"

namespace abif {

enum LogArea : DWORD {
    LogGeneral = 1,
    LogDevice = 2,
    LogImport = 4,
    LogPcFaxBook = 8,
    LogBackup = 16,
};

enum LogLevel : LONG { LogOff = 0, LogErrors = 1, LogWarnings = 2, LogInfo = 4 };

class DebugLog {
public:
    // Formats are printf-style and end with "\n".
    static void Error(DWORD area, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Warn(DWORD area, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void Info(DWORD area, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // An information line on success, an error line on failure.
    static void Result(bool ok, DWORD area, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Whether lines of the area are written at a level above `level` (a diagnostic the user
    // turns on, such as a property dump).
    static bool Above(DWORD area, LONG level);

    // Forgets the configuration so the next line reads the settings file again. For tests; a
    // running library configures its log once per process.
    static void Reconfigure();
};

// The settings file and the log file: the library's module path with ".INI" and ".Log" in
// place of its extension.
WString moduleSidePath(LPCWSTR extension);

}  // namespace abif
