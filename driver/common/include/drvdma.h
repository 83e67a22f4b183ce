// The driver's access to settings by function ID: modeaccess bound at run time by the name in
// the module's string resource 32766, the thin front functions every other driver part calls,
// and a few operations built on them.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

inline constexpr UINT kStrModeAccessName = 32766;
inline constexpr WORD kIdAlwaysOne = 0x9029;  // answered without modeaccess

// Loads modeaccess on the first call (count 0 -> 1); 1 when loaded or already counted, 0 when
// the first call cannot load it. Every call is counted.
[[nodiscard]] int DmaLib_Load(HINSTANCE instance);
// Uncounts a load; the last one frees the library.
void DmaLib_Release();
// True while modeaccess is loaded.
[[nodiscard]] bool DmaLib_IsLoaded();

// As modeaccess's dma_GetValue, but texts and fonts come back as pointers in place. 16 when
// modeaccess or its export is missing, or when the call raised an exception.
[[nodiscard]] WORD DrvDmaGetValue(WORD functionId, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                  WORD* kind, INT32* size, void* value);
// As modeaccess's dma_SetValue; 16 when modeaccess or its export is missing.
[[nodiscard]] WORD DrvDmaSetValue(WORD functionId, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                  WORD kind, INT32 size, const void* value);
// The setting as a number (kind 6: the text's address), 0 when it cannot be read at the width
// `kind` implies.
UINT64 DrvDmaGetNumber(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD functionId, WORD kind);
// Sets the setting to the variable argument; -1 for a null device mode, else 0.
[[nodiscard]] int DrvDmaSetValueV(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD functionId, WORD kind,
                    INT32 size, ...);

// Reads the custom length (1864) and width (1863) of NdevData; 1 when both succeed.
[[nodiscard]] int Setting_GetSizePair(DrvDevmode* devmode, PrinterDataBlock* printerData, void* outWidth, void* outLength);
// Direction 0: NdevData's custom size into dmPaperLength/dmPaperWidth; 1: the other way.
[[nodiscard]] int Devmode_SyncCustomSize(int direction, DrvDevmode* devmode, PrinterDataBlock* printerData);
[[nodiscard]] DWORD PrinterData_GetSetting1450(DrvDevmode* devmode, PrinterDataBlock* printerData);
// 1 when every compared setting of the two device modes agrees.
[[nodiscard]] int Devmode_SettingsEqual(DrvDevmode* first, DrvDevmode* second, PrinterDataBlock* printerData);
// Lowers the resolution so that the page's long side stays within 28,000 pixels; 1 when the
// resolution fits or was lowered, 0 otherwise.
[[nodiscard]] int Devmode_ClampResolution(DrvDevmode* devmode);
