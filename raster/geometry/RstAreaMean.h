// The rounded mean of an area-weighted window: a window `length` 4096ths long whose weighted
// sum is `sum` gives ((sum × 4096) / length + 2048) >> 12, the mean rounded half up. That is
// ⌊(2·sum + length) / (2·length)⌋ exactly, and a stage divides by its one length for every
// sample, so the quotient is taken as a multiply by a reciprocal fixed when the stage is made.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

class RstAreaMean {
public:
    // Up to this length the numerator 2·sum + length (sum ≤ 255·length) and the multiplier
    // stay below 2^32, so a vector kernel multiplies 32 by 32 bits; longer windows (a
    // reduction beyond 1024 times) divide.
    static constexpr uint64_t kLongestMultiplied = uint64_t(1) << 22;

    explicit RstAreaMean(uint64_t length) : length_(length) {
        if (length == 0 || length > kLongestMultiplied) return;
        // With D = 2·length and every numerator N ≤ 511·length below 2^shift / D, the
        // multiplier ⌊2^shift / D⌋ + 1 overshoots N / D by less than 1 / D, so the product's
        // top bits are the exact quotient.
        const uint64_t d = 2 * length;
        shift_ = int(std::bit_width(511 * length * d));
        multiplier_ = (uint64_t(1) << shift_) / d + 1;
    }

    // sum is at most 255 × length: each pixel's weight is the part of the window it covers.
    unsigned char operator()(uint64_t sum) const {
        assert(sum <= 255 * length_ && "a window's weights add up to its length");
        if (multiplier_) return static_cast<unsigned char>(((2 * sum + length_) * multiplier_) >> shift_);
        return divided(sum, length_);
    }

    // The formula as written, the reference the multiply must equal.
    static unsigned char divided(uint64_t sum, uint64_t length) {
        return static_cast<unsigned char>(((sum * 4096) / length + 2048) >> 12);
    }

    // For the vector kernels: 0 when this length divides.
    uint32_t multiplier() const { return uint32_t(multiplier_); }
    int shift() const { return shift_; }
    uint64_t length() const { return length_; }

private:
    uint64_t length_;
    uint64_t multiplier_ = 0;  // 0: divide
    int shift_ = 0;
};
