// The result line every drvui export ends with.
#pragma once

#include <windows.h>

#include "drvtrace.h"

// Traces the result; the caller's last error is the export's, not the trace file's.
template <class T>
T traceResult(LPCWSTR format, T value) {
    const DWORD error = GetLastError();
    (void)Trace_Leave(format, value);
    SetLastError(error);
    return value;
}
