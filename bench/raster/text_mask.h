// The A4 600 dpi text mask the labelling and morphology benchmarks read: lines of glyph cells
// built from stems and bars chosen by a hash of the cell, so the page has thousands of small
// components. labeling_peers.py computes the same mask with numpy.
#pragma once

#include <cstdint>
#include <vector>

namespace text_mask {

constexpr uint32_t kWidth = 4960, kHeight = 7016, kMargin = 300;
constexpr uint32_t kPitch = 100, kGlyphHeight = 60, kCell = 48, kGlyphWidth = 40;

inline bool ink(uint32_t x, uint32_t y) {
    if (x < kMargin || y < kMargin || x >= kWidth - kMargin || y >= kHeight - kMargin) return false;
    const uint32_t r = (y - kMargin) / kPitch, v = (y - kMargin) % kPitch;
    const uint32_t c = (x - kMargin) / kCell, u = (x - kMargin) % kCell;
    if (v >= kGlyphHeight || u >= kGlyphWidth) return false;
    const uint32_t index = r * 1000 + c;
    if (index % 7 == 6) return false;  // a space between words
    uint32_t g = uint32_t(uint64_t(index) * 2654435761u) >> 28;
    if (g == 0) g = 1;
    return ((g & 1) && u < 6) || ((g & 2) && u >= 34) || ((g & 4) && v < 6) || ((g & 8) && v >= 54) ||
           (((g ^ (g >> 1)) & 1) && v >= 27 && v < 33);
}

// Packed 1-bit lines (1 = ink, most significant bit first) and 8-bit lines (255 = ink).
inline std::vector<unsigned char> packed() {
    const uint32_t line = (kWidth + 7) / 8;
    std::vector<unsigned char> p(size_t(line) * kHeight, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (ink(x, y)) p[size_t(y) * line + x / 8] |= uint8_t(0x80 >> (x % 8));
    return p;
}

inline std::vector<unsigned char> bytes() {
    std::vector<unsigned char> p(size_t(kWidth) * kHeight, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (ink(x, y)) p[size_t(y) * kWidth + x] = 255;
    return p;
}

}  // namespace text_mask
