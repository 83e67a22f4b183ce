// The per-block kernels for AVX2, where the compiler targets x86-64, chosen at run time only
// when the processor has AVX2: RGB to YCbCr rows and chroma averaging in 16-bit lanes, the forward
// DCT eight lanes an instruction and the nonzero coefficients found by byte shuffles, each the
// portable kernel's arithmetic (no FMA, so the same bits); the rest is the portable code
// compiled for AVX2 and the bit manipulation sets.
#include "jpeg_block_kernels.h"

#if defined(__GNUC__) && defined(__x86_64__)

#include "JpegAnnexK.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif
#define JPEG_KERNEL_NAMESPACE jpeg_avx2
#include "jpeg_block_kernels_impl.inc"
#undef JPEG_KERNEL_NAMESPACE

#include <immintrin.h>

namespace {

// For the three vectors of 48 bytes (sixteen RGB pixels) and channel k, the byte each pixel's
// sample comes from, or 0x80 for none.
struct SplitMasks16 {
    alignas(16) int8_t m[3][3][16];
    constexpr SplitMasks16() : m{} {
        for (int q = 0; q < 3; ++q)
            for (int k = 0; k < 3; ++k)
                for (int p = 0; p < 16; ++p) {
                    const int j = 3 * p + k;
                    m[q][k][p] = int8_t(j / 16 == q ? j % 16 : 0x80);
                }
    }
};
constexpr SplitMasks16 kSplit16;

// Sixteen pixels' Y, Cb and Cr from their channels in 16-bit lanes, with the portable kernel's
// 16-bit fixed point: each sum is built from multiply-adds of pairs whose factors fit int16
// (38470 G split between the R, G and the G, B pairs as twice 19235, 32768 · sample as a
// shift), so it is the same 32-bit integer the portable kernel forms. The unpacks and packs
// both work within 128-bit halves, so the packs give the pixels in the order they came.
inline void ycc_of(const __m256i* c, __m256i* y, __m256i* cb, __m256i* cr) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i offset = _mm256_set1_epi32((128 << 16) + (1 << 15) - 1), half = _mm256_set1_epi32(1 << 15);
    const __m256i wy_rg = _mm256_set1_epi32(19235 << 16 | 19595);
    const __m256i wy_gb = _mm256_set1_epi32(7471 << 16 | 19235);
    const __m256i wcb_rg = _mm256_set1_epi32(int32_t(uint32_t(-21709) << 16 | (uint32_t(-11059) & 0xFFFF)));
    const __m256i wcr_gb = _mm256_set1_epi32(int32_t(uint32_t(-5329) << 16 | (uint32_t(-27439) & 0xFFFF)));
    __m256i yy[2], bb[2], rr[2];
    for (int h = 0; h < 2; ++h) {
        const auto unpack = [h](__m256i a, __m256i b) { return h ? _mm256_unpackhi_epi16(a, b) : _mm256_unpacklo_epi16(a, b); };
        const __m256i rg = unpack(c[0], c[1]), gb = unpack(c[1], c[2]);
        const __m256i r32 = unpack(c[0], zero), b32 = unpack(c[2], zero);
        yy[h] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg, wy_rg), _mm256_madd_epi16(gb, wy_gb)), half), 16);
        bb[h] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(rg, wcb_rg), _mm256_slli_epi32(b32, 15)), offset), 16);
        rr[h] = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(gb, wcr_gb), _mm256_slli_epi32(r32, 15)), offset), 16);
    }
    *y = _mm256_packs_epi32(yy[0], yy[1]);
    *cb = _mm256_packs_epi32(bb[0], bb[1]);
    *cr = _mm256_packs_epi32(rr[0], rr[1]);
}

