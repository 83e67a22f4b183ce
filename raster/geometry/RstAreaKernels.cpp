// Area-reduction line kernels: eight 32-bit sums per AVX2 step, the means through two 32 × 32
// multiplies a step (the even and the odd lanes).
#include "RstAreaKernels.h"

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

namespace {

// The sums and the line never overlap; saying so lets the compiler vectorise the portable loops.
void start_portable(uint32_t* __restrict acc, const unsigned char* __restrict line, size_t n, uint32_t weight) {
    for (size_t i = 0; i < n; ++i) acc[i] = line[i] * weight;
}

void add_portable(uint32_t* __restrict acc, const unsigned char* __restrict line, size_t n, uint32_t weight) {
    for (size_t i = 0; i < n; ++i) acc[i] += line[i] * weight;
}

void means_portable(const uint32_t* __restrict acc, unsigned char* __restrict out, size_t n, const RstAreaMean& mean) {
    if (!mean.multiplier()) {
        for (size_t i = 0; i < n; ++i) out[i] = mean(acc[i]);
        return;
    }
    // A multiplying mean's numerator and multiplier both fit 32 bits: one widening multiply.
    const uint32_t length = uint32_t(mean.length()), multiplier = mean.multiplier();
    const int shift = mean.shift();
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>((uint64_t(2 * acc[i] + length) * multiplier) >> shift);
}

template <size_t Bytes>
void quarter_portable(const unsigned char* __restrict a, const unsigned char* __restrict b, size_t n,
                      unsigned char* __restrict out) {
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < Bytes; ++c) {
            const size_t j = 2 * Bytes * i + c;
            out[Bytes * i + c] =
                static_cast<unsigned char>((uint32_t(a[j]) + a[j + Bytes] + b[j] + b[j + Bytes] + 2) >> 2);
        }
}

#if RST_SIMD_X86
// Sixteen output pixels a step: each byte pair's sum from one multiply-add with ones.
RST_TARGET_AVX2 void quarter1_avx2(const unsigned char* a, const unsigned char* b, size_t n, unsigned char* out) {
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * i));
        const __m256i sums = _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(x, ones), _mm256_maddubs_epi16(y, ones)), two);
        const __m256i q = _mm256_srli_epi16(sums, 2);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(q, q), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    quarter_portable<1>(a + 2 * i, b + 2 * i, n - i, out + i);
}

RST_TARGET_AVX2 inline __m256i words_at(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Three output pixels a step: sixteen bytes and the sixteen three on, from both lines, summed
// as words; of the sixteen sums the three pixels' worth that pair a source pixel with its
// partner are packed together.
RST_TARGET_AVX2 void quarter3_avx2(const unsigned char* a, const unsigned char* b, size_t n, unsigned char* out) {
    const __m128i pick = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m256i two = _mm256_set1_epi16(2);
    size_t i = 0;
    // The sixteen bytes stored: the seven past the three pixels are the next steps', so the loop
    // stops while they lie in the line; the loads end at byte 18 of the step's 18.
    for (; i + 6 <= n; i += 3) {
        const unsigned char* x = a + 6 * i;
        const unsigned char* y = b + 6 * i;
        const __m256i s = _mm256_add_epi16(_mm256_add_epi16(words_at(x), words_at(x + 3)),
                                           _mm256_add_epi16(_mm256_add_epi16(words_at(y), words_at(y + 3)), two));
        const __m256i q = _mm256_srli_epi16(s, 2);
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(bytes, pick));
    }
    quarter_portable<3>(a + 6 * i, b + 6 * i, n - i, out + 3 * i);
}

template <bool Add>
RST_TARGET_AVX2 void weigh_avx2(uint32_t* acc, const unsigned char* line, size_t n, uint32_t weight) {
    const __m256i w = _mm256_set1_epi32(int32_t(weight));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + i)));
        __m256i v = _mm256_mullo_epi32(p, w);
        __m256i* a = reinterpret_cast<__m256i*>(acc + i);
        if constexpr (Add) v = _mm256_add_epi32(v, _mm256_loadu_si256(a));
        _mm256_storeu_si256(a, v);
    }
    if constexpr (Add) add_portable(acc + i, line + i, n - i, weight);
    else start_portable(acc + i, line + i, n - i, weight);
}

// The quotients of eight sums, one a 32-bit lane (each below 256).
RST_TARGET_AVX2 inline __m256i quotients(const uint32_t* p, __m256i length, __m256i m, __m128i shift) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i num = _mm256_add_epi32(_mm256_slli_epi32(s, 1), length);
    const __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(num, m), shift);
    const __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(num, 32), m), shift);
    return _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
}

RST_TARGET_AVX2 void means_avx2(const uint32_t* acc, unsigned char* out, size_t n, const RstAreaMean& mean) {
    const __m256i length = _mm256_set1_epi32(int32_t(mean.length()));
    const __m256i m = _mm256_set1_epi64x(int64_t(mean.multiplier()));
    const __m128i shift = _mm_cvtsi32_si128(mean.shift());
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // Per 128-bit half: a0-3 b0-3 as words, then bytes; the dword order puts a, then b.
        const __m256i words =
            _mm256_packus_epi32(quotients(acc + i, length, m, shift), quotients(acc + i + 8, length, m, shift));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    means_portable(acc + i, out + i, n - i, mean);
}
#endif

}  // namespace

const RstAreaKernels kRstAreaKernelsPortable = {start_portable, add_portable, means_portable, quarter_portable<1>,
                                                quarter_portable<3>};
#if RST_SIMD_X86
const RstAreaKernels kRstAreaKernelsAvx2 = {weigh_avx2<false>, weigh_avx2<true>, means_avx2, quarter1_avx2,
                                            quarter3_avx2};
#else
const RstAreaKernels kRstAreaKernelsAvx2 = kRstAreaKernelsPortable;
#endif

const RstAreaKernels& rst_area_kernels() {
    return rst_simd_level() >= kRstSimdAvx2 ? kRstAreaKernelsAvx2 : kRstAreaKernelsPortable;
}
