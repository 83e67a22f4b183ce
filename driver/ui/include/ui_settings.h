// Settings the property pages read and write by function ID on the working device mode and
// printer settings, and what the driver description and the sheet's capabilities say of them.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "drvdevmode.h"
#include "sheet_state.h"

struct DddHandle;

// The setting through the event's device-mode pair (texts: their address). 1, or 0.
[[nodiscard]] int CtlEvent_GetValueById(const CtlEvent* event, WORD id, UINT64* value);
// A number written at the setting's own kind and width, as it is stored. 1, or 0 when the
// setting cannot be read or written.
[[nodiscard]] int Setting_WriteNumber(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, UINT64 value);
// The same through the event's device-mode pair.
[[nodiscard]] int CtlEvent_SetNumberById(const CtlEvent* event, WORD id, UINT64 value);
// The resolution into the print quality and then the y-resolution; 1 when both are written.
[[nodiscard]] int Devmode_SetResolution(DrvDevmode* devmode, PrinterDataBlock* printerData, int dpi);
// Width and length of the custom paper whose paper number is *paperId read as valueType, each
// at its setting's width. 1 when the paper has a slot and both are read.
[[nodiscard]] int CustomPaper_ReadSize(DrvDevmode* devmode, PrinterDataBlock* printerData, const void* paperId,
                                       void* width, void* length, WORD valueType);
// The settings class that picks page variants: 3 when the sheet's capabilities force it, 2 when
// the finisher option is 3 or 4, 1 otherwise; 0 for a null argument, a flag of 0 or an
// unreadable option.
[[nodiscard]] int Settings_ClassifyValue(int flag, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                         const SheetState* state);
// 1 when the description's entry 5 is 2, 2 for any other value, -1 when it is 0 or missing.
[[nodiscard]] int Ui_GetEntry5Kind(DddHandle* description);
// The preview's colour kind: 1 (drawn grey) for a black-and-white description (entry-5 kind 2)
// or the black-and-white setting, 2 otherwise; -1 when the kind or the colour setting cannot be read.
[[nodiscard]] int Ui_GetColorKind(DrvDevmode* devmode, DddHandle* description);
