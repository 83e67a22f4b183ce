// What psdialogs does on the spooler's printer events: the first set-up of a printer's values,
// the refresh on a driver upgrade, the user's entry removed with the queue, and the status
// monitor's values and start.
#pragma once

#include <windows.h>

#include "wtext.h"

class PrinterDataValue;

// The value the first set-up writes and the initialise event looks for.
inline constexpr WCHAR kSetupDoneName[] = WTEXT("OEMSetupDone");

BOOL HandlePrinterEvent(const WCHAR* printerName, INT event, DWORD flags, LPARAM lParam);
// `printer` opened with PRINTER_ALL_ACCESS.
BOOL InitializePrinterData(HANDLE printer, BOOL firstTime);
BOOL SetModelSupportValues(HANDLE printer, WORD printerType);

BOOL SetUserModeDriverValue(HANDLE printer, const WCHAR* text);
void SetupStatusMonitorValues(WORD printerType, PrinterDataValue* values);
// Starts bidiwatch with the quoted printer name (and its switch -u after it on request). Without the request
// flag the status monitor's reference counter goes up by one.
BOOL StartStatusMonitor(HWND owner, PrinterDataValue* values, const WCHAR* printerName, BOOL onRequest);
// The printer name as one command-line argument: in double quotes, with the standard escapes.
void QuoteArgument(const WCHAR* text, WCHAR* out, DWORD chars);
