// The A4 text page at 300 dpi the bilevel benchmarks code: glyph-sized boxes with strokes, word
// gaps and margins, as a scanned letter; packed 1-bit rows, 1 = black.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace bilevel_page {

constexpr uint32_t kWidth = 2480, kHeight = 3508, kStride = (kWidth + 7) / 8;

// Lines of text: glyph-sized boxes with strokes, word gaps and margins, as a scanned letter.
inline const std::vector<uint8_t>& page() {
    static const std::vector<uint8_t> bits = [] {
        std::vector<uint8_t> b(size_t(kStride) * kHeight, 0);
        std::mt19937 rng(7);
        auto set = [&](uint32_t x, uint32_t y) { b[y * kStride + x / 8] |= uint8_t(0x80 >> (x % 8)); };
        for (uint32_t base = 300; base + 40 < kHeight - 300; base += 50) {
            for (uint32_t x = 250; x + 30 < kWidth - 250;) {
                if (rng() % 7 == 0) {
                    x += 25;
                    continue;
                }
                uint32_t gw = 14 + rng() % 10, gh = 22 + rng() % 12;
                uint32_t strokes = 1 + rng() % 3;
                for (uint32_t s = 0; s < strokes; ++s) {
                    uint32_t sx = x + rng() % gw, vertical = rng() % 2;
                    for (uint32_t i = 0; i < (vertical ? gh : gw); ++i)
                        for (uint32_t t = 0; t < 3; ++t) {
                            uint32_t px = vertical ? sx + t : x + i, py = vertical ? base + 34 - i : base + 34 - gh / 2 + t;
                            if (px < kWidth && py < kHeight) set(px, py);
                        }
                }
                x += gw + 3;
            }
        }
        return b;
    }();
    return bits;
}

}  // namespace bilevel_page
