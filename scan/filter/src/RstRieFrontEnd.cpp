// The edge-inventing front-ends' shared road and their count of doublings.
#include "RstRieFrontEnd.h"

#include <cmath>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstLCAI.h"
#include "RstLCCA.h"
#include "RstMirrorX.h"
#include "RstScaleFrame.h"
#include "RstScaleLI.h"
#include "RstScalePP.h"
#include "RstStatus.h"

namespace {

// Bilevel sources are enlarged with the repair and no smoothing, whatever the caller asked.
constexpr LcaiOptions kBilevel = {0, 1, 0.0f};
constexpr LccaParams kConditioning = {500, 54000, 500, 25, 2.0f};

bool accepted(const RstHeader& h) {
    if (h.encode_type != RST_ENCODE_RAW) return false;
    if (h.bits_per_sample == 1) return h.samples_per_pixel == 1;
    if (h.bits_per_sample != 8) return false;
    if (h.samples_per_pixel == 1) return !h.colormap;
    return h.samples_per_pixel == 3 && h.color_type && h.color_type->is_rgb();
}

}  // namespace

int32_t rst_rie_doublings(uint32_t source_width, uint32_t source_height, uint64_t width, uint64_t height) {
    const double lh = double(std::log((long double)height / source_height) / std::log((long double)2));
    const double lw = double(std::log((long double)width / source_width) / std::log((long double)2));
    const double m = lw < lh ? lh : lw;
    const int32_t n = m >= 1 ? int32_t(m) : 0;
    return n == 0 ? 1 : n;
}

RstRead* rst_rie_scale(RstRead* source, int32_t width, uint32_t height, bool use_lcca, const char* text,
                       RstRieDoubler& doubler) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (!accepted(h)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (h.bits_per_sample == 1) {
        RstRead* bilevel = RstScaleRIELCAI::create(source, width, height, &kBilevel);
        return bilevel ? rst_create_end(bilevel, guard) : nullptr;
    }
    const uint64_t columns = rst_scale_magnitude(width);
    const bool larger = columns > h.width || height > h.height;
    const int32_t n = larger ? rst_rie_doublings(h.width, h.height, columns, height) : 0;
    // Every doubled image must still describe itself in 31 bits.
    if (columns > uint64_t(INT32_MAX) || n > 30 || (uint64_t(h.width) << n) > uint64_t(INT32_MAX) ||
        (uint64_t(h.height) << n) > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstRead* s = use_lcca ? RstLCCA::create(source, &kConditioning) : source;
    if (s && !larger) s = RstScalePP::create(s, width, height);
    if (s && larger) {
        if (width < 0) s = RstMirrorX::create(s);
        if (s) s = doubler.double_n(s, n);
        if (s) s = RstScaleLI::create(s, int32_t(columns), height);
    }
    if (s == source) {
        guard.disarm();
        return source;
    }
    return s ? rst_create_end(s, guard) : nullptr;
}
