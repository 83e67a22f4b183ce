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

inline void chroma16(__m128i cb16, __m128i cr16, __m256i* terms);

// Thirty-two pixels, each with its own chroma: the terms of pixels 0-15 and 16-31 (chroma16,
// eight pixels a lane), Y widened the same way, and the packs' lanes (0-7 with 16-23, 8-15 with
// 24-31) put back in order before the interleave runs on both lanes.
inline void full32(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb) {
    __m256i a[3], b[3];
    chroma16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr)), a);
    chroma16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + 16)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + 16)), b);
    const __m256i ya = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    const __m256i yb = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 16)));
    __m256i planes[3];
    for (int k = 0; k < 3; ++k)
        planes[k] = _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_add_epi16(ya, a[k]), _mm256_add_epi16(yb, b[k])), 0xD8);
    for (int q = 0; q < 3; ++q) {
        __m256i v = _mm256_setzero_si256();
        for (int k = 0; k < 3; ++k)
            v = _mm256_or_si256(v, _mm256_shuffle_epi8(planes[k], _mm256_broadcastsi128_si256(_mm_load_si128(
                                                                     reinterpret_cast<const __m128i*>(kInterleave.m[q][k])))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 16 * q), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 48 + 16 * q), _mm256_extracti128_si256(v, 1));
    }
}

void ycc_rows(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width) {
    size_t x = 0;
    for (; x + 32 <= width; x += 32) full32(y + x, cb + x, cr + x, rgb + 3 * x);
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

// high_half and chroma8 over sixteen chroma samples, eight in each 128-bit lane: the unpacks,
// multiply-adds and packs all stay within a lane, so each lane's terms are chroma8's.
inline __m256i high_half256(__m256i pairs_lo, __m256i pairs_hi, __m256i factors, __m256i round) {
    const __m256i lo = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs_lo, factors), round), 16);
    const __m256i hi = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs_hi, factors), round), 16);
    return _mm256_packs_epi32(lo, hi);
}

inline void chroma16(__m128i cb16, __m128i cr16, __m256i* terms) {
    const __m256i zero = _mm256_setzero_si256(), centre = _mm256_set1_epi16(128), two = _mm256_set1_epi16(2);
    const __m256i b = _mm256_sub_epi16(_mm256_cvtepu8_epi16(cb16), centre);
    const __m256i r = _mm256_sub_epi16(_mm256_cvtepu8_epi16(cr16), centre);
    const __m256i round = _mm256_set1_epi32(32768);
    const __m256i r_part = high_half256(_mm256_unpacklo_epi16(r, two), _mm256_unpackhi_epi16(r, two),
                                        _mm256_set1_epi32(16384 << 16 | 26345), zero);
    const __m256i g_part = high_half256(_mm256_unpacklo_epi16(b, r), _mm256_unpackhi_epi16(b, r),
                                        _mm256_set1_epi32(18734 << 16 | (-22554 & 0xFFFF)), round);
    const __m256i b_part = high_half256(_mm256_unpacklo_epi16(b, two), _mm256_unpackhi_epi16(b, two),
                                        _mm256_set1_epi32(16384 << 16 | (-14942 & 0xFFFF)), zero);
    terms[0] = _mm256_add_epi16(r, r_part);
    terms[1] = _mm256_sub_epi16(g_part, r);
    terms[2] = _mm256_add_epi16(_mm256_add_epi16(b, b), b_part);
}

// Thirty-two pixels from sixteen chroma pairs. Each lane doubles its own eight terms, so the
// low lane serves pixels 0-7 (unpacklo) and 8-15 (unpackhi), the high lane 16-23 and 24-31,
// as the in-lane unpacks of Y and the pack give them; the interleave then runs on both lanes
// with one set of masks.
inline void half32(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb) {
    __m256i terms[3];
    chroma16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb)), _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr)),
             terms);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i yv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m256i y_lo = _mm256_unpacklo_epi8(yv, zero), y_hi = _mm256_unpackhi_epi8(yv, zero);
    __m256i planes[3];
    for (int k = 0; k < 3; ++k)
        planes[k] = _mm256_packus_epi16(_mm256_add_epi16(y_lo, _mm256_unpacklo_epi16(terms[k], terms[k])),
                                        _mm256_add_epi16(y_hi, _mm256_unpackhi_epi16(terms[k], terms[k])));
    for (int q = 0; q < 3; ++q) {
        __m256i v = _mm256_setzero_si256();
        for (int k = 0; k < 3; ++k)
            v = _mm256_or_si256(v, _mm256_shuffle_epi8(planes[k], _mm256_broadcastsi128_si256(_mm_load_si128(
                                                                     reinterpret_cast<const __m128i*>(kInterleave.m[q][k])))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 16 * q), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 48 + 16 * q), _mm256_extracti128_si256(v, 1));
    }
}

// Each chroma pair's terms serve two pixels, as computed once.
void ycc_rows_half(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width) {
    size_t x = 0;
    for (; x + 32 <= width; x += 32) half32(y + x, cb + x / 2, cr + x / 2, rgb + 3 * x);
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

// The 16-bit transform of jpeg_decode_kernels_vector.inc on two blocks at once, the first in
// the low 128-bit lanes and the second in the high ones; a pair that holds a DC-only block goes
// one block at a time.
template <int C>
inline __m256i times16(__m256i v) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(v, 2), _mm256_set1_epi16(int16_t(C * 64)));
}

