// Raster operations and rectangles as the blits and the image writer both take them.
#pragma once

#include <windows.h>
#include <winddi.h>

// FALSE only for the twelve ROP3s that combine source and destination alone.
[[nodiscard]] BOOL Rop3_NeedsBrush(BYTE rop3);
[[nodiscard]] RECTL Rect_Normalize(const RECTL& r);
// As Rect_Normalize; a rectangle whose corners coincide grows to 1 x 1.
[[nodiscard]] RECTL Rect_NormalizeNonEmpty(const RECTL& r);
