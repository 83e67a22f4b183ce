// Helpers of the clip, join and pixel-operation tests: random one-bit and byte images as line
// lists, per-pixel bit access, and the status a creation threw.
#pragma once

#include <functional>
#include <random>

#include "RstStatus.h"
#include "line_sources.h"
#include "thrown_status.h"

using Image = std::vector<Line>;

inline bool bit_at(const Line& l, uint32_t x) { return (l[x / 8] >> (7 - x % 8)) & 1; }
inline void set_bit(Line& l, uint32_t x, bool v) {
    const auto m = static_cast<unsigned char>(0x80 >> (x % 8));
    l[x / 8] = static_cast<unsigned char>(v ? (l[x / 8] | m) : (l[x / 8] & ~m));
}

// height lines of bytes random bytes; padding bits of one-bit lines are random too.
inline Image random_image(uint32_t height, size_t bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    Image img(height, Line(bytes));
    for (Line& l : img)
        for (auto& b : l) b = static_cast<unsigned char>(rng());
    return img;
}

inline PatternSource* image_source(const RstHeader& h, const Image& img) { return PatternSource::create(h, img); }

inline RstHeader one_bit_header(uint32_t width, uint32_t height, const RstColorType* type = RstColorType::gray()) {
    RstHeader h = make_header(width, height, 1, 1);
    h.color_type = type;
    return h;
}


// Releases a stage at scope end.
struct Released {
    explicit Released(RstRoot* s) : stage(s) {}
    ~Released() {
        if (stage) stage->release();
    }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    RstRoot* stage;
};