inline void idct_pass_pair(__m256i* x) {
    const __m256i t10 = _mm256_add_epi16(x[0], x[4]), t11 = _mm256_sub_epi16(x[0], x[4]);
    const __m256i t13 = _mm256_add_epi16(x[2], x[6]);
    const __m256i t12 = _mm256_sub_epi16(times16<jpeg_decode_avx2::kFix1_414>(_mm256_sub_epi16(x[2], x[6])), t13);
    const __m256i e0 = _mm256_add_epi16(t10, t13), e3 = _mm256_sub_epi16(t10, t13);
    const __m256i e1 = _mm256_add_epi16(t11, t12), e2 = _mm256_sub_epi16(t11, t12);
    const __m256i z13 = _mm256_add_epi16(x[5], x[3]), z10 = _mm256_sub_epi16(x[5], x[3]);
    const __m256i z11 = _mm256_add_epi16(x[1], x[7]), z12 = _mm256_sub_epi16(x[1], x[7]);
    const __m256i o7 = _mm256_add_epi16(z11, z13);
    const __m256i o11 = times16<jpeg_decode_avx2::kFix1_414>(_mm256_sub_epi16(z11, z13));
    const __m256i z5 = times16<jpeg_decode_avx2::kFix1_847>(_mm256_add_epi16(z10, z12));
    const __m256i o10 = _mm256_sub_epi16(times16<jpeg_decode_avx2::kFix1_082>(z12), z5);
    const __m256i o12 = _mm256_add_epi16(_mm256_sub_epi16(times16<-jpeg_decode_avx2::kFix1_613>(z10), z10), z5);
    const __m256i o6 = _mm256_sub_epi16(o12, o7), o5 = _mm256_sub_epi16(o11, o6), o4 = _mm256_add_epi16(o10, o5);
    x[0] = _mm256_add_epi16(e0, o7);
    x[7] = _mm256_sub_epi16(e0, o7);
    x[1] = _mm256_add_epi16(e1, o6);
    x[6] = _mm256_sub_epi16(e1, o6);
    x[2] = _mm256_add_epi16(e2, o5);
    x[5] = _mm256_sub_epi16(e2, o5);
    x[4] = _mm256_add_epi16(e3, o4);
    x[3] = _mm256_sub_epi16(e3, o4);
}

// Each 128-bit lane's 8 × 8 transposed on its own.
inline void transpose_pair(__m256i* r) {
    const __m256i a0 = _mm256_unpacklo_epi16(r[0], r[1]), a1 = _mm256_unpackhi_epi16(r[0], r[1]);
    const __m256i a2 = _mm256_unpacklo_epi16(r[2], r[3]), a3 = _mm256_unpackhi_epi16(r[2], r[3]);
    const __m256i a4 = _mm256_unpacklo_epi16(r[4], r[5]), a5 = _mm256_unpackhi_epi16(r[4], r[5]);
    const __m256i a6 = _mm256_unpacklo_epi16(r[6], r[7]), a7 = _mm256_unpackhi_epi16(r[6], r[7]);
    const __m256i b0 = _mm256_unpacklo_epi32(a0, a2), b1 = _mm256_unpackhi_epi32(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi32(a1, a3), b3 = _mm256_unpackhi_epi32(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi32(a4, a6), b5 = _mm256_unpackhi_epi32(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi32(a5, a7), b7 = _mm256_unpackhi_epi32(a5, a7);
    r[0] = _mm256_unpacklo_epi64(b0, b4);
    r[1] = _mm256_unpackhi_epi64(b0, b4);
    r[2] = _mm256_unpacklo_epi64(b1, b5);
    r[3] = _mm256_unpackhi_epi64(b1, b5);
    r[4] = _mm256_unpacklo_epi64(b2, b6);
    r[5] = _mm256_unpackhi_epi64(b2, b6);
    r[6] = _mm256_unpacklo_epi64(b3, b7);
    r[7] = _mm256_unpackhi_epi64(b3, b7);
}

inline __m256i load_pair(const int16_t* a, const int16_t* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// Eight int16 into both lanes.
inline __m256i splat(const int16_t* a) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
}

void idct_pair(const int16_t* in, const JpegIdctTable& table, uint8_t* out, size_t stride) {
    __m256i x[8];
    __m256i ac = _mm256_setzero_si256();
    const __m256i not_dc = _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1);
    for (int r = 0; r < 8; ++r) {
        x[r] = load_pair(in + 8 * r, in + 64 + 8 * r);
        ac = _mm256_or_si256(ac, r ? x[r] : _mm256_and_si256(not_dc, x[r]));
    }
    // Per block: any AC coefficient.
    const uint32_t flat = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(ac, _mm256_setzero_si256())));
    if ((flat & 0xFFFF) == 0xFFFF || (flat >> 16) == 0xFFFF)
        return jpeg_decode_avx2::idct_fast_pair_vector(in, table, out, stride);
    for (int r = 0; r < 8; ++r) x[r] = _mm256_mullo_epi16(x[r], splat(table.mult16 + 8 * r));

    idct_pass_pair(x);
    transpose_pair(x);
    idct_pass_pair(x);
    transpose_pair(x);
    const __m256i centre = _mm256_set1_epi16(128);
    for (int r = 0; r < 8; r += 2) {
        const __m256i lo = _mm256_add_epi16(_mm256_srai_epi16(x[r], 5), centre);
        const __m256i hi = _mm256_add_epi16(_mm256_srai_epi16(x[r + 1], 5), centre);
        // Low lane: the first block's rows r and r + 1; high lane: the second's.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(r) * stride), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(r + 1) * stride), _mm256_extracti128_si256(bytes, 1));
    }
}

}  // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const JpegDecodeKernels kAvx2 = {jpeg_decode_avx2::idct_fast_vector, idct_pair, ycc_rows, ycc_rows_half, jpeg_decode_avx2::double_samples_vector,
                                 jpeg_decode_avx2::clear_block_vector,
                                 "avx2"};

}  // namespace

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr; }

#else

const JpegDecodeKernels* jpeg_avx2_decode_kernels() { return nullptr; }

#endif
