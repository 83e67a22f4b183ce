// The driver's trace log: off unless "pelmor.cfg" beside the driver turns it on, then entry
// and exit lines and the dumps of trace_dump.h go to a fixed log file (or to the debugger).
// Every operation answers 1 when tracing or its flag is off, so that tracing never changes
// what the driver does.
#pragma once

#include <windows.h>

inline constexpr DWORD kTraceOn = 0x1, kTraceEntryExit = 0x2, kTraceDevmode = 0x4, kTraceFields = 0x8,
                       kTracePublicIds = 0x10, kTracePrivateIds = 0x20, kTraceCategories = 0x1F0000,
                       kTraceToDebugger = 0x80000000;

[[nodiscard]] int Trace_IsOn();
void Trace_Reload();
// The flags and the ID filter as read (for the driver's own dumps and for tests).
[[nodiscard]] DWORD Trace_Flags();
[[nodiscard]] WORD Trace_FilterIds(const WORD** ids);
// The writing calls answer for the tests only: the driver never acts on them, so unlike the
// family's other results they may be dropped without a cast.
int Trace_Enter(LPCWSTR name);
int Trace_Leave(LPCWSTR format, ...);
int Trace_Printf(LPCWSTR format, ...);
// Keeps the log file open across several lines (a dump); each Hold needs its Release.
void Trace_Hold();
void Trace_Release();

// The common library's own diagnostic lines: a trace line when tracing is on.
void DrvTrace_Printf(LPCWSTR format, ...);
