// The height stages' line kernel, portable and SSE2.
#include "RstScaleTapsRows.h"

#include <algorithm>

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
#else
void rst_taps_rows_sse2(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out, size_t bytes) {
    rst_taps_rows_portable(rows, weights, out, bytes);
}
#endif

RstTapsRowsKernel rst_taps_rows_kernel() {
    static const RstTapsRowsKernel kernel = rst_simd_level() >= kRstSimdSse2 ? rst_taps_rows_sse2 : rst_taps_rows_portable;
    return kernel;
}
