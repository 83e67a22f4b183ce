// The 8 × 8 bit transpose shared by the quarter turns of 1-bit images: eight packed bytes (the
// first pixel of each in its most significant bit) become the eight bytes of their columns.
#pragma once

#include <cstdint>

// x holds row m in byte 7 - m (row 0 most significant); the result holds column j there.
inline uint64_t rst_transpose8(uint64_t x) {
    // x holds row 0 in its most significant byte. Three exchange steps swap 1 × 1, 2 × 2 and
    // 4 × 4 sub-blocks across the diagonal, so no bit is moved alone.
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    return x ^ t ^ (t << 28);
}

// Gathers byte `offset` of eight rows (a null row reads as 0) and scatters the transposed bytes
// to out + j × out_stride: byte j holds column j, row m in bit 7 - m.
inline void rst_transpose8_scatter(const unsigned char* const rows[8], int64_t offset, unsigned char* out,
                                   int64_t out_stride) {
    uint64_t x = 0;
    for (int m = 0; m < 8; ++m) x = (x << 8) | (rows[m] ? rows[m][offset] : 0u);
    x = rst_transpose8(x);
    for (int j = 0; j < 8; ++j) out[j * out_stride] = static_cast<unsigned char>(x >> (56 - 8 * j));
}
