// The AVX2 colour kernels: sixteen pixels per step, split into planes by byte shuffles,
// computed in 32-bit lanes exactly as the portable code computes them, and joined again.
#include "RstColorKernels.h"

#include <cstring>

#include "RstSimd.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

namespace {

// Shuffle masks for 48 bytes = 16 three-byte pixels in three registers. split[p][q]: the bytes
// of plane p that input register q holds; join[r][p]: the bytes of output register r that
// plane p gives. 0x80 selects a zero, to OR with.
struct PlaneMasks {
    alignas(16) unsigned char split[3][3][16];
    alignas(16) unsigned char join[3][3][16];
    constexpr PlaneMasks() : split{}, join{} {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                for (int j = 0; j < 16; ++j) {
                    const int from = 3 * j + a;  // plane a, pixel j
                    split[a][b][j] = static_cast<unsigned char>(from / 16 == b ? from % 16 : 0x80);
                    const int k = 16 * a + j;  // output byte k: plane k % 3, pixel k / 3
                    join[a][b][j] = static_cast<unsigned char>(k % 3 == b ? k / 3 : 0x80);
                }
    }
};
constexpr PlaneMasks kMasks;

// The same for 16-bit samples: 8 pixels in three registers.
struct PlaneMasks16 {
    alignas(16) unsigned char split[3][3][16];
    alignas(16) unsigned char join[3][3][16];
    constexpr PlaneMasks16() : split{}, join{} {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                for (int j = 0; j < 16; ++j) {
                    const int from = 2 * (3 * (j / 2) + a) + j % 2;  // plane a, pixel j / 2
                    split[a][b][j] = static_cast<unsigned char>(from / 16 == b ? from % 16 : 0x80);
                    const int e = (16 * a + j) / 2;  // output sample e: plane e % 3, pixel e / 3
                    join[a][b][j] = static_cast<unsigned char>(e % 3 == b ? 2 * (e / 3) + j % 2 : 0x80);
                }
    }
};
constexpr PlaneMasks16 kMasks16;

}  // namespace

void rst_split3_portable(const uint8_t* in, uint8_t* p0, uint8_t* p1, uint8_t* p2, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        p0[i] = in[3 * i];
        p1[i] = in[3 * i + 1];
        p2[i] = in[3 * i + 2];
    }
}

#if RST_SIMD_X86
namespace {

RST_TARGET_AVX2 inline __m128i mask(const unsigned char (&m)[16]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

RST_TARGET_AVX2 inline void split16(const uint8_t* p, __m128i planes[3]) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    for (int q = 0; q < 3; ++q)
        planes[q] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, mask(kMasks.split[q][0])),
                                              _mm_shuffle_epi8(b, mask(kMasks.split[q][1]))),
                                 _mm_shuffle_epi8(c, mask(kMasks.split[q][2])));
}

RST_TARGET_AVX2 inline void join16(uint8_t* p, const __m128i planes[3]) {
    for (int r = 0; r < 3; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * r),
                         _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(planes[0], mask(kMasks.join[r][0])),
                                                   _mm_shuffle_epi8(planes[1], mask(kMasks.join[r][1]))),
                                      _mm_shuffle_epi8(planes[2], mask(kMasks.join[r][2]))));
}

// Thirty-two pixels: pixels 0-15 in the low lanes, 16-31 in the high ones, so the in-lane
// shuffles of the sixteen-pixel form serve both halves at once.
RST_TARGET_AVX2 inline __m256i mask2(const unsigned char (&m)[16]) { return _mm256_broadcastsi128_si256(mask(m)); }

RST_TARGET_AVX2 inline void split32(const uint8_t* p, __m256i planes[3]) {
    __m256i r[3];
    for (int q = 0; q < 3; ++q)
        r[q] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 48 + 16 * q), reinterpret_cast<const __m128i*>(p + 16 * q));
    for (int q = 0; q < 3; ++q)
        planes[q] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(r[0], mask2(kMasks.split[q][0])),
                                                    _mm256_shuffle_epi8(r[1], mask2(kMasks.split[q][1]))),
                                    _mm256_shuffle_epi8(r[2], mask2(kMasks.split[q][2])));
}

