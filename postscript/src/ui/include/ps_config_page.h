// The printer sheet's Configuration page of the PostScript queue.
#pragma once

#include <windows.h>

class PrinterDataValue;

// The page's template for the printer's capability bits: 10115, 10100 or 10101; 0 for none.
int ConfigurationTemplateFor(PrinterDataValue* values);
// The page's procedure; PROPSHEETPAGE.lParam is the sheet's OEMUIPSPARAM, whose pOEMUserData
// is the sheet's OumSheetContext (or null).
INT_PTR CALLBACK ConfigurationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
