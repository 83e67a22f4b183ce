// Dumps of device modes and settings into the trace log. Each answers 1 when tracing or its
// flag is off, 0 for a null device mode or an unreadable setting. Values of secret settings
// are never written, only whether they hold one.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

int Trace_DumpPublic(LPCWSTR title, const DrvDevmode* devmode);
int Trace_DumpSetting(LPCWSTR title, DrvDevmode* devmode, WORD functionId);
int Trace_DumpFields(LPCWSTR title, const DrvDevmode* devmode);
int Trace_DumpSeparator(DWORD category, LPCWSTR title, DrvDevmode* devmode, PrinterDataBlock* printerData);
// True for the settings whose values the log never shows (passwords, PINs, account texts and
// the texts stored scrambled).
[[nodiscard]] bool Trace_IsSecretSetting(WORD functionId);
