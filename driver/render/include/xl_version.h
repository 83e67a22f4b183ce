// The stream versions this writer knows and the one a job asks for.
#pragma once

#include <windows.h>

#include "drvpdev.h"

inline constexpr DWORD kStreamVersionMin = 0x2000000, kStreamVersionMax = 0x2010000;

// Setting 8205 clamped to the stream versions this writer knows; the lowest without input.
[[nodiscard]] DWORD Xl_GetStreamVersion(DrvPdev* pdev, DrvDevmode* devmode, PrinterDataBlock* printerData);
