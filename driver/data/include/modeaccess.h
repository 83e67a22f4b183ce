// modeaccess's driver-side exports: read or write one setting of a caller's device mode and
// printer data block by function ID. Results are the bit codes of dmatable.h (0 done).
#pragma once

#include <windows.h>

#include "drvdevmode.h"

extern "C" {
// Reads a setting. `value` receives the number zero-extended to the handed-out kind, or for text
// and fonts the 8-byte offset of the field inside its area (`*area` says which).
[[nodiscard]] __declspec(dllexport) WORD dma_GetValue(WORD functionId, DrvDevmode* devmode,
                                        PrinterDataBlock* printerData, WORD* kind, INT32* size,
                                        void* value, WORD* area);
// Writes a setting. `value` points to the number or, for text and fonts, to a pointer to the
// UTF-16 string or LOGFONTW to copy in.
[[nodiscard]] __declspec(dllexport) WORD dma_SetValue(WORD functionId, DrvDevmode* devmode,
                                        PrinterDataBlock* printerData, WORD kind, INT32 size,
                                        const void* value);
}

using PFN_dma_GetValue = decltype(&dma_GetValue);
using PFN_dma_SetValue = decltype(&dma_SetValue);
