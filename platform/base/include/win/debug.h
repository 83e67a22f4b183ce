// Debugger output. Nothing listens by default; M714E_DEBUG_STDERR=1 copies it to stderr, and
// tests capture it through plat::setDebugSink (win/plat_debug.h).
#pragma once

#include "win/types.h"

extern "C" {
WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
// Converted from the ANSI code page (CP_ACP).
WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
// No debugger is ever attached here.
WINBASEAPI BOOL WINAPI IsDebuggerPresent(void);
}
