// The one-line summary of the settings with its tooltip, the zoom that fits one paper onto
// another, the resolution that follows the print mode, the height of an owner-drawn entry, and
// a picture's static child made where a placeholder stands.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// A paper's size, printable size and margins, in tenths of a millimetre.
struct PaperGeometry {
    LONG size[2];
    LONG printable[2];
    LONG left, bottom, right, top;
};

// The summary: the paper's name, the output paper's after string 9242 where it is another, and
// the zoom (string 9243 with its percent) or string 9244. 1, or 0 with a null text.
[[nodiscard]] int Summary_BuildText(CtlEvent* event, WCHAR** text);
// The handler of its own of the summary's value text (control 3838).
int SummaryText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// The zoom setting's value where the zoom is set by hand, else the paper fitted onto the output
// paper. 1, or 0.
[[nodiscard]] int Zoom_Compute(CtlEvent* event, LONG* percent);
[[nodiscard]] int Zoom_FitPaper(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* settings,
                                WORD sourcePaper, WORD targetPaper, WORD valueType, LONG* percent);
// The target's width and height the fit measures: physical or printable, with the binding margin
// in place of a smaller margin of its edge and the pages per sheet of the layout. 1, or 0.
struct ZoomTarget {
    int physical;       // 1: physical sizes, the margins counting as 0
    int binding;        // the binding margin is set
    WORD bindingEdge;   // 1..8
    LONG bindingMargin;
    int pagesPerSheet;
    WORD layout;        // columns in the high byte, rows in the low one; 258: two side by side
};
[[nodiscard]] int Zoom_TargetSize(const PaperGeometry* target, const ZoomTarget* how, LONG* width, LONG* height);
// The smaller of the two ratios, each 100 x target / source rounded to the nearest percent.
[[nodiscard]] int Zoom_Ratio(LONG sourceWidth, LONG sourceHeight, LONG targetWidth, LONG targetHeight, LONG* percent);
// The paper's geometry from its record in the description (a custom paper's size from the
// device mode, its printable size within the record's), or for a form of the printer's own list
// from that list. 1, or 0.
[[nodiscard]] int Paper_GetGeometry(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* settings, WORD paper,
                                    WORD valueType, PaperGeometry* geometry);

// With capability bit 19: the resolution follows the print mode (271) or the mode setting (443).
// 1 done or nothing to do, 0 failure.
[[nodiscard]] int Resolution_FollowSetting(CtlEvent* event, WORD id);

// 15 pixels at 96 dpi in the dialog's vertical resolution.
[[nodiscard]] int Font_GetDialogHeight(HWND dialog, INT32 controlId);

// A "STATIC" picture child (SS_BITMAP, SS_CENTERIMAGE, SS_REALSIZEIMAGE) where the placeholder
// stands, or at the place given without one; shown on top of its siblings and painted. 1, or 0.
[[nodiscard]] int Static_CreateAtPlaceholder(HWND parent, INT32 controlId, INT32 placeholderId, POINT position,
                                             SIZE size, DWORD exStyle);
