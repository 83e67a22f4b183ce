// What the sheet entries share: the common property sheet bound by name, a temporary file's
// name, the printer's directory-service values and the printer-properties sheet's OK.
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "sheet_headers.h"
#include "ui_session.h"

struct _PROPSHEETUI_INFO;
typedef LONG(CALLBACK* SheetFunction)(struct _PROPSHEETUI_INFO* info, LPARAM lParam);

// CommonPropertySheetUIW of "compstui.dll" with the four arguments; -1 when the library or the
// function is missing.
[[nodiscard]] LONG CompStui_Run(HWND window, SheetFunction function, LPARAM init, DWORD* result);
// A new empty file of the temporary folder named "TZF....tmp" into name; FALSE (name empty) when
// no folder takes one: no fixed name is ever used instead.
[[nodiscard]] BOOL TempFile_MakeName(WCHAR name[MAX_PATH], int kind);
// The "DsDriver" values of the printer from its settings: TRUE when both were written.
[[nodiscard]] BOOL DsDriver_Publish(HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* settings);
// Stores the printer-properties sheet's settings, user settings and directory-service values;
// FALSE, with nothing stored, when the printer holds newer settings than the session's.
[[nodiscard]] BOOL DeviceSheet_SaveResult(UiSession* session);
// The user's OK in printing preferences: the working settings go to the caller's device mode
// and to the store the sheet's host keeps them in (a new temporary file for an application's
// sheet, named in the device mode); 1, or -1 when the printer cannot be opened again.
[[nodiscard]] LONG DocumentSheet_SaveResult(UiSession* session, DocumentSheetHeader* header);
// The printer-properties sheet's header for the caller's printer handle, read-only when the
// caller may not change the printer.
void DeviceSheet_MakeHeader(HANDLE printer, DeviceSheetHeader* header);
