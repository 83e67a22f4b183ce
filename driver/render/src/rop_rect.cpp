// Raster operations and rectangles as the blits and the image writer both take them.
#include "rop_rect.h"

#include <algorithm>

BOOL Rop3_NeedsBrush(BYTE rop3) {
    switch (rop3) {
        case 0x11: case 0x22: case 0x33: case 0x44: case 0x66: case 0x77:
        case 0x88: case 0x99: case 0xBB: case 0xCC: case 0xDD: case 0xEE: return FALSE;
        default: return TRUE;
    }
}

RECTL Rect_Normalize(const RECTL& r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

RECTL Rect_NormalizeNonEmpty(const RECTL& r) {
    RECTL n = Rect_Normalize(r);
    if (n.left == n.right && n.top == n.bottom) ++n.right, ++n.bottom;
    return n;
}
