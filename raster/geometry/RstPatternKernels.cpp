// The pattern matcher's row pass: sixteen pixels a step in 16-bit lanes, the near groups read
// only for a step where some pixel passed the centre test.
#include "RstPatternKernels.h"

#include "RstSimd.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

namespace {

// The centre mean floor(sc / nc) passes when it is above the contrast and no more than the
// spread below the centre maximum; the near side of code q can give the window's near minimum
// r with r < 255 - contrast and mean > r + contrast only if floor(sp / nq) < 255 - contrast
// and sc / nc > sp / nq + contrast (the mean is at most sc / nc, r above sp / nq - 1).
inline bool candidate(const RstPatternRows& rows, size_t x) {
    const int nc = rows.centre_count, c = rows.min_contrast;
    int sc = 0, max_c = 0;
    for (int i = 0; i < nc; ++i) {
        const int v = rows.centre[i][x];
        sc += v;
        if (v > max_c) max_c = v;
    }
    if (sc < (c + 1) * nc || sc < (max_c - rows.max_centre_spread) * nc) return false;
    const unsigned char* const* p = rows.sides;
    for (int q = 0; q < 4; ++q) {
        const int nq = rows.group_count[q];
        int sp = 0;
        for (int i = 0; i < nq; ++i) sp += p[i][x];
        p += nq;
        if (sp < (255 - c) * nq && sc * nq > (sp + c * nq) * nc) return true;
    }
    return false;
}

}  // namespace

bool rst_pattern_rows_fit(const RstPatternRows& rows) {
    if (rows.centre_count < 1 || rows.min_contrast < 0 || rows.min_contrast > 255 || rows.max_centre_spread < 0 ||
        rows.max_centre_spread > 255)
        return false;
    for (int q = 0; q < 4; ++q)
        if (rows.group_count[q] < 1 || rows.group_count[q] * rows.centre_count > 64) return false;
    return true;
}

void rst_pattern_candidates_portable(const RstPatternRows& rows, size_t n, unsigned char* out) {
    for (size_t x = 0; x < n; ++x) out[x] = candidate(rows, x) ? 1 : 0;
}

#if RST_SIMD_X86
namespace {

constexpr int kMostCells = 64;

RST_TARGET_AVX2 inline __m256i widened(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

}  // namespace

RST_TARGET_AVX2 void rst_pattern_candidates_avx2(const RstPatternRows& rows, size_t n, unsigned char* out) {
    const int nc = rows.centre_count, c = rows.min_contrast;
    int cells = 0;
    for (int q = 0; q < 4; ++q) cells += rows.group_count[q];
    if (!rst_pattern_rows_fit(rows) || nc > kMostCells || cells > kMostCells) {
        rst_pattern_candidates_portable(rows, n, out);
        return;
    }
    const __m256i centre_floor = _mm256_set1_epi16(int16_t((c + 1) * nc - 1));
    const __m256i spread = _mm256_set1_epi16(int16_t(rows.max_centre_spread));
    const __m256i count_c = _mm256_set1_epi16(int16_t(nc));
    const __m256i one = _mm256_set1_epi16(1), byte_one = _mm256_set1_epi8(1);
    __m256i count_q[4], white_q[4], contrast_q[4];
    for (int q = 0; q < 4; ++q) {
        const int nq = rows.group_count[q];
        count_q[q] = _mm256_set1_epi16(int16_t(nq));
        white_q[q] = _mm256_set1_epi16(int16_t((255 - c) * nq));
        contrast_q[q] = _mm256_set1_epi16(int16_t(c * nq * nc));
    }
    size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m256i sc = _mm256_setzero_si256(), max_c = _mm256_setzero_si256();
        for (int i = 0; i < nc; ++i) {
            const __m256i v = widened(rows.centre[i] + x);
            sc = _mm256_add_epi16(sc, v);
            max_c = _mm256_max_epi16(max_c, v);
        }
        const __m256i least = _mm256_sub_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(max_c, spread), count_c), one);
        __m256i pass = _mm256_and_si256(_mm256_cmpgt_epi16(sc, centre_floor), _mm256_cmpgt_epi16(sc, least));
        if (!_mm256_testz_si256(pass, pass)) {
            __m256i any = _mm256_setzero_si256();
            const unsigned char* const* p = rows.sides;
            for (int q = 0; q < 4; ++q) {
                const int nq = rows.group_count[q];
                __m256i sp = _mm256_setzero_si256();
                for (int i = 0; i < nq; ++i) sp = _mm256_add_epi16(sp, widened(p[i] + x));
                p += nq;
                const __m256i below_white = _mm256_cmpgt_epi16(white_q[q], sp);
                const __m256i standing = _mm256_cmpgt_epi16(
                    _mm256_mullo_epi16(sc, count_q[q]), _mm256_add_epi16(_mm256_mullo_epi16(sp, count_c), contrast_q[q]));
                any = _mm256_or_si256(any, _mm256_and_si256(below_white, standing));
            }
            pass = _mm256_and_si256(pass, any);
        }
        // Lanes of -1 or 0 packed to bytes in pixel order, then 1 or 0.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(pass, pass), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_and_si128(_mm256_castsi256_si128(bytes), _mm256_castsi256_si128(byte_one)));
    }
    if (x == n) return;
    const unsigned char* rest[2 * kMostCells];
    RstPatternRows tail = rows;
    for (int i = 0; i < nc; ++i) rest[i] = rows.centre[i] + x;
    for (int i = 0; i < cells; ++i) rest[kMostCells + i] = rows.sides[i] + x;
    tail.centre = rest;
    tail.sides = rest + kMostCells;
    rst_pattern_candidates_portable(tail, n - x, out + x);
}
#else
void rst_pattern_candidates_avx2(const RstPatternRows& rows, size_t n, unsigned char* out) {
    rst_pattern_candidates_portable(rows, n, out);
}
#endif

RstPatternKernel rst_pattern_vector_kernel() {
    return rst_simd_level() >= kRstSimdAvx2 ? rst_pattern_candidates_avx2 : nullptr;
}