// ycc_of over sixteen pixels in order.
inline void ycc16(const uint8_t* p, __m256i* y, __m256i* cb, __m256i* cr) {
    __m128i in[3];
    for (int q = 0; q < 3; ++q) in[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q));
    __m256i c[3];
    for (int k = 0; k < 3; ++k) {
        __m128i v = _mm_setzero_si128();
        for (int q = 0; q < 3; ++q)
            v = _mm_or_si128(v, _mm_shuffle_epi8(in[q], _mm_load_si128(reinterpret_cast<const __m128i*>(kSplit16.m[q][k]))));
        c[k] = _mm256_cvtepu8_epi16(v);
    }
    ycc_of(c, y, cb, cr);
}

// Thirty-two pixels, the first sixteen in the low lanes and the next in the high ones, so one
// shuffle splits the channels of both; the byte unpacks then give pixels 0-7 with 16-23 and
// 8-15 with 24-31, which the final byte packs put back in order.
inline void ycc32(const uint8_t* p, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    __m256i in[3];
    for (int q = 0; q < 3; ++q)
        in[q] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * q))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * q)), 1);
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        __m256i v = _mm256_setzero_si256();
        for (int q = 0; q < 3; ++q)
            v = _mm256_or_si256(v, _mm256_shuffle_epi8(in[q], _mm256_broadcastsi128_si256(_mm_load_si128(
                                                               reinterpret_cast<const __m128i*>(kSplit16.m[q][k])))));
        lo[k] = _mm256_unpacklo_epi8(v, zero);
        hi[k] = _mm256_unpackhi_epi8(v, zero);
    }
    __m256i out_lo[3], out_hi[3];
    ycc_of(lo, &out_lo[0], &out_lo[1], &out_lo[2]);
    ycc_of(hi, &out_hi[0], &out_hi[1], &out_hi[2]);
    uint8_t* to[3] = {y, cb, cr};
    for (int k = 0; k < 3; ++k)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to[k]), _mm256_packus_epi16(out_lo[k], out_hi[k]));
}

// The portable split_ycc thirty-two pixels a step, then sixteen.
void split_ycc_vector(const uint8_t* rgb, size_t width, uint8_t* y, uint8_t* cb, uint8_t* cr) {
    size_t x = 0;
    for (; x + 32 <= width; x += 32) ycc32(rgb + 3 * x, y + x, cb + x, cr + x);
    for (; x + 16 <= width; x += 16) {
        __m256i yv, bv, rv;
        ycc16(rgb + 3 * x, &yv, &bv, &rv);
        const auto bytes = [](__m256i v) { return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)); };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), bytes(yv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x), bytes(bv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x), bytes(rv));
    }
    jpeg_avx2::split_ycc(rgb + 3 * x, width - x, y + x, cb + x, cr + x);
}

// The portable average_chroma<H, V> a row of eight samples a step.
template <int H, int V>
void average_chroma_vector(const uint8_t* plane, size_t stride, int16_t* block) {
    constexpr int kShift = (H == 2) + (V == 2);
    const __m128i centre = _mm_set1_epi16(128);
    const __m128i round = _mm_set1_epi16(int16_t(kShift ? 1 << (kShift - 1) : 0));
    for (int r = 0; r < 8; ++r) {
        __m128i sum = _mm_setzero_si128();
        for (int dy = 0; dy < V; ++dy) {
            const uint8_t* row = plane + size_t(r * V + dy) * stride;
            if constexpr (H == 1)
                sum = _mm_add_epi16(sum, _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row))));
            else
                sum = _mm_add_epi16(sum, _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), _mm_set1_epi8(1)));
        }
        const __m128i mean = _mm_srai_epi16(_mm_add_epi16(sum, round), kShift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 8 * r), _mm_sub_epi16(mean, centre));
    }
}

void load_chroma_vector(const uint8_t* plane, size_t stride, int h, int v, int16_t* block) {
    if (h == 1) return average_chroma_vector<1, 1>(plane, stride, block);
    if (v == 1) return average_chroma_vector<2, 1>(plane, stride, block);
    average_chroma_vector<2, 2>(plane, stride, block);
}

