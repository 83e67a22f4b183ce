// What the list view and the header need of an image list beyond its public calls: its pixels,
// to make an item's drag image from them.
#pragma once

#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <cstdint>
#include <vector>

namespace plat::ui::detail {

// One image as 0x00RRGGBB pixels, top row first, with a transparency flag per pixel.
struct ImagePixels {
    int cx = 0, cy = 0;
    std::vector<uint32_t> rgb;
    std::vector<uint8_t> clear;  // 1: the background shows through
};

// Image i of the list; false for a dead list or an index out of range.
[[nodiscard]] bool imagePixels(HIMAGELIST list, int i, ImagePixels& out);
// A new masked 32-bit list holding the one image.
HIMAGELIST imageListOf(const ImagePixels& image);

}  // namespace plat::ui::detail