RST_TARGET_AVX2 inline void join32(uint8_t* p, const __m256i planes[3]) {
    for (int r = 0; r < 3; ++r) {
        const __m256i v = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(planes[0], mask2(kMasks.join[r][0])),
                                                          _mm256_shuffle_epi8(planes[1], mask2(kMasks.join[r][1]))),
                                          _mm256_shuffle_epi8(planes[2], mask2(kMasks.join[r][2])));
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(p + 48 + 16 * r), reinterpret_cast<__m128i*>(p + 16 * r), v);
    }
}

// Sixteen results of 0 … 255 in 32-bit lanes (pixels 0-7, 8-15) as sixteen bytes.
RST_TARGET_AVX2 inline __m128i pack16(__m256i lo, __m256i hi) {
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Pixels 0-7 or 8-15 of a plane as 32-bit lanes.
RST_TARGET_AVX2 inline __m256i widen(__m128i plane, int half) {
    return _mm256_cvtepu8_epi32(half ? _mm_srli_si128(plane, 8) : plane);
}

// The products of one output for pixels 0-7 and 8-15, as 16-bit (R, G) and (B, 0) pairs
// through multiply-adds, or as 32-bit lanes through one multiply a product.
template <bool Narrow>
struct MatrixRow;

template <>
struct MatrixRow<true> {
    __m256i rg, b, offset;
    RST_TARGET_AVX2 void set(const int32_t* w, int32_t off) {
        rg = _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(w[1]) << 16) | (static_cast<uint32_t>(w[0]) & 0xFFFF)));
        b = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(w[2]) & 0xFFFF));
        offset = _mm256_set1_epi32(off);
    }
    struct Pixels {
        __m256i rg[2], b0[2];
        RST_TARGET_AVX2 explicit Pixels(const __m128i planes[3]) {
            const __m128i zero = _mm_setzero_si128();
            rg[0] = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(planes[0], planes[1]));
            rg[1] = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(planes[0], planes[1]));
            b0[0] = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(planes[2], zero));
            b0[1] = _mm256_cvtepu8_epi16(_mm_unpackhi_epi8(planes[2], zero));
        }
    };
    RST_TARGET_AVX2 __m256i sum(const Pixels& px, int h) const {
        return _mm256_add_epi32(_mm256_add_epi32(offset, _mm256_madd_epi16(px.rg[h], rg)), _mm256_madd_epi16(px.b0[h], b));
    }
};

template <>
struct MatrixRow<false> {
    __m256i w[3], offset;
    RST_TARGET_AVX2 void set(const int32_t* weights, int32_t off) {
        for (int k = 0; k < 3; ++k) w[k] = _mm256_set1_epi32(weights[k]);
        offset = _mm256_set1_epi32(off);
    }
    struct Pixels {
        __m256i c[3][2];
        RST_TARGET_AVX2 explicit Pixels(const __m128i planes[3]) {
            for (int k = 0; k < 3; ++k)
                for (int h = 0; h < 2; ++h) c[k][h] = widen(planes[k], h);
        }
    };
    RST_TARGET_AVX2 __m256i sum(const Pixels& px, int h) const {
        __m256i acc = offset;
        for (int k = 0; k < 3; ++k) acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(px.c[k][h], w[k]));
        return acc;
    }
};

template <int N, bool Narrow>
RST_TARGET_AVX2 uint32_t matrix_avx2(const uint8_t* in, uint8_t* out, uint32_t count, const int32_t* w,
                                     const int32_t* off) {
    MatrixRow<Narrow> rows[N];
    for (int j = 0; j < N; ++j) rows[j].set(w + 3 * j, off ? off[j] : 0);
    const __m256i high = _mm256_set1_epi32(255 << 12), half = _mm256_set1_epi32(2048);
    uint32_t p = 0;
    for (; p + 16 <= count; p += 16) {
        __m128i planes[3], results[3];
        split16(in + 3 * p, planes);
        const typename MatrixRow<Narrow>::Pixels px(planes);
        for (int j = 0; j < N; ++j) {
            __m256i part[2];
            for (int h = 0; h < 2; ++h) {
                // Only the top is clipped: a negative sum stays negative through the arithmetic
                // shift and the saturating packs make it 0, as the clip to 0 would.
                const __m256i acc = _mm256_min_epi32(rows[j].sum(px, h), high);
                part[h] = _mm256_srai_epi32(_mm256_add_epi32(acc, half), 12);
            }
            results[j] = pack16(part[0], part[1]);
        }
        if constexpr (N == 3) join16(out + 3 * p, results);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p), results[0]);
    }
    return p;
}