// The portable load_mcu<H, V> a row of 8H pixels a step: the interleaved components split by
// byte shuffles, luminance level-shifted, chroma pairs summed by multiply-adds against 1 and
// rounded as the portable kernel rounds. Only the MCU's own 24H bytes of a row are read.
template <int H, int V>
void load_mcu_vector(const uint8_t* src, size_t stride, int16_t* y, int16_t* cb, int16_t* cr) {
    constexpr int kShift = (H == 2) + (V == 2);
    const __m128i centre = _mm_set1_epi16(128), ones = _mm_set1_epi8(1);
    const __m128i round = _mm_set1_epi16(int16_t(kShift ? 1 << (kShift - 1) : 0));
    const auto mask = [](int q, int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kSplit16.m[q][k])); };
    for (int r = 0; r < 8; ++r) {
        __m128i sum[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
        for (int dy = 0; dy < V; ++dy) {
            const int row = r * V + dy;
            const uint8_t* p = src + size_t(row) * stride;
            __m128i in[3];
            in[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if constexpr (H == 2) {
                in[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
                in[2] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
            } else {
                in[1] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
                in[2] = _mm_setzero_si128();
            }
            __m128i c[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = _mm_shuffle_epi8(in[0], mask(0, k));
                for (int q = 1; q < (H == 2 ? 3 : 2); ++q) c[k] = _mm_or_si128(c[k], _mm_shuffle_epi8(in[q], mask(q, k)));
            }
            int16_t* yrow = y + (row / 8) * H * 64 + (row % 8) * 8;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(yrow), _mm_sub_epi16(_mm_cvtepu8_epi16(c[0]), centre));
            if constexpr (H == 2)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(yrow + 64),
                                 _mm_sub_epi16(_mm_cvtepu8_epi16(_mm_srli_si128(c[0], 8)), centre));
            for (int i = 0; i < 2; ++i)
                sum[i] = _mm_add_epi16(sum[i], H == 2 ? _mm_maddubs_epi16(c[1 + i], ones) : _mm_cvtepu8_epi16(c[1 + i]));
        }
        int16_t* out[2] = {cb, cr};
        for (int i = 0; i < 2; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[i] + 8 * r),
                             _mm_sub_epi16(_mm_srai_epi16(_mm_add_epi16(sum[i], round), kShift), centre));
    }
}

void load_sample_down_vector(const uint8_t* src, size_t stride, int h, int v, int16_t* y, int16_t* cb, int16_t* cr) {
    if (h == 1) return load_mcu_vector<1, 1>(src, stride, y, cb, cr);
    if (v == 1) return load_mcu_vector<2, 1>(src, stride, y, cb, cr);
    load_mcu_vector<2, 2>(src, stride, y, cb, cr);
}

