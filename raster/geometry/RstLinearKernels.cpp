// Linear interpolation line kernels: the portable loops, and AVX2 ones that weigh each sample
// pair with one multiply-add of 16-bit pairs (the sums are exact in 32 bits), blend halves with
// the byte average (the same rounding), and take a gray line's pairs eight at a time.
#include "RstLinearKernels.h"

#include <cstring>

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

namespace {

inline unsigned char weigh(unsigned a, unsigned b, uint32_t f) {
    return static_cast<unsigned char>((a * (4096 - f) + b * f + 2048) >> 12);
}

void blend_portable(const unsigned char* up, const unsigned char* low, uint32_t f, size_t n, unsigned char* out) {
    for (size_t i = 0; i < n; ++i) out[i] = weigh(up[i], low[i], f);
}

template <int Bytes>
void width_portable(const unsigned char* line, const RstLinearTap* taps, size_t n, unsigned char* out) {
    for (size_t i = 0; i < n; ++i, out += Bytes) {
        const unsigned char* p = line + taps[i].offset;
        const uint32_t f = taps[i].weights >> 16;
        for (int c = 0; c < Bytes; ++c) out[c] = weigh(p[c], p[c + Bytes], f);
    }
}

template <int Bytes>
void halve_portable(const unsigned char* line, size_t n, unsigned char* out) {
    for (size_t i = 0; i < n; ++i, out += Bytes, line += 2 * Bytes)
        for (int c = 0; c < Bytes; ++c) out[c] = static_cast<unsigned char>((line[c] + line[c + Bytes] + 1) >> 1);
}

#if RST_SIMD_X86

// Eight 32-bit sums of pairs, rounded and shifted, as eight bytes.
RST_TARGET_AVX2 inline __m128i rounded_bytes(__m256i sums) {
    const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(2048)), 12);
    const __m256i words = _mm256_packs_epi32(v, v);  // 0-3 0-3 | 4-7 4-7
    const __m256i bytes = _mm256_packus_epi16(words, words);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4)));
}

// Sixteen-bit pairs weighed, rounded and shifted.
RST_TARGET_AVX2 inline __m256i weighed(__m256i pairs, __m256i w) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, w), _mm256_set1_epi32(2048)), 12);
}

RST_TARGET_AVX2 void blend_avx2(const unsigned char* up, const unsigned char* low, uint32_t f, size_t n,
                                unsigned char* out) {
    size_t i = 0;
    if (f == 0) {
        if (n) std::memcpy(out, up, n);
        return;
    }
    if (f == 2048) {
        // (a × 2048 + b × 2048 + 2048) >> 12 is the byte average's (a + b + 1) >> 1.
        for (; i + 32 <= n; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_avg_epu8(a, b));
        }
    } else {
        const __m256i w = _mm256_set1_epi32(static_cast<int32_t>(rst_linear_weights(f)));
        const __m256i zero = _mm256_setzero_si256();
        for (; i + 32 <= n; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(up + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low + i));
            const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
            const __m256i s0 = weighed(_mm256_unpacklo_epi8(lo, zero), w);
            const __m256i s1 = weighed(_mm256_unpackhi_epi8(lo, zero), w);
            const __m256i s2 = weighed(_mm256_unpacklo_epi8(hi, zero), w);
            const __m256i s3 = weighed(_mm256_unpackhi_epi8(hi, zero), w);
            const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
        }
    }
    blend_portable(up + i, low + i, f, n - i, out + i);
}

// Each tap's two bytes spread into a 16-bit pair. Where the eight taps' pairs lie within
// sixteen bytes of the first (any scale above about one half), those bytes are loaded once and
// byte shuffles built from the offsets pick the pairs; elsewhere they are gathered as 32-bit
// words, which costs several times more on some processors.
RST_TARGET_AVX2 void width1_avx2(const unsigned char* line, const RstLinearTap* taps, size_t n, unsigned char* out) {
    const __m256i spread = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1, 4,
                                            -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const __m256i offsets_of = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i weights_of = _mm256_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15);
    // A pair's shuffle bytes (d, none, d + 1, none) from its offset d in the window.
    const __m256i pair_of = _mm256_set1_epi32(int32_t(0x80018000u));
    const __m256i last_in_window = _mm256_set1_epi32(14);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps + i));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps + i + 4));
        // Offsets and weights of the eight taps, each into a register of its own.
        const __m256i lo = _mm256_permutevar8x32_epi32(t0, offsets_of), hi = _mm256_permutevar8x32_epi32(t1, offsets_of);
        const __m256i offsets = _mm256_blend_epi32(lo, hi, 0xF0);
        const __m256i wl = _mm256_permutevar8x32_epi32(t0, weights_of), wh = _mm256_permutevar8x32_epi32(t1, weights_of);
        const __m256i weights = _mm256_blend_epi32(wl, wh, 0xF0);
        const uint32_t base = taps[i].offset;
        const __m256i d = _mm256_sub_epi32(offsets, _mm256_set1_epi32(int32_t(base)));
        __m256i pairs;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(d, last_in_window), last_in_window)) == -1) {
            const __m256i window = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + base)));
            const __m256i picks = _mm256_add_epi32(_mm256_or_si256(d, _mm256_slli_epi32(d, 16)), pair_of);
            pairs = _mm256_shuffle_epi8(window, picks);
        } else {
            const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(line), offsets, 1);
            pairs = _mm256_shuffle_epi8(words, spread);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), rounded_bytes(_mm256_madd_epi16(pairs, weights)));
    }
    width_portable<1>(line, taps + i, n - i, out + i);
}

