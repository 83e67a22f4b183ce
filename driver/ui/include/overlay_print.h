// The overlays drvui draws itself at a page's end: stamps (a text or an image) and the
// print-information line, with ordinary drawing calls on the printer DC between the renderer's
// bracket escapes.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

// The geometry of the renderer's overlay answer, in device pixels: left, top, right, bottom.
struct OverlayPage {
    float printable[4];
    float whole[4];
};

// The job's stamp over the page: 1, or -1 when a bracket or the drawing failed.
[[nodiscard]] int Stamp_DrawOnPage(HDC dc, DrvDevmode* devmode, PrinterDataBlock* printerData, const OverlayPage* page);
// The print-information items, a line per position: 1 or -1.
[[nodiscard]] int PrintInfo_DrawOnPage(HDC dc, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                       const OverlayPage* page);
// A text stamp at a position code (0 tiles the area) in the font scaled to the resolution, with
// a frame (0 none, 1 rectangle, 2 circle): 1 or -1.
[[nodiscard]] int Stamp_DrawText(HDC dc, const OverlayPage* page, int resolution, WORD position, const LOGFONTW* font,
                                 LPCWSTR text, COLORREF colour, int frame, bool printable);
// An image stamp of the bitmap file at a position code (0 tiles the area), scaled in tenths of
// a percent: 1, also when the file cannot be loaded; -1 when an escape failed.
[[nodiscard]] int Stamp_DrawImage(HDC dc, const OverlayPage* page, int resolution, WORD position, LPCWSTR path,
                                  bool pale, int scale, bool printable);
// The absolute width and height of the printable or the whole page's rectangle.
void Stamp_AreaSize(const OverlayPage* page, bool printable, LONG* width, LONG* height);