// jpeg_block_kernels_impl.inc's fdct_pass with a lane a column (or row): the same single
// precision operations in the same order, no fused multiply-add, so the same bits.
inline void fdct_pass_vector(__m256* d) {
    const __m256 c0_707 = _mm256_set1_ps(0.707106781f), c0_382 = _mm256_set1_ps(0.382683433f);
    const __m256 c0_541 = _mm256_set1_ps(0.541196100f), c1_306 = _mm256_set1_ps(1.306562965f);
    const __m256 tmp0 = _mm256_add_ps(d[0], d[7]), tmp7 = _mm256_sub_ps(d[0], d[7]);
    const __m256 tmp1 = _mm256_add_ps(d[1], d[6]), tmp6 = _mm256_sub_ps(d[1], d[6]);
    const __m256 tmp2 = _mm256_add_ps(d[2], d[5]), tmp5 = _mm256_sub_ps(d[2], d[5]);
    const __m256 tmp3 = _mm256_add_ps(d[3], d[4]), tmp4 = _mm256_sub_ps(d[3], d[4]);
    __m256 tmp10 = _mm256_add_ps(tmp0, tmp3);
    const __m256 tmp13 = _mm256_sub_ps(tmp0, tmp3);
    __m256 tmp11 = _mm256_add_ps(tmp1, tmp2);
    __m256 tmp12 = _mm256_sub_ps(tmp1, tmp2);
    d[0] = _mm256_add_ps(tmp10, tmp11);
    d[4] = _mm256_sub_ps(tmp10, tmp11);
    const __m256 z1 = _mm256_mul_ps(_mm256_add_ps(tmp12, tmp13), c0_707);
    d[2] = _mm256_add_ps(tmp13, z1);
    d[6] = _mm256_sub_ps(tmp13, z1);
    tmp10 = _mm256_add_ps(tmp4, tmp5);
    tmp11 = _mm256_add_ps(tmp5, tmp6);
    tmp12 = _mm256_add_ps(tmp6, tmp7);
    const __m256 z5 = _mm256_mul_ps(_mm256_sub_ps(tmp10, tmp12), c0_382);
    const __m256 z2 = _mm256_add_ps(_mm256_mul_ps(c0_541, tmp10), z5);
    const __m256 z4 = _mm256_add_ps(_mm256_mul_ps(c1_306, tmp12), z5);
    const __m256 z3 = _mm256_mul_ps(tmp11, c0_707);
    const __m256 z11 = _mm256_add_ps(tmp7, z3), z13 = _mm256_sub_ps(tmp7, z3);
    d[5] = _mm256_add_ps(z13, z2);
    d[3] = _mm256_sub_ps(z13, z2);
    d[1] = _mm256_add_ps(z11, z4);
    d[7] = _mm256_sub_ps(z11, z4);
}

inline void transpose8_ps(__m256* r) {
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// The portable fdct_quantize: vertical pass with a lane a column, transpose, horizontal pass
// with a lane a vertical frequency, so row u holds coefficients u · 8 + v as stored.
inline void quantize_rows(const __m256* r, const JpegForwardQuant& quant, int16_t* coefficients) {
    const __m256 bias = _mm256_set1_ps(16384.5f);
    const __m256i unbias = _mm256_set1_epi32(16384);
    for (int u = 0; u < 8; u += 2) {
        __m256i q[2];
        for (int h = 0; h < 2; ++h)
            q[h] = _mm256_sub_epi32(
                _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(r[u + h], _mm256_loadu_ps(quant.divisors + 8 * (u + h))), bias)),
                unbias);
        // In-lane packs interleave the halves; the permute puts rows u and u + 1 back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(q[0], q[1]), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coefficients + 8 * u), packed);
    }
}

inline void fdct_quantize_rows(__m256* r, const JpegForwardQuant& quant, int16_t* coefficients) {
    fdct_pass_vector(r);
    transpose8_ps(r);
    fdct_pass_vector(r);
    quantize_rows(r, quant, coefficients);
}

void fdct_quantize_vector(const int16_t* samples, const JpegForwardQuant& quant, int16_t* coefficients) {
    __m256 r[8];
    for (int k = 0; k < 8; ++k)
        r[k] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8 * k))));
    fdct_quantize_rows(r, quant, coefficients);
}

// The samples unshifted: of the transform's outputs only the DC changes with the level shift,
// by 64 · 128, and every value on its way is a whole number well within a float's 24 bits (the
// shift reaches only the sums, never a product), so taking 8192 off the DC gives the same floats
// as through load_gray.
inline void fdct_quantize_rows_unshifted(__m256* r, const JpegForwardQuant& quant, int16_t* coefficients) {
    fdct_pass_vector(r);
    transpose8_ps(r);
    fdct_pass_vector(r);
    r[0] = _mm256_sub_ps(r[0], _mm256_setr_ps(8192.0f, 0, 0, 0, 0, 0, 0, 0));
    quantize_rows(r, quant, coefficients);
}

void fdct_quantize_gray_vector(const uint8_t* source, size_t stride, const JpegForwardQuant& quant,
                               int16_t* coefficients) {
    __m256 r[8];
    for (int k = 0; k < 8; ++k) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + size_t(k) * stride));
        r[k] = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
    }
    fdct_quantize_rows_unshifted(r, quant, coefficients);
}

