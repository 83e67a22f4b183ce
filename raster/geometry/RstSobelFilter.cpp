// Sobel filters: the source checks, the widening of 1-bit sources and the two gradient sums.
#include "RstSobelFilter.h"

#include <cstdlib>
#include <new>

#include "RstApplyColormap.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

const RstFilterWindow kCentred3x3 = {3, 3, 1, 1};

inline unsigned char magnitude(int sum) {
    const int m = std::abs(sum);
    return static_cast<unsigned char>(m > 255 ? 255 : m);
}

}  // namespace

template <class Leaf>
RstRead* RstSobelFilter3x3::make(RstRead* source, const char* text) {
    RstCreateGuard guard(source);
    if (!suits(source, text)) return nullptr;
    RstRead* wide = RstConvertBits1To8::create(source, 0, 255);
    if (!wide) return nullptr;
    return rst_create_end(new (std::nothrow) Leaf(wide), guard);
}

RstSobelFilter3x3::RstSobelFilter3x3(RstRead* source) : RstFilter<1>(source, kCentred3x3, nullptr) {}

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
    for (uint32_t x = 0; x < width_; ++x)
        out[x] = magnitude((a[x] + 2 * a[x + 1] + a[x + 2]) - (b[x] + 2 * b[x + 1] + b[x + 2]));
}

RstRead* RstSobelFilter3x3Vertical::create(RstRead* source) {
    return make<RstSobelFilter3x3Vertical>(source, "RstSobelFilter3x3Vertical::create()");
}

void RstSobelFilter3x3Vertical::gradients(const unsigned char* a, const unsigned char* m, const unsigned char* b,
                                          unsigned char* out) const {
    for (uint32_t x = 0; x < width_; ++x)
        out[x] = magnitude((a[x] + 2 * m[x] + b[x]) - (a[x + 2] + 2 * m[x + 2] + b[x + 2]));
}
