// The printer upgrade the spooler asks for when the printer's driver is added again: the
// printer's ID, the description's forms, the printer settings, the private blocks and the
// job-owner tool's support value brought up to the description now installed.
#pragma once

#include <windows.h>

struct DddHandle;

// 1 on success, 0 on failure: with the full flag, the printer settings upgraded and written, the
// private blocks loaded (or the device settings' defaults) and saved, "SupportJobOwnerTool" set
// by the description's capability, then the font substitution default; without it only the font
// substitution default.
[[nodiscard]] int JobOwnerTool_UpdateSupport(HANDLE printer, DddHandle* description, int full);
// The DrvUpgradePrinter export's work for level 1 and its upgrade record (the printer's name): 1, or 0 (a bad
// level, no info or an unopenable printer with ERROR_INVALID_PARAMETER).
[[nodiscard]] BOOL Printer_Upgrade(DWORD level, LPBYTE info);
