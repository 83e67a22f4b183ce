// Sobel filters: the source checks, the widening of 1-bit sources and the two gradient sums.
#include "RstSobelFilter.h"

#include <cstdlib>
#include <new>

#include "RstApplyColormap.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstSimd.h"
#include "RstStatus.h"

#if RST_SIMD_X86
#include <immintrin.h>
#endif

namespace {

const RstFilterWindow kCentred3x3 = {3, 3, 1, 1};

inline unsigned char magnitude(int sum) {
    const int m = std::abs(sum);
    return static_cast<unsigned char>(m > 255 ? 255 : m);
}

void across_portable(const unsigned char* a, const unsigned char* b, size_t width, unsigned char* out) {
    for (size_t x = 0; x < width; ++x)
        out[x] = magnitude((a[x] + 2 * a[x + 1] + a[x + 2]) - (b[x] + 2 * b[x + 1] + b[x + 2]));
}

void down_portable(const unsigned char* a, const unsigned char* m, const unsigned char* b, size_t width,
                   unsigned char* out) {
    for (size_t x = 0; x < width; ++x)
        out[x] = magnitude((a[x] + 2 * m[x] + b[x]) - (a[x + 2] + 2 * m[x + 2] + b[x + 2]));
}

#if RST_SIMD_X86
// Sixteen pixels a step in 16-bit lanes: a side's weighted sum is at most 1020, so the
// difference, its absolute value and the clamp at 255 are exact there.
RST_TARGET_AVX2 inline __m256i words_at(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

RST_TARGET_AVX2 inline void store_magnitudes(__m256i p, __m256i q, unsigned char* out) {
    const __m256i m = _mm256_min_epu16(_mm256_abs_epi16(_mm256_sub_epi16(p, q)), _mm256_set1_epi16(255));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1)));
}

// The last of a step's loads ends at x + 17, inside the width + 2 pixels of a row.
RST_TARGET_AVX2 void across_avx2(const unsigned char* a, const unsigned char* b, size_t width, unsigned char* out) {
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i p = _mm256_add_epi16(_mm256_add_epi16(words_at(a + x), words_at(a + x + 2)),
                                           _mm256_slli_epi16(words_at(a + x + 1), 1));
        const __m256i q = _mm256_add_epi16(_mm256_add_epi16(words_at(b + x), words_at(b + x + 2)),
                                           _mm256_slli_epi16(words_at(b + x + 1), 1));
        store_magnitudes(p, q, out + x);
    }
    across_portable(a + x, b + x, width - x, out + x);
}

RST_TARGET_AVX2 void down_avx2(const unsigned char* a, const unsigned char* m, const unsigned char* b, size_t width,
                               unsigned char* out) {
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i p = _mm256_add_epi16(_mm256_add_epi16(words_at(a + x), words_at(b + x)),
                                           _mm256_slli_epi16(words_at(m + x), 1));
        const __m256i q = _mm256_add_epi16(_mm256_add_epi16(words_at(a + x + 2), words_at(b + x + 2)),
                                           _mm256_slli_epi16(words_at(m + x + 2), 1));
        store_magnitudes(p, q, out + x);
    }
    down_portable(a + x, m + x, b + x, width - x, out + x);
}
#endif

}  // namespace

const RstSobelKernels kRstSobelKernelsPortable = {across_portable, down_portable};
#if RST_SIMD_X86
const RstSobelKernels kRstSobelKernelsAvx2 = {across_avx2, down_avx2};
#else
const RstSobelKernels kRstSobelKernelsAvx2 = kRstSobelKernelsPortable;
#endif

const RstSobelKernels& rst_sobel_kernels() {
    return rst_simd_level() >= kRstSimdAvx2 ? kRstSobelKernelsAvx2 : kRstSobelKernelsPortable;
}

template <class Leaf>
RstRead* RstSobelFilter3x3::make(RstRead* source, const char* text) {
    RstCreateGuard guard(source);
    if (!suits(source, text)) return nullptr;
    RstRead* wide = RstConvertBits1To8::create(source, 0, 255);
    if (!wide) return nullptr;
    return rst_create_end(new (std::nothrow) Leaf(wide), guard);
}

RstSobelFilter3x3::RstSobelFilter3x3(RstRead* source)
    : RstFilter<1>(source, kCentred3x3, nullptr), kernels_(&rst_sobel_kernels()) {}

bool RstSobelFilter3x3::suits(RstRead* source, const char* text) {
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    const RstHeader h(source);
    if ((h.bits_per_sample != 1 && h.bits_per_sample != 8) || h.samples_per_pixel != 1 ||
        h.component_kind != RST_COMPONENT_UINT || h.encode_type != RST_ENCODE_RAW || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

RstRead* RstSobelFilter3x3::create(RstRead* source, unsigned char direction) {
    static const char kText[] = "RstSobelFilter3x3::create()";
    RstCreateGuard guard(source);
    if (!suits(source, kText)) return nullptr;
    RstRead* result = direction == 1 ? RstSobelFilter3x3Horizontal::create(source) : RstSobelFilter3x3Vertical::create(source);
    return result ? rst_create_end(result, guard) : nullptr;
}

int RstSobelFilter3x3::read(unsigned char* line) {
    if (delivered_ >= height_ || !ring_->advance()) return 0;
    gradients(ring_->line(0), ring_->line(1), ring_->line(2), line);
    ++delivered_;
    return int(width_);
}

RstRead* RstSobelFilter3x3Horizontal::create(RstRead* source) {
    return make<RstSobelFilter3x3Horizontal>(source, "RstSobelFilter3x3Horizontal::create()");
}

void RstSobelFilter3x3Horizontal::gradients(const unsigned char* a, const unsigned char*, const unsigned char* b,
                                            unsigned char* out) const {
    kernels_->across(a, b, width_, out);
}

RstRead* RstSobelFilter3x3Vertical::create(RstRead* source) {
    return make<RstSobelFilter3x3Vertical>(source, "RstSobelFilter3x3Vertical::create()");
}

void RstSobelFilter3x3Vertical::gradients(const unsigned char* a, const unsigned char* m, const unsigned char* b,
                                          unsigned char* out) const {
    kernels_->down(a, m, b, width_, out);
}