// Narrow weights and an offset well inside 32 bits, 32 pixels a step: no sum can then come
// near the 32-bit limits, so the rounding half joins the offset before the clip. The unpacks
// to 16-bit pairs and the packs back undo each other's order within each lane.
template <int N>
RST_TARGET_AVX2 uint32_t matrix_narrow32(const uint8_t* in, uint8_t* out, uint32_t count, const int32_t* w,
                                         const int32_t* off) {
    __m256i rg[N], b[N], offset[N];
    for (int j = 0; j < N; ++j) {
        rg[j] = _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(w[3 * j + 1]) << 16) |
                                                       (static_cast<uint32_t>(w[3 * j]) & 0xFFFF)));
        b[j] = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(w[3 * j + 2]) & 0xFFFF));
        offset[j] = _mm256_set1_epi32((off ? off[j] : 0) + 2048);
    }
    const __m256i high = _mm256_set1_epi32((255 << 12) + 2048), zero = _mm256_setzero_si256();
    uint32_t p = 0;
    for (; p + 32 <= count; p += 32) {
        __m256i planes[3], results[3];
        split32(in + 3 * p, planes);
        const __m256i rg8[2] = {_mm256_unpacklo_epi8(planes[0], planes[1]), _mm256_unpackhi_epi8(planes[0], planes[1])};
        const __m256i b16[2] = {_mm256_unpacklo_epi8(planes[2], zero), _mm256_unpackhi_epi8(planes[2], zero)};
        __m256i rg16[4], b0[4];
        for (int h = 0; h < 2; ++h) {
            rg16[2 * h] = _mm256_unpacklo_epi8(rg8[h], zero);
            rg16[2 * h + 1] = _mm256_unpackhi_epi8(rg8[h], zero);
            b0[2 * h] = _mm256_unpacklo_epi16(b16[h], zero);
            b0[2 * h + 1] = _mm256_unpackhi_epi16(b16[h], zero);
        }
        for (int j = 0; j < N; ++j) {
            __m256i q[4];
            for (int g = 0; g < 4; ++g) {
                const __m256i acc = _mm256_add_epi32(_mm256_add_epi32(offset[j], _mm256_madd_epi16(rg16[g], rg[j])),
                                                     _mm256_madd_epi16(b0[g], b[j]));
                q[g] = _mm256_srai_epi32(_mm256_min_epi32(acc, high), 12);
            }
            results[j] = _mm256_packus_epi16(_mm256_packus_epi32(q[0], q[1]), _mm256_packus_epi32(q[2], q[3]));
        }
        if constexpr (N == 3) join32(out + 3 * p, results);
        else _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p), results[0]);
    }
    return p;
}

// Weights that fit 16 bits (every colour space matrix) take the multiply-adds, which give the
// exact 32-bit sum of two products; the 32-bit adds wrap as the portable sums do.
template <int N>
RST_TARGET_AVX2 uint32_t matrix_avx2(const uint8_t* in, uint8_t* out, uint32_t count, const int32_t* w,
                                     const int32_t* off) {
    bool narrow = true, small_offsets = true;
    for (int i = 0; i < 3 * N; ++i) narrow = narrow && w[i] >= -32768 && w[i] <= 32767;
    for (int j = 0; j < N && off; ++j) small_offsets = small_offsets && off[j] > -(1 << 30) && off[j] < (1 << 30);
    if (!narrow) return matrix_avx2<N, false>(in, out, count, w, off);
    uint32_t done = small_offsets ? matrix_narrow32<N>(in, out, count, w, off) : 0;
    return done + matrix_avx2<N, true>(in + 3 * done, out + N * done, count - done, w, off);
}

