// The line kernels of linear interpolation: two lines blended down the image, and a line's
// pixels each from its two nearest source pixels across it. The portable kernels are the
// reference; the AVX2 ones give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// A source pixel pair of the width table: the byte offset of the left pixel in the margined line
// and its weight pair, (4096 - f) in the low half and f in the high half.
struct RstLinearTap {
    uint32_t offset;
    uint32_t weights;
};

inline uint32_t rst_linear_weights(uint32_t f) { return (4096 - f) | f << 16; }

struct RstLinearKernels {
    // out[i] = (up[i] × (4096 - f) + low[i] × f + 2048) >> 12.
    void (*blend)(const unsigned char* up, const unsigned char* low, uint32_t f, size_t n, unsigned char* out);
    // Output pixel i (Bytes = 1, 3, 4) from the two pixels at line + taps[i].offset; the line
    // has sixteen readable bytes past its last pixel pair.
    void (*width1)(const unsigned char* line, const RstLinearTap* taps, size_t n, unsigned char* out);
    void (*width3)(const unsigned char* line, const RstLinearTap* taps, size_t n, unsigned char* out);
    void (*width4)(const unsigned char* line, const RstLinearTap* taps, size_t n, unsigned char* out);
    // Halving (every f 2048, each pair the next two source pixels): out pixel i is the rounded
    // mean of source pixels 2i and 2i + 1 (Bytes = 1, 3), the line sixteen bytes readable past.
    void (*halve1)(const unsigned char* line, size_t n, unsigned char* out);
    void (*halve3)(const unsigned char* line, size_t n, unsigned char* out);
};

extern const RstLinearKernels kRstLinearKernelsPortable;
extern const RstLinearKernels kRstLinearKernelsAvx2;
// The kernels for this process (rst_simd_level).
const RstLinearKernels& rst_linear_kernels();
