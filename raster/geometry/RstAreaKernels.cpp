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

#if RST_SIMD_X86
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

const RstAreaKernels kRstAreaKernelsPortable = {start_portable, add_portable, means_portable};
#if RST_SIMD_X86
const RstAreaKernels kRstAreaKernelsAvx2 = {weigh_avx2<false>, weigh_avx2<true>, means_avx2};
#else
const RstAreaKernels kRstAreaKernelsAvx2 = kRstAreaKernelsPortable;
#endif

const RstAreaKernels& rst_area_kernels() {
    return rst_simd_level() >= kRstSimdAvx2 ? kRstAreaKernelsAvx2 : kRstAreaKernelsPortable;
}