// The coefficients' zero flags, a byte each, packed into two vectors by in-lane packs: in the
// first, byte b of lane l is coefficient (b % 8) + 16 · (b / 8) + 8 · l, and the second holds
// coefficients 32 up alike. Each also with its lanes swapped, four sources in all.
constexpr int flag_source(int coefficient, int lane) {
    const int c = coefficient % 32;
    return 2 * (coefficient / 32) + ((c / 8) % 2 != lane);
}
constexpr int flag_byte(int coefficient) { return coefficient % 8 + 8 * ((coefficient % 32) / 16); }

// For output vector j (zigzag positions 32j..32j+31, lane l the sixteen from 32j + 16l) and
// source s, the byte each position takes in its lane, or 0x80 for none.
struct ZigzagMasks {
    alignas(32) int8_t m[2][4][32];
    constexpr ZigzagMasks() : m{} {
        for (int j = 0; j < 2; ++j)
            for (int s = 0; s < 4; ++s)
                for (int b = 0; b < 32; ++b) {
                    const int from = kJpegZigzagTransposed[32 * j + b];
                    m[j][s][b] = int8_t(flag_source(from, b / 16) == s ? flag_byte(from) : 0x80);
                }
    }
};
constexpr ZigzagMasks kZigzag;

// jpeg_block_kernels_impl.inc's nonzero_zigzag by byte shuffles: a byte per coefficient, zero
// or not, put in zigzag order and gathered into bits.
__attribute__((always_inline)) inline uint64_t nonzero_zigzag_vector(const int16_t* coef) {
    const __m256i zero = _mm256_setzero_si256();
    const auto zeros = [&](int at) {
        return _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(coef + at)), zero);
    };
    __m256i source[4];
    source[0] = _mm256_packs_epi16(zeros(0), zeros(16));
    source[2] = _mm256_packs_epi16(zeros(32), zeros(48));
    source[1] = _mm256_permute2x128_si256(source[0], source[0], 0x01);
    source[3] = _mm256_permute2x128_si256(source[2], source[2], 0x01);
    uint64_t zero_bits = 0;
    for (int j = 0; j < 2; ++j) {
        __m256i v = _mm256_shuffle_epi8(source[0], _mm256_load_si256(reinterpret_cast<const __m256i*>(kZigzag.m[j][0])));
        for (int s = 1; s < 4; ++s)
            v = _mm256_or_si256(v, _mm256_shuffle_epi8(source[s], _mm256_load_si256(reinterpret_cast<const __m256i*>(kZigzag.m[j][s]))));
        zero_bits |= uint64_t(uint32_t(_mm256_movemask_epi8(v))) << (32 * j);
    }
    return ~zero_bits & ~uint64_t{1};
}

void encode_block_vector(JpegBitWriter& w, const int16_t* coef, int32_t* last_dc, const int32_t (*dc)[2],
                         const int32_t (*ac)[2]) {
    jpeg_avx2::encode_block_with<nonzero_zigzag_vector>(w, coef, last_dc, dc, ac);
}

void encode_blocks_vector(JpegBitWriter& w, const int16_t (*blocks)[64], const int* components, int count,
                          const JpegBlockCoding* coding) {
    jpeg_avx2::encode_blocks_with<nonzero_zigzag_vector>(w, blocks, components, count, coding);
}

}  // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const JpegKernels kAvx2 = {fdct_quantize_vector, jpeg_avx2::load_gray, fdct_quantize_gray_vector, load_sample_down_vector,
                           split_ycc_vector,     load_chroma_vector,   encode_block_vector, encode_blocks_vector,
                           "avx2"};

}  // namespace

// The coder's bit arithmetic takes the bit manipulation sets, which every processor with AVX2
// this runs on has; one without them takes the portable kernels.
const JpegKernels* jpeg_avx2_kernels() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") ? &kAvx2
                                                                                                           : nullptr;
}

#else

const JpegKernels* jpeg_avx2_kernels() { return nullptr; }

#endif