// One output pixel in a register: its two source pixels' bytes as 16-bit pairs, channel by
// channel, weighed.
RST_TARGET_AVX2 inline __m128i weighed_pixel(const unsigned char* line, const RstLinearTap& tap, __m128i spread) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + tap.offset));
    const __m128i sums = _mm_madd_epi16(_mm_shuffle_epi8(bytes, spread), _mm_set1_epi32(static_cast<int32_t>(tap.weights)));
    return _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(2048)), 12);
}

template <int Bytes>
RST_TARGET_AVX2 void width_pixels_avx2(const unsigned char* line, const RstLinearTap* taps, size_t n,
                                       unsigned char* out) {
    const __m128i spread = Bytes == 3 ? _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1)
                                      : _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    // Twelve bytes of four pixels from sixteen (three a pixel and a byte left out).
    const __m128i compact = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    size_t i = 0;
    // Four pixels a step, stored as sixteen bytes: for three bytes a pixel the last four are
    // the next step's, so the loop stops while they still lie in the line.
    const size_t room = Bytes == 3 ? 2 : 0;
    for (; i + 4 + room <= n; i += 4) {
        const __m128i words =
            _mm_packs_epi32(weighed_pixel(line, taps[i], spread), weighed_pixel(line, taps[i + 1], spread));
        const __m128i more =
            _mm_packs_epi32(weighed_pixel(line, taps[i + 2], spread), weighed_pixel(line, taps[i + 3], spread));
        __m128i bytes = _mm_packus_epi16(words, more);
        if (Bytes == 3) bytes = _mm_shuffle_epi8(bytes, compact);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * Bytes), bytes);
    }
    width_portable<Bytes>(line, taps + i, n - i, out + i * Bytes);
}

RST_TARGET_AVX2 void halve1_avx2(const unsigned char* line, size_t n, unsigned char* out) {
    const __m256i low_bytes = _mm256_set1_epi16(0xFF);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 2 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 2 * i + 32));
        const __m256i ma = _mm256_avg_epu16(_mm256_and_si256(a, low_bytes), _mm256_srli_epi16(a, 8));
        const __m256i mb = _mm256_avg_epu16(_mm256_and_si256(b, low_bytes), _mm256_srli_epi16(b, 8));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(ma, mb), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    halve_portable<1>(line + 2 * i, n - i, out + i);
}

RST_TARGET_AVX2 void halve3_avx2(const unsigned char* line, size_t n, unsigned char* out) {
    // Each byte averaged with the one three on (the same channel of the next pixel) in one step;
    // of sixteen such means the three pixels' worth that pair a source pixel with its partner
    // are then packed together.
    const __m128i pick = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
    size_t i = 0;
    // Three output pixels a step, stored as sixteen bytes: the seven past them are the next
    // steps', so the loop stops while they still lie in the line.
    for (; i + 6 <= n; i += 3) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 6 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 6 * i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(_mm_avg_epu8(a, b), pick));
    }
    halve_portable<3>(line + 6 * i, n - i, out + 3 * i);
}

#endif

}  // namespace

const RstLinearKernels kRstLinearKernelsPortable = {blend_portable,    width_portable<1>, width_portable<3>,
                                                    width_portable<4>, halve_portable<1>, halve_portable<3>};
#if RST_SIMD_X86
const RstLinearKernels kRstLinearKernelsAvx2 = {blend_avx2,           width1_avx2, width_pixels_avx2<3>,
                                                width_pixels_avx2<4>, halve1_avx2, halve3_avx2};
#else
const RstLinearKernels kRstLinearKernelsAvx2 = kRstLinearKernelsPortable;
#endif

const RstLinearKernels& rst_linear_kernels() {
    return rst_simd_level() >= kRstSimdAvx2 ? kRstLinearKernelsAvx2 : kRstLinearKernelsPortable;
}
