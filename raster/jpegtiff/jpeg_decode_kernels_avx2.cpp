// The decoder kernels compiled for AVX2, chosen at run time only when the processor has it:
// the 16-bit vector transform over the 32-bit one, and YCbCr to RGB in 16-bit lanes with the
// portable kernel's equations, sixteen pixels a step; the samples equal the portable build's.
#include "jpeg_decode_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define JPEG_KERNEL_NAMESPACE jpeg_decode_avx2
#include "jpeg_decode_kernels_impl.inc"
#include "jpeg_decode_kernels_vector.inc"
#undef JPEG_KERNEL_NAMESPACE

#include <immintrin.h>

namespace {

// For output vector q of three (48 bytes, sixteen RGB pixels) and channel k, the byte of that
// channel's plane each output byte takes, or 0x80 for none.
struct InterleaveMasks {
    alignas(16) int8_t m[3][3][16];
    constexpr InterleaveMasks() : m{} {
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 3; ++k)
                for (int t = 0; t < 16; ++t) m[q][k][t] = int8_t((16 * q + t) % 3 == k ? (16 * q + t) / 3 : 0x80);
    }
};
constexpr InterleaveMasks kInterleave;

// The portable kernel's (t · c + 32768) >> 16 in 16-bit lanes: each factor c over 65536 is split
// into a whole multiple of the sample and a part within int16, whose product with the pair
// (sample, 2) or (cb, cr) and the rounding 2 · 16384 one multiply-add gives exactly.
inline __m128i high_half(__m128i pairs_lo, __m128i pairs_hi, __m128i factors, __m128i round) {
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs_lo, factors), round), 16);
    const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(pairs_hi, factors), round), 16);
    return _mm_packs_epi32(lo, hi);
}

// Eight chroma pairs' terms, to be added to Y for R, G and B: Cr + (26345 Cr + 32768) >> 16,
// (-22554 Cb + 18734 Cr + 32768) >> 16 - Cr and 2 Cb + (-14942 Cb + 32768) >> 16, Cb and Cr
// centred (91881 = 65536 + 26345; -46802 = -65536 + 18734; 116130 = 131072 - 14942).
inline void chroma8(__m128i cb8, __m128i cr8, __m128i* terms) {
    const __m128i zero = _mm_setzero_si128(), centre = _mm_set1_epi16(128), two = _mm_set1_epi16(2);
    const __m128i b = _mm_sub_epi16(_mm_unpacklo_epi8(cb8, zero), centre);
    const __m128i r = _mm_sub_epi16(_mm_unpacklo_epi8(cr8, zero), centre);
    const __m128i none = zero, round = _mm_set1_epi32(32768);
    const __m128i r_part = high_half(_mm_unpacklo_epi16(r, two), _mm_unpackhi_epi16(r, two),
                                     _mm_set1_epi32(16384 << 16 | 26345), none);
    const __m128i g_part = high_half(_mm_unpacklo_epi16(b, r), _mm_unpackhi_epi16(b, r),
                                     _mm_set1_epi32(18734 << 16 | (-22554 & 0xFFFF)), round);
    const __m128i b_part = high_half(_mm_unpacklo_epi16(b, two), _mm_unpackhi_epi16(b, two),
                                     _mm_set1_epi32(16384 << 16 | (-14942 & 0xFFFF)), none);
    terms[0] = _mm_add_epi16(r, r_part);
    terms[1] = _mm_sub_epi16(g_part, r);
    terms[2] = _mm_add_epi16(_mm_add_epi16(b, b), b_part);
}

// Sixteen pixels: Y (sixteen bytes) plus the terms of pixels 0-7 and 8-15, packed with
// saturation to 0..255 and interleaved.
inline void store16(__m128i yv, const __m128i* lo, const __m128i* hi, uint8_t* rgb) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i y_lo = _mm_unpacklo_epi8(yv, zero), y_hi = _mm_unpackhi_epi8(yv, zero);
    __m128i planes[3];
    for (int k = 0; k < 3; ++k) planes[k] = _mm_packus_epi16(_mm_add_epi16(y_lo, lo[k]), _mm_add_epi16(y_hi, hi[k]));
    for (int q = 0; q < 3; ++q) {
        __m128i v = _mm_setzero_si128();
        for (int k = 0; k < 3; ++k)
            v = _mm_or_si128(v, _mm_shuffle_epi8(planes[k], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                                kInterleave.m[q][k]))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 16 * q), v);
    }
}

void ycc_rows(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width) {
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x));
        const __m128i rv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x));
        __m128i lo[3], hi[3];
        chroma8(bv, rv, lo);
        chroma8(_mm_srli_si128(bv, 8), _mm_srli_si128(rv, 8), hi);
        store16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x)), lo, hi, rgb + 3 * x);
    }
    jpeg_decode_avx2::ycc_to_rgb(y + x, cb + x, cr + x, rgb + 3 * x, width - x);
}

// Each chroma pair's terms serve two pixels, as computed once.
void ycc_rows_half(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width) {
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i terms[3], lo[3], hi[3];
        chroma8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x / 2)),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x / 2)), terms);
        for (int k = 0; k < 3; ++k) {
            lo[k] = _mm_unpacklo_epi16(terms[k], terms[k]);
            hi[k] = _mm_unpackhi_epi16(terms[k], terms[k]);
        }
        store16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x)), lo, hi, rgb + 3 * x);
    }
    jpeg_decode_avx2::ycc_to_rgb_half(y + x, cb + x / 2, cr + x / 2, rgb + 3 * x, width - x);
}

}  // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const JpegDecodeKernels kAvx2 = {jpeg_decode_avx2::idct_fast_vector, ycc_rows, ycc_rows_half, jpeg_decode_avx2::double_samples_vector,
                                 jpeg_decode_avx2::clear_block_vector,
                                 "avx2"};

}  // namespace

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

#else

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return nullptr; }

#endif
