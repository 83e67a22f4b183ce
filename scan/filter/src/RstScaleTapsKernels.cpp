// The kernel scalers' line kernels, portable and SSE2.
#include "RstScaleTapsKernels.h"

#include <algorithm>
#include <cstring>

#include "RstSimd.h"

#if RST_SIMD_X86
#include <emmintrin.h>
#endif

void rst_taps_rows_portable(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out, size_t bytes) {
    const unsigned char *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3];
    const int32_t w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(std::clamp((w0 * a[i] + w1 * b[i] + w2 * c[i] + w3 * d[i] + 2048) >> 12, 0, 255));
}

template <int Bytes, int Taps>
void rst_taps_columns_portable(const unsigned char* line, const int32_t* table, unsigned char* out, uint32_t pixels) {
    for (uint32_t i = 0; i < pixels; ++i, table += Taps + 1, out += Bytes) {
        const unsigned char* p = line + table[0];
        for (int c = 0; c < Bytes; ++c) {
            int32_t v = table[1] * p[c] + table[2] * p[c + Bytes] + table[3] * p[c + 2 * Bytes];
            if constexpr (Taps == 4) v += table[4] * p[c + 3 * Bytes];
            out[c] = static_cast<unsigned char>(std::clamp((v + 2048) >> 12, 0, 255));
        }
    }
}

#if RST_SIMD_X86
namespace {

// Two lines' bytes paired as 16-bit values, times a weight pair, summed in 32 bits: madd keeps
// every product and the pair's sum exact.
RST_TARGET_SSE2 inline void pair_sums(__m128i x, __m128i y, __m128i w, __m128i sums[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i x_lo = _mm_unpacklo_epi8(x, zero), x_hi = _mm_unpackhi_epi8(x, zero);
    const __m128i y_lo = _mm_unpacklo_epi8(y, zero), y_hi = _mm_unpackhi_epi8(y, zero);
    sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi16(x_lo, y_lo), w));
    sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi16(x_lo, y_lo), w));
    sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi16(x_hi, y_hi), w));
    sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi16(x_hi, y_hi), w));
}

RST_TARGET_SSE2 inline __m128i weight_pair(int32_t first, int32_t second) {
    return _mm_set1_epi32(int32_t(uint32_t(uint16_t(int16_t(first))) | uint32_t(uint16_t(int16_t(second))) << 16));
}

}  // namespace

RST_TARGET_SSE2 void rst_taps_rows_sse2(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out,
                                        size_t bytes) {
    const __m128i w01 = weight_pair(weights[0], weights[1]), w23 = weight_pair(weights[2], weights[3]);
    const __m128i half = _mm_set1_epi32(2048);
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i sums[4] = {half, half, half, half};
        pair_sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + i)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + i)), w01, sums);
        pair_sums(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + i)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + i)), w23, sums);
        // The signed and unsigned saturating packs are the clamp to 0..255.
        const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(sums[0], 12), _mm_srai_epi32(sums[1], 12));
        const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(sums[2], 12), _mm_srai_epi32(sums[3], 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    const unsigned char* const rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
    rst_taps_rows_portable(rest, weights, out + i, bytes - i);
}

// Per output pixel: the first two taps' bytes paired channel by channel as 16-bit values and
// weighed by one madd, the last two likewise, so each 32-bit lane sums one channel.
template <int Bytes, int Taps>
RST_TARGET_SSE2 void rst_taps_columns_sse2(const unsigned char* line, const int32_t* table, unsigned char* out,
                                           uint32_t pixels) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(2048);
    for (uint32_t i = 0; i < pixels; ++i, table += Taps + 1, out += Bytes) {
        const unsigned char* p = line + table[0];
        const __m128i w01 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 1));
        const __m128i w23 = Taps == 4 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 3)) : _mm_cvtsi32_si128(table[3]);
        const __m128i w = _mm_packs_epi32(w01, w23);  // w0 w1 0 0 w2 w3 0 0 as 16 bits
        const __m128i first = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        const __m128i second = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * Bytes)), zero);
        __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(first, _mm_srli_si128(first, 2 * Bytes)), _mm_shuffle_epi32(w, 0x00));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(second, _mm_srli_si128(second, 2 * Bytes)),
                                                _mm_shuffle_epi32(w, 0xAA)));
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(sum, half), 12), zero);
        const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
        std::memcpy(out, &bytes, Bytes);
    }
}
#else
template <int Bytes, int Taps>
void rst_taps_columns_sse2(const unsigned char* line, const int32_t* table, unsigned char* out, uint32_t pixels) {
    rst_taps_columns_portable<Bytes, Taps>(line, table, out, pixels);
}

void rst_taps_rows_sse2(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out, size_t bytes) {
    rst_taps_rows_portable(rows, weights, out, bytes);
}
#endif

RstTapsRowsKernel rst_taps_rows_kernel() {
    static const RstTapsRowsKernel kernel = rst_simd_level() >= kRstSimdSse2 ? rst_taps_rows_sse2 : rst_taps_rows_portable;
    return kernel;
}

template <int Bytes, int Taps>
RstTapsColumnsKernel rst_taps_columns_kernel() {
    return rst_simd_level() >= kRstSimdSse2 ? rst_taps_columns_sse2<Bytes, Taps> : rst_taps_columns_portable<Bytes, Taps>;
}

#define RST_TAPS_COLUMNS(Bytes, Taps)                                                                                  \
    template void rst_taps_columns_portable<Bytes, Taps>(const unsigned char*, const int32_t*, unsigned char*, uint32_t); \
    template void rst_taps_columns_sse2<Bytes, Taps>(const unsigned char*, const int32_t*, unsigned char*, uint32_t);     \
    template RstTapsColumnsKernel rst_taps_columns_kernel<Bytes, Taps>();

RST_TAPS_COLUMNS(1, 3)
RST_TAPS_COLUMNS(3, 3)
RST_TAPS_COLUMNS(4, 3)
RST_TAPS_COLUMNS(1, 4)
RST_TAPS_COLUMNS(3, 4)
RST_TAPS_COLUMNS(4, 4)
