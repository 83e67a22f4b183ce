// The driver's trace lines. The trace log with its configuration file and fixed log file is
// its own unit; until it is wired in, lines go to the debugger output.
#pragma once

#include <windows.h>

// Formats a line with wsprintf rules (at most 1023 characters) and writes it.
void DrvTrace_Printf(LPCWSTR format, ...);
