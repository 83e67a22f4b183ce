// The A4 300 dpi text-on-photo page the mixed-raster benchmarks split: the upper half a
// photograph, the lower half flat colour, the bilevel benchmarks' text page over both.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bilevel_page.h"

namespace text_photo_page {

constexpr uint32_t kWidth = bilevel_page::kWidth, kHeight = bilevel_page::kHeight;

// The upper half a photograph (smooth colour with fine grain), the lower half flat colour,
// the text page in black and dark blue over both.
inline const std::vector<uint8_t>& page() {
    static const std::vector<uint8_t> p = [] {
        std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
        const std::vector<uint8_t>& text = bilevel_page::page();
        uint32_t grain = 12345;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* px = &rgb[(size_t(y) * kWidth + x) * 3];
                grain = grain * 1103515245 + 12345;
                const int g = int(grain >> 28) - 8;
                if (y < kHeight / 2) {
                    const double u = double(x) / kWidth, v = double(y) / kHeight;
                    px[0] = uint8_t(std::clamp(120 + 80 * std::sin(5 * u + v) + g, 0.0, 255.0));
                    px[1] = uint8_t(std::clamp(110 + 60 * std::cos(3 * v + u) + g, 0.0, 255.0));
                    px[2] = uint8_t(std::clamp(100 + 70 * std::sin(4 * u) + g, 0.0, 255.0));
                } else {
                    px[0] = 220, px[1] = 200, px[2] = 150;
                }
                if ((text[y * bilevel_page::kStride + x / 8] >> (7 - x % 8)) & 1) {
                    const bool blue = (y / 50) % 2;
                    px[0] = blue ? 20 : 10, px[1] = blue ? 30 : 10, px[2] = blue ? 140 : 10;
                }
            }
        return rgb;
    }();
    return p;
}

}  // namespace text_photo_page
