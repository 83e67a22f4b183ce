// The JPEG decoder's reconstruction: dequantisation and the inverse DCT of each block into its
// component's plane, at full size through the decode kernels or reduced for scaled output.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "jpeg_decode_state.h"

namespace jpeg_decode {

inline uint8_t clamp255(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// A reduced transform's output, level-shifted into a sample: the transform's range limit of
// ±1024 lies outside the sample's, so one limit gives both.
inline uint8_t shifted_sample(int64_t v) { return uint8_t(std::clamp<int64_t>(v, -128, 127) + 128); }

// x / 2^n rounded. The reduced transforms sum in 64 bits: a hostile coefficient times its
// quantiser and the transform's gain does not fit 32 bits.
inline int64_t descale(int64_t x, int n) { return (x + (int64_t(1) << (n - 1))) >> n; }

// libjpeg's range limit of a single-sample transform, indexed by its result plus the level shift
// of 128, modulo 1024: results past ±512 wrap (damaged data's extreme DC terms give what djpeg
// gives), the rest are held to a sample.
struct JpegRangeLimit {
    uint8_t sample[1024];
    constexpr JpegRangeLimit() : sample{} {
        for (uint32_t u = 0; u < 1024; ++u) sample[u] = uint8_t(u < 256 ? u : u < 640 ? 255 : 0);
    }
};
inline constexpr JpegRangeLimit kJpegRangeLimit{};

// The one sample of a block reduced to a single one: its DC dequantised, level-shifted and
// limited as libjpeg limits it. Inline, as the eighth-size and DC-alone blocks of a scan take it
// block by block.
inline uint8_t idct_dc_of(int16_t coefficient, uint16_t quant) {
    const int32_t dc = int32_t(descale(int64_t(coefficient) * quant, 3));
    return kJpegRangeLimit.sample[uint32_t(dc + 128) & 1023];
}
inline uint8_t idct_dc(const int16_t* in, const uint16_t* quant) { return idct_dc_of(in[0], quant[0]); }
// The flat value a quarter- or half-size reduced transform gives for a DC alone: limited
// without the wrap, as libjpeg-turbo's vector builds of those transforms limit it.
inline uint8_t reduced_dc(const int16_t* in, const uint16_t* quant) {
    return shifted_sample(descale(int64_t(in[0]) * quant[0], 3));
}

// A block reduced by factor (2, 4 or 8) into 8 / factor rows of as many samples.
void idct_reduced(const int16_t* in, const uint16_t* quant, int factor, uint8_t* out, size_t stride);

// Block bx of block row v (inside the MCU row) of component ci into its plane. dc_alone says
// the block holds no AC coefficient (a single scan's decoding wrote none): a reduced transform
// of it is the flat value each of them gives for its DC alone.
[[gnu::always_inline]] inline void reconstruct_block(D& d, int ci, const int16_t* block, uint32_t bx, uint32_t v, bool dc_alone = false) {
    if (d.luma_only && ci > 0) return;
    Component& k = d.comp[ci];
    if (k.factor == 8) {
        // An eighth-size block is its one sample, whatever its coefficients.
        k.plane[size_t(v) * k.stride + bx] = idct_dc(block, d.quant[k.tq]);
        return;
    }
    const int n = 8 >> std::countr_zero(unsigned(k.factor));  // the factor is a power of two; no division a block
    uint8_t* out = k.plane + size_t(v) * n * k.stride + size_t(bx) * n;
    if (k.factor == 1) {
        d.kernels->idct_fast(block, k.idct, out, k.stride);
    } else if (dc_alone) {
        out[0] = reduced_dc(block, d.quant[k.tq]);
        for (int r = 0; r < n; ++r)
            for (int i = r == 0; i < n; ++i) out[size_t(r) * k.stride + i] = out[0];
    } else {
        idct_reduced(block, d.quant[k.tq], k.factor, out, k.stride);
    }
}

// The MCU row in the whole frame's grid into the planes.
void reconstruct_row(D& d, uint32_t grid_row);

// Each component's multipliers for the fast transform, from its quantisation table.
void prepare_multipliers(D& d);

}  // namespace jpeg_decode
