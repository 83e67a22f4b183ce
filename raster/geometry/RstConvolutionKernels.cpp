// Convolution line kernel: sixteen samples a step, the taps taken two at a time by one
// multiply-add of byte pairs against weight pairs, the sums kept in registers until the line's
// bytes are written.
#include "RstConvolutionKernels.h"

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

namespace {

inline unsigned char finished(int32_t sum, bool absolute) {
    int32_t v;
    if (absolute) v = ((sum < 0 ? -sum : sum) + 2048) >> 12;
    else v = (sum + 2048) >> 12;
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

void rst_convolve_portable(const unsigned char* const* taps, const int32_t* weights, size_t count, size_t n,
                           bool absolute, unsigned char* out) {
    for (size_t i = 0; i < n; ++i) {
        int32_t sum = 0;
        for (size_t t = 0; t < count; ++t) sum += weights[t] * int32_t(taps[t][i]);
        out[i] = finished(sum, absolute);
    }
}

#if RST_SIMD_X86
namespace {

constexpr size_t kMostPairs = 64;

// The whole blocks of sixteen samples; returns how many samples they took.
RST_TARGET_AVX2 size_t convolve_blocks(const unsigned char* const* first, const unsigned char* const* second,
                                       const int32_t* packed, size_t pairs, size_t n, bool absolute,
                                       unsigned char* out) {
    const __m256i half = _mm256_set1_epi32(2048);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // lo: samples 0-3 and 8-11, hi: 4-7 and 12-15 (the 128-bit halves of the unpacks).
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (size_t p = 0; p < pairs; ++p) {
            const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first[p] + i)));
            const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(second[p] + i)));
            const __m256i w = _mm256_set1_epi32(packed[p]);
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
        }
        if (absolute) {
            lo = _mm256_abs_epi32(lo);
            hi = _mm256_abs_epi32(hi);
        }
        // Arithmetic shifts keep negative sums negative, which the saturating packs make 0;
        // sums from 255 × 4096 up saturate to 255.
        lo = _mm256_srai_epi32(_mm256_add_epi32(lo, half), 12);
        hi = _mm256_srai_epi32(_mm256_add_epi32(hi, half), 12);
        const __m256i words = _mm256_packus_epi32(lo, hi);  // samples 0-7 | 8-15
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}

}  // namespace

void rst_convolve_avx2(const unsigned char* const* taps, const int32_t* weights, size_t count, size_t n,
                       bool absolute, unsigned char* out) {
    if (count > 2 * kMostPairs) {
        rst_convolve_portable(taps, weights, count, n, absolute, out);
        return;
    }
    // Pairs of 16-bit weights; a lone last tap pairs with itself weighed 0.
    const size_t pairs = (count + 1) / 2;
    int32_t packed[kMostPairs];
    const unsigned char* first[kMostPairs];
    const unsigned char* second[kMostPairs];
    for (size_t p = 0; p < pairs; ++p) {
        const bool lone = 2 * p + 1 == count;
        const int32_t a = weights[2 * p], b = lone ? 0 : weights[2 * p + 1];
        packed[p] = int32_t(uint32_t(uint16_t(int16_t(a))) | (uint32_t(uint16_t(int16_t(b))) << 16));
        first[p] = taps[2 * p];
        second[p] = lone ? taps[2 * p] : taps[2 * p + 1];
    }
    const size_t done = convolve_blocks(first, second, packed, pairs, n, absolute, out);
    if (done == n) return;
    const unsigned char* rest[2 * kMostPairs];
    for (size_t t = 0; t < count; ++t) rest[t] = taps[t] + done;
    rst_convolve_portable(rest, weights, count, n - done, absolute, out + done);
}
#else
void rst_convolve_avx2(const unsigned char* const* taps, const int32_t* weights, size_t count, size_t n,
                       bool absolute, unsigned char* out) {
    rst_convolve_portable(taps, weights, count, n, absolute, out);
}
#endif

RstConvolutionKernel rst_convolution_vector_kernel() {
    return rst_simd_level() >= kRstSimdAvx2 ? rst_convolve_avx2 : nullptr;
}
