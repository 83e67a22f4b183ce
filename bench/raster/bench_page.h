// The A4 page at 300 dpi the colour benchmarks convert: a few distinct 24-bit lines repeated
// down the page, so the input stays in cache as a pipeline's does.
#pragma once

#include <cstdint>
#include <vector>

namespace bench_page {

constexpr uint32_t kWidth = 2480, kHeight = 3508;

inline std::vector<uint8_t> page_line(uint32_t y) {
    std::vector<uint8_t> line(kWidth * 3);
    for (uint32_t x = 0; x < kWidth; ++x) {
        line[3 * x] = static_cast<uint8_t>(x * 7 + y);
        line[3 * x + 1] = static_cast<uint8_t>(x ^ y);
        line[3 * x + 2] = static_cast<uint8_t>(y * 3 - x);
    }
    return line;
}

struct Page {
    std::vector<std::vector<uint8_t>> lines;
    Page() {
        for (uint32_t y = 0; y < 16; ++y) lines.push_back(page_line(y));
    }
    const uint8_t* line(uint32_t y) const { return lines[y % lines.size()].data(); }
};

}  // namespace bench_page
