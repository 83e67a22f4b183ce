// What the spooler says about a printer and its driver, in new blocks the caller frees.
#pragma once

#include <windows.h>

// GetPrinterW / GetPrinterDriverW (default environment) at `level` in a new block, or null.
BYTE* Printer_GetInfo(HANDLE printer, DWORD level);
BYTE* PrinterDriver_GetInfo(HANDLE printer, DWORD level);
