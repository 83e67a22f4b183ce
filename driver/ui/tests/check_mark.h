// Whether a check box's picture shows its mark: the dark pixels inside the square at the box's
// left, short of the square's own frame, as a person sees the tick.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "plat_ui.h"

namespace check_mark {

// `box` is the control's rectangle in the picture's coordinates.
inline bool ticked(const plat::ui::WindowPicture& picture, const RECT& box) {
    const LONG side = std::min<LONG>(box.bottom - box.top, 13);
    const LONG top = box.top + (box.bottom - box.top - side) / 2;
    int dark = 0;
    for (LONG y = top + 3; y < top + side - 3; ++y)
        for (LONG x = box.left + 3; x < box.left + side - 3; ++x) {
            if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
            const uint32_t p = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            const int luma = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            if (luma < 3 * 0x60) ++dark;
        }
    return dark >= 4;
}

}  // namespace check_mark