template <int OutBits>
RST_TARGET_AVX2 uint32_t matrix_u16(const uint16_t* in, void* out, uint32_t count, const double* w,
                                    const double* off) {
    __m256d weight[3][3], offset[3];
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) weight[j][k] = _mm256_set1_pd(w[3 * j + k]);
        offset[j] = _mm256_set1_pd(off ? off[j] : 0.0);
    }
    const __m256d zero = _mm256_setzero_pd(), high = _mm256_set1_pd(OutBits == 8 ? 255.0 : 65535.0),
                  half = _mm256_set1_pd(0.5);
    constexpr size_t kOutPixel = OutBits == 8 ? 3 : 6;
    uint32_t p = 0;
    for (; p + 8 <= count; p += 8) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(in + 3 * p);
        __m128i r[3], planes[3], results[3];
        for (int q = 0; q < 3; ++q) r[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q));
        // Eight pixels that continue the pixel before them (flat paper, a flat colour) take its
        // result: each 48 bytes equal to the 48 six bytes before them.
        if (p > 0) {
            __m128i same = _mm_set1_epi8(-1);
            for (int q = 0; q < 3; ++q)
                same = _mm_and_si128(same, _mm_cmpeq_epi8(r[q], _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q - 6))));
            if (_mm_movemask_epi8(same) == 0xFFFF) {
                uint8_t* o = static_cast<uint8_t*>(out) + kOutPixel * size_t(p);
                for (int i = 0; i < 8; ++i) std::memcpy(o + kOutPixel * size_t(i), o - kOutPixel, kOutPixel);
                continue;
            }
        }
        for (int q = 0; q < 3; ++q)
            planes[q] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r[0], mask(kMasks16.split[q][0])),
                                                  _mm_shuffle_epi8(r[1], mask(kMasks16.split[q][1]))),
                                     _mm_shuffle_epi8(r[2], mask(kMasks16.split[q][2])));
        __m256d c[3][2];
        for (int k = 0; k < 3; ++k) {
            c[k][0] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(planes[k]));
            c[k][1] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(planes[k], 8)));
        }
        for (int j = 0; j < 3; ++j) {
            __m128i part[2];
            for (int h = 0; h < 2; ++h) {
                __m256d acc = offset[j];
                for (int k = 0; k < 3; ++k) acc = _mm256_add_pd(acc, _mm256_mul_pd(c[k][h], weight[j][k]));
                acc = _mm256_min_pd(_mm256_max_pd(acc, zero), high);
                part[h] = _mm256_cvttpd_epi32(_mm256_add_pd(acc, half));
            }
            results[j] = _mm_packus_epi32(part[0], part[1]);
        }
        __m128i joined[3];
        for (int q = 0; q < 3; ++q)
            joined[q] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(results[0], mask(kMasks16.join[q][0])),
                                                  _mm_shuffle_epi8(results[1], mask(kMasks16.join[q][1]))),
                                     _mm_shuffle_epi8(results[2], mask(kMasks16.join[q][2])));
        if constexpr (OutBits == 16) {
            uint8_t* o = static_cast<uint8_t*>(out) + 6 * size_t(p);
            for (int q = 0; q < 3; ++q) _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * q), joined[q]);
        } else {
            uint8_t* o = static_cast<uint8_t*>(out) + 3 * size_t(p);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(joined[0], joined[1]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm_packus_epi16(joined[2], joined[2]));
        }
    }
    return p;
}

}  // namespace

RST_TARGET_AVX2 uint32_t rst_matrix_3to3_u16_to_u16_avx2(const uint16_t* in, void* out, uint32_t count,
                                                         const double* weights, const double* offsets) {
    return matrix_u16<16>(in, out, count, weights, offsets);
}

RST_TARGET_AVX2 uint32_t rst_matrix_3to3_u16_to_u8_avx2(const uint16_t* in, void* out, uint32_t count,
                                                        const double* weights, const double* offsets) {
    return matrix_u16<8>(in, out, count, weights, offsets);
}

