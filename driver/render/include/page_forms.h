// The PDEV's two page forms: the document form the application lays pages out on and the output
// form the device prints on, each from the printer's forms, the description's paper records or
// a custom size, with the landscape turn and the printable area the engine is told.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// Master units (1/18432 inch) from tenths of a millimetre and from micrometres, and back.
LONG Units_TenthsToMaster(LONG tenths);
LONG Units_MicronsToXl(LONG microns);
LONG Units_XlToMicrons(LONG master);
LONG Units_XlToDots(LONG master, LONG dpi);

// Selects the document form, then the output form, then turns the document form for landscape.
// FALSE when neither the device mode nor the description's default paper gives a form.
BOOL Form_SelectAll(DrvPdev* pdev);
// The printable width and height, the physical offset and the paper size of the document form
// in tenths of a millimetre; FALSE when the form's paper cannot be sized.
struct PrintableArea {
    LONG width, height, offsetX, offsetY, paperWidth, paperHeight;
};
BOOL Form_PrintableArea(DrvPdev* pdev, PrintableArea* area);
// Frees the forms' description records.
void Form_FreeAll(DrvPdev* pdev);
// The output form built again from the description's default paper (the full-page setting
// deciding its printable area): 0, or -1 when the description names no default paper.
[[nodiscard]] int Form_RebuildDefaultOutput(DrvPdev* pdev);

// --- the pieces, for their tests ---
// A custom size (tenths of a millimetre) laid out by the description's custom-size record.
int Form_FromDddCustom(DrvPdev* pdev, LONG width, LONG height, PageForm* form);
// The landscape turn of a form.
void Form_Rotate(PageForm* form);
// The description's paper record within 1 mm of the size (tenths of a millimetre): 0 with the
// record, 2 when none.
WORD DddPaper_FindBySize(DrvPdev* pdev, LONG width, LONG height, DddValue** record);
