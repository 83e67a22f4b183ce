// What the printing preferences bring in line when they are applied, before the sheet reports its
// result: the public fields of the device mode that applications read follow the private
// settings the pages changed, and the pages' auxiliary block goes back to the one applied last.
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "sheet_state.h"
#include "ui_session.h"

struct DddHandle;

// The sheet-wide steps of an apply, in their order: for the custom paper size its size group and
// the public size fields, then each step below. 1 when every step succeeded; 0 at the first that
// failed (the steps before it stay done) or without the dialog's description.
int Devmode_SyncOnApply(HWND dialog, SheetState* state, DrvDevmode* devmode, PrinterDataBlock* settings);
// Setting 1339 back to 0 and the working auxiliary block replaced by a copy of the saved one
// (freed when the saved one has none). 1, or 0 when the setting cannot be written or memory is
// short (the working block then stays as it was).
int Page_ResetAuxBlock(HWND dialog, SheetState* state, DrvDevmode* devmode, PrinterDataBlock* settings,
                       SettingsSet* working, const SettingsSet* saved);

// The steps. Each answers 1 when the settings are in line (also when there was nothing to do).
// A user-defined paper size (262-266, 287-301): the public width and length are its stored size.
int Setting_MergeCustomPaper(DddHandle* description, HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* settings);
// The public field that follows the private setting `id`: the TrueType option follows the font
// substitution (292); any other ID has none (0).
int Setting_CopyValue(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id);
// A user-defined paper size: the public form name is its own ("Custom1" ...).
int Setting_CopyString(DrvDevmode* devmode, PrinterDataBlock* settings);
// The device mode's revision (0x102) is that of the printer settings it was edited with (0x200B).
int Setting_Copy102(DrvDevmode* devmode, PrinterDataBlock* settings);
// The public device name names the printer the settings were edited for (at most 31 characters).
int Setting_CopyText(DrvDevmode* devmode, PrinterDataBlock* settings, const WCHAR* printerName);
// The public colour field follows the colour mode (270) and its pair (0x159).
int Setting_Copy159(DrvDevmode* devmode, PrinterDataBlock* settings);
