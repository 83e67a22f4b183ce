// RstBitsToRuns: the scan of a packed 1-bit line into a one-bit run list, 32 pixels at a time
// where the line is uniform.
#pragma once

#include <cstdint>

class RstBitsToRuns {
public:
    RstBitsToRuns() = default;
    explicit RstBitsToRuns(uint32_t width) { set_width(width); }
    void set_width(uint32_t width);
    // The largest run list of the width, in bytes.
    uint32_t buffer_size() const { return ((width_ + 1) >> 1) * 8 + 8; }
    // Writes the runs of 1-pixels of line (most significant bit leftmost) and the terminator
    // into runs (buffer_size() bytes); returns the list's bytes. Padding bits are ignored.
    int convert(const unsigned char* line, unsigned char* runs) const;

    uint32_t width_ = 0;
    uint32_t word_limit_ = 0;
    uint32_t last_bits_ = 0;
    uint32_t tail_bytes_ = 0;
    uint8_t last_mask_ = 0xFF;
    uint32_t last_byte_ = 0;
};
