// The engine's questions about the device fonts (DrvQueryFont, DrvQueryFontTree,
// DrvQueryFontData, DrvQueryAdvanceWidths, declared with the other entries in ddi_pending.h),
// answered from the PDEV's device-font table through the font object's transform.
#pragma once

#include <windows.h>

// The integer Euclidean length rounded up: |a| when b is 0, |b| when a is 0, else the least r
// with r * r >= a * a + b * b.
[[nodiscard]] LONG Geom_IntLength(LONG a, LONG b);
