// Two RGB rows turned into the coder's planes: both rows' luma and the pair's 2x2-averaged
// chroma, in one pass over the pixels, with libjpeg's own fixed-point arithmetic, so that the
// planes handed to it raw code to the bytes it makes from the rows itself.
#include <cstdint>

#include "raster_codec.h"

#if RASTER_SIMD_X86
#include <immintrin.h>
#endif

namespace {

// libjpeg's 16-bit scale: FIX(x) = x * 65536 rounded.
constexpr int32_t fix(double x) { return static_cast<int32_t>(x * 65536.0 + 0.5); }
constexpr int32_t kYr = fix(0.29900), kYg = fix(0.58700), kYb = fix(0.11400);
constexpr int32_t kCbR = fix(0.16874), kCbG = fix(0.33126), kHalf = fix(0.5);
constexpr int32_t kCrG = fix(0.41869), kCrB = fix(0.08131);
// Luma rounds to nearest; chroma by a hair under a half, so 255 stays 255.
constexpr int32_t kYRound = 1 << 15;
constexpr int32_t kCRound = (128 << 16) + (1 << 15) - 1;
static_assert(kYr + kYg + kYb == 65536 && kCbR + kCbG == kHalf && kCrG + kCrB == kHalf);

struct Ycc {
    int32_t y, cb, cr;
};

inline Ycc convert(const BYTE* p, int red, int blue) {
    const int32_t r = p[red], g = p[1], b = p[blue];
    return {(kYr * r + kYg * g + kYb * b + kYRound) >> 16, (-kCbR * r - kCbG * g + kHalf * b + kCRound) >> 16,
            (kHalf * r - kCrG * g - kCrB * b + kCRound) >> 16};
}

}  // namespace

void Raster_JpegPlanesPortable(const BYTE* row0, const BYTE* row1, DWORD width, BOOL blueFirst, const RasterPlanes* out,
                               DWORD from) {
    const int red = blueFirst ? 2 : 0, blue = blueFirst ? 0 : 2;
    const DWORD last = width - 1;
    // Past the last column the row goes on as its last pixel, to the chroma blocks' width.
    const auto at = [last](DWORD x) { return 3 * (x < last ? x : last); };
    for (DWORD j = from / 2; j < out->chromaWidth; ++j) {
        const DWORD x0 = 2 * j, x1 = 2 * j + 1;
        const Ycc a = convert(row0 + at(x0), red, blue), b = convert(row0 + at(x1), red, blue);
        const Ycc c = convert(row1 + at(x0), red, blue), d = convert(row1 + at(x1), red, blue);
        if (x0 < out->lumaWidth) out->luma0[x0] = BYTE(a.y), out->luma1[x0] = BYTE(c.y);
        if (x1 < out->lumaWidth) out->luma0[x1] = BYTE(b.y), out->luma1[x1] = BYTE(d.y);
        // libjpeg's bias alternates along the row so that the halves do not all round one way.
        const int32_t bias = 1 + (j & 1);
        out->cb[j] = BYTE((a.cb + b.cb + c.cb + d.cb + bias) >> 2);
        out->cr[j] = BYTE((a.cr + b.cr + c.cr + d.cr + bias) >> 2);
    }
}

#if RASTER_SIMD_X86

namespace {

// Byte picks for pshufb: four pixels of a 128-bit lane to 16-bit pairs (red, green) and
// (green, blue), zeros in the high bytes.
struct PairMasks {
    alignas(32) BYTE rg[32];
    alignas(32) BYTE gb[32];
    constexpr explicit PairMasks(int red, int blue) : rg{}, gb{} {
        for (int lane = 0; lane < 2; ++lane)
            for (int k = 0; k < 4; ++k) {
                BYTE* p = rg + 16 * lane + 4 * k;
                BYTE* q = gb + 16 * lane + 4 * k;
                p[0] = BYTE(3 * k + red), p[1] = 0x80, p[2] = BYTE(3 * k + 1), p[3] = 0x80;
                q[0] = BYTE(3 * k + 1), q[1] = 0x80, q[2] = BYTE(3 * k + blue), q[3] = 0x80;
            }
    }
};
constexpr PairMasks kRedFirst(0, 2), kBlueFirst(2, 0);

#define PLANES_AVX2 __attribute__((target("avx2,ssse3,sse4.1")))

PLANES_AVX2 inline __m256i pairs(int32_t a, int32_t b) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(int16_t(a))) | uint32_t(uint16_t(int16_t(b))) << 16));
}

// Luma and chroma (before the averaging) of eight pixels as 32-bit lanes.
struct Lanes {
    __m256i y, cb, cr;
};