RST_TARGET_AVX2 uint32_t rst_matrix_3to3_u8_avx2(const uint8_t* in, uint8_t* out, uint32_t count,
                                                 const int32_t* weights, const int32_t* offsets) {
    return matrix_avx2<3>(in, out, count, weights, offsets);
}

RST_TARGET_AVX2 uint32_t rst_matrix_3to1_u8_avx2(const uint8_t* in, uint8_t* out, uint32_t count,
                                                 const int32_t* weights, const int32_t* offsets) {
    return matrix_avx2<1>(in, out, count, weights, offsets);
}

RST_TARGET_AVX2 void rst_ycbcr_to_rgb_planes_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                                                  uint32_t width) {
    // The JFIF coefficients of the portable kernel, × 65536.
    const __m256i cr_r = _mm256_set1_epi32(91881), cb_g = _mm256_set1_epi32(22554), cr_g = _mm256_set1_epi32(46802),
                  cb_b = _mm256_set1_epi32(116130), round = _mm256_set1_epi32(1 << 15), centre = _mm256_set1_epi32(128);
    uint32_t i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i));
        const __m128i rv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i));
        __m256i parts[3][2];
        for (int h = 0; h < 2; ++h) {
            const __m256i yy = _mm256_add_epi32(_mm256_slli_epi32(widen(yv, h), 16), round);
            const __m256i b = _mm256_sub_epi32(widen(bv, h), centre), r = _mm256_sub_epi32(widen(rv, h), centre);
            parts[0][h] = _mm256_srai_epi32(_mm256_add_epi32(yy, _mm256_mullo_epi32(cr_r, r)), 16);
            parts[1][h] = _mm256_srai_epi32(
                _mm256_sub_epi32(_mm256_sub_epi32(yy, _mm256_mullo_epi32(cb_g, b)), _mm256_mullo_epi32(cr_g, r)), 16);
            parts[2][h] = _mm256_srai_epi32(_mm256_add_epi32(yy, _mm256_mullo_epi32(cb_b, b)), 16);
        }
        // The packs saturate to 0 … 255 as the portable kernel does (no sum leaves -32768 … 32767).
        const __m128i planes[3] = {pack16(parts[0][0], parts[0][1]), pack16(parts[1][0], parts[1][1]),
                                   pack16(parts[2][0], parts[2][1])};
        join16(rgb + 3 * static_cast<size_t>(i), planes);
    }
    rst_ycbcr_to_rgb_planes_portable(y + i, cb + i, cr + i, rgb + 3 * static_cast<size_t>(i), width - i);
}

RST_TARGET_AVX2 void rst_split3_avx2(const uint8_t* in, uint8_t* p0, uint8_t* p1, uint8_t* p2, uint32_t count) {
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i planes[3];
        split16(in + 3 * static_cast<size_t>(i), planes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p0 + i), planes[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p1 + i), planes[1]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p2 + i), planes[2]);
    }
    rst_split3_portable(in + 3 * static_cast<size_t>(i), p0 + i, p1 + i, p2 + i, count - i);
}
#else
uint32_t rst_matrix_3to3_u16_to_u16_avx2(const uint16_t*, void*, uint32_t, const double*, const double*) { return 0; }
uint32_t rst_matrix_3to3_u16_to_u8_avx2(const uint16_t*, void*, uint32_t, const double*, const double*) { return 0; }
uint32_t rst_matrix_3to3_u8_avx2(const uint8_t*, uint8_t*, uint32_t, const int32_t*, const int32_t*) { return 0; }
uint32_t rst_matrix_3to1_u8_avx2(const uint8_t*, uint8_t*, uint32_t, const int32_t*, const int32_t*) { return 0; }
void rst_ycbcr_to_rgb_planes_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, uint32_t width) {
    rst_ycbcr_to_rgb_planes_portable(y, cb, cr, rgb, width);
}
void rst_split3_avx2(const uint8_t* in, uint8_t* p0, uint8_t* p1, uint8_t* p2, uint32_t count) {
    rst_split3_portable(in, p0, p1, p2, count);
}
#endif

RstSplit3Kernel rst_split3_kernel() { return rst_simd_level() >= kRstSimdAvx2 ? rst_split3_avx2 : rst_split3_portable; }
