// Trace lines to the debugger output.
#include "drvtrace.h"

#include <cstdarg>

void DrvTrace_Printf(LPCWSTR format, ...) {
    if (!format) return;
    // wvsprintfW writes at most 1024 characters, the buffer's size.
    WCHAR line[1026];
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(line, format, args);
    va_end(args);
    if (n < 0) return;
    line[n] = u'\n';
    line[n + 1] = 0;
    OutputDebugStringW(line);
}