PLANES_AVX2 inline Lanes convert8(__m256i px, __m256i rgMask, __m256i gbMask) {
    const __m256i rg = _mm256_shuffle_epi8(px, rgMask), gb = _mm256_shuffle_epi8(px, gbMask);
    // 0.587 is more than a signed 16-bit factor holds: green is taken in both pairs, half each.
    const __m256i y = _mm256_add_epi32(_mm256_madd_epi16(rg, pairs(kYr, kYg / 2)), _mm256_madd_epi16(gb, pairs(kYg / 2, kYb)));
    // Blue's and red's 0.5 is the sample moved up 15 bits, from the pairs' high and low halves.
    const __m256i blueHalf = _mm256_srli_epi32(_mm256_and_si256(gb, _mm256_set1_epi32(int32_t(0xFFFF0000u))), 1);
    const __m256i redHalf = _mm256_slli_epi32(_mm256_and_si256(rg, _mm256_set1_epi32(0xFFFF)), 15);
    const __m256i cb = _mm256_add_epi32(_mm256_madd_epi16(rg, pairs(-kCbR, -kCbG)), blueHalf);
    const __m256i cr = _mm256_add_epi32(redHalf, _mm256_madd_epi16(gb, pairs(-kCrG, -kCrB)));
    const __m256i yRound = _mm256_set1_epi32(kYRound), cRound = _mm256_set1_epi32(kCRound);
    return {_mm256_srli_epi32(_mm256_add_epi32(y, yRound), 16), _mm256_srli_epi32(_mm256_add_epi32(cb, cRound), 16),
            _mm256_srli_epi32(_mm256_add_epi32(cr, cRound), 16)};
}

// Pixels 0-3 | 8-11 (first) and 4-7 | 12-15 (second) of sixteen: the packs below then give
// them in order.
PLANES_AVX2 inline __m256i loadLanes(const BYTE* p, int low, int high) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 3 * high), reinterpret_cast<const __m128i*>(p + 3 * low));
}

// The 2x2 means of the two rows' eight-pixel halves, in column order.
PLANES_AVX2 inline __m256i average(__m256i first0, __m256i second0, __m256i first1, __m256i second1) {
    const __m256i sum = _mm256_hadd_epi32(_mm256_add_epi32(first0, first1), _mm256_add_epi32(second0, second1));
    return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set_epi32(2, 1, 2, 1, 2, 1, 2, 1)), 2);
}

}  // namespace

PLANES_AVX2 void Raster_JpegPlanesAvx2(const BYTE* row0, const BYTE* row1, DWORD width, BOOL blueFirst,
                                       const RasterPlanes* out, DWORD from) {
    static_assert(kYg % 2 == 0 && kHalf == 1 << 15);
    const PairMasks& masks = blueFirst ? kBlueFirst : kRedFirst;
    const __m256i rgMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks.rg));
    const __m256i gbMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(masks.gb));
    const __m256i chromaOrder = _mm256_set_epi32(7, 6, 3, 2, 5, 1, 4, 0);
    // Sixteen pixels a step; the last lane's load reads 16 bytes from pixel 12, so the step
    // needs two pixels past its own.
    DWORD x = from;
    for (; x + 18 <= width; x += 16) {
        const BYTE* p0 = row0 + 3 * x;
        const BYTE* p1 = row1 + 3 * x;
        const Lanes a0 = convert8(loadLanes(p0, 0, 8), rgMask, gbMask), b0 = convert8(loadLanes(p0, 4, 12), rgMask, gbMask);
        const Lanes a1 = convert8(loadLanes(p1, 0, 8), rgMask, gbMask), b1 = convert8(loadLanes(p1, 4, 12), rgMask, gbMask);
        const __m256i luma = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_packs_epi32(a0.y, b0.y), _mm256_packs_epi32(a1.y, b1.y)), 0xD8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out->luma0 + x), _mm256_castsi256_si128(luma));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out->luma1 + x), _mm256_extracti128_si256(luma, 1));
        const __m256i cb = average(a0.cb, b0.cb, a1.cb, b1.cb), cr = average(a0.cr, b0.cr, a1.cr, b1.cr);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(cb, cr), _mm256_setzero_si256());
        const __m128i both = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, chromaOrder));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out->cb + x / 2), both);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out->cr + x / 2), _mm_unpackhi_epi64(both, both));
    }
    Raster_JpegPlanesPortable(row0, row1, width, blueFirst, out, x);
}

BOOL Raster_JpegPlanesVectorUsed() {
    static const BOOL used = [] {
        __builtin_cpu_init();
        return Raster_SimdCap() >= 2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("sse4.1") ? TRUE
                                                                                                          : FALSE;
    }();
    return used;
}

#else

void Raster_JpegPlanesAvx2(const BYTE* row0, const BYTE* row1, DWORD width, BOOL blueFirst, const RasterPlanes* out,
                           DWORD from) {
    Raster_JpegPlanesPortable(row0, row1, width, blueFirst, out, from);
}

BOOL Raster_JpegPlanesVectorUsed() { return FALSE; }

#endif
