// RGB <-> BGR: sixteen pixels per vector step, three registers in and out.
#include "RstSwap3Kernels.h"

#include <utility>

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

void rst_swap3_portable(unsigned char* line, int pixels) {
    for (int i = 0; i < pixels; ++i) std::swap(line[3 * i], line[3 * i + 2]);
}

#if RST_SIMD_X86
namespace {

// Sixteen pixels are 48 bytes, three registers; output byte k comes from input byte k + 2,
// k or k - 2. Mask [r][q] picks, for output register r, the bytes that input register q
// holds (0x80 elsewhere, which gives 0 to OR with).
struct Swap3Masks {
    alignas(16) unsigned char m[3][3][16];
    constexpr Swap3Masks() : m{} {
        for (int r = 0; r < 3; ++r)
            for (int q = 0; q < 3; ++q)
                for (int j = 0; j < 16; ++j) {
                    const int k = 16 * r + j;
                    const int from = k % 3 == 0 ? k + 2 : (k % 3 == 2 ? k - 2 : k);
                    m[r][q][j] = static_cast<unsigned char>(from / 16 == q ? from % 16 : 0x80);
                }
    }
};
constexpr Swap3Masks kSwap3Masks;

}  // namespace

RST_TARGET_AVX2 void rst_swap3_avx2(unsigned char* line, int pixels) {
    const auto mask = [](int r, int q) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kSwap3Masks.m[r][q])); };
    const __m128i m00 = mask(0, 0), m01 = mask(0, 1), m10 = mask(1, 0), m11 = mask(1, 1), m12 = mask(1, 2),
                  m21 = mask(2, 1), m22 = mask(2, 2);
    int i = 0;
    // Whole registers in and out, none overlapping the last step's stores.
    for (; i + 16 <= pixels; i += 16) {
        __m128i* p = reinterpret_cast<__m128i*>(line + 3 * i);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1), c = _mm_loadu_si128(p + 2);
        _mm_storeu_si128(p, _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01)));
        _mm_storeu_si128(p + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                             _mm_shuffle_epi8(c, m12)));
        _mm_storeu_si128(p + 2, _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22)));
    }
    rst_swap3_portable(line + 3 * i, pixels - i);
}
#else
void rst_swap3_avx2(unsigned char* line, int pixels) { rst_swap3_portable(line, pixels); }
#endif

RstSwap3Kernel rst_swap3_kernel() { return rst_simd_level() >= kRstSimdAvx2 ? rst_swap3_avx2 : rst_swap3_portable; }
