// Rescon: the ratio rule and the chain of replication, area and diffusion stages.
#include "RstScaleRescon.h"

#include <numeric>

#include "RstApplyColormap.h"
#include "RstContext.h"
#include "RstConvertBits8To1ED.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstMirrorX.h"
#include "RstScaleFrame.h"
#include "RstScaleIAR.h"
#include "RstScaleIRE.h"
#include "RstScalePP.h"
#include "RstStatus.h"

namespace {

constexpr int32_t kSmallestLarge = 12;  // terms above 11 make a ratio not small

// A set bit becomes full white for the area stages.
RstRead* to8(RstRead* chain) { return chain ? RstConvertBits1To8::create(chain, 0, 255) : nullptr; }

template <class IRE, class IAR, class PP, class Size>
RstRead* axis(RstRead* chain, uint32_t source_size, Size target) {
    if (!chain || uint64_t(target) == source_size) return chain;
    const RstScaleRescon::Steps s = RstScaleRescon::steps(source_size, uint32_t(target));
    switch (s.kind) {
    case 1: return IRE::create(chain, s.p);
    case 2: chain = to8(chain); return chain ? PP::create(chain, target) : nullptr;
    default:
        chain = to8(IRE::create(chain, s.p));
        chain = chain ? IAR::create(chain, s.q) : nullptr;
        return chain ? PP::create(chain, target) : nullptr;
    }
}

}  // namespace

RstScaleRescon::Steps RstScaleRescon::steps(uint32_t source_size, uint32_t target_size) {
    const uint32_t g = std::gcd(source_size, target_size);
    Steps s{0, int32_t(target_size / g), int32_t(source_size / g)};
    const bool small = s.p < kSmallestLarge && s.q < kSmallestLarge;
    const double x = double(target_size) / double(source_size);
    if (!small && x < 1) {
        const struct {
            double above;
            int32_t p, q;
        } nearest[] = {{0.84, 7, 8}, {0.775, 4, 5}, {0.7, 3, 4}, {0.58, 2, 3}, {0.42, 1, 2}};
        s.p = 1, s.q = 4;
        for (const auto& n : nearest)
            if (x > n.above) {
                s.p = n.p, s.q = n.q;
                break;
            }
    }
    s.kind = x <= 1 ? 3 : small && s.q == 1 ? 1 : 2;
    return s;
}

RstRead* RstScaleRescon::create(RstRead* source, int32_t width, uint32_t height) {
    static const char kText[] = "RstScaleRescon::create()";
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.colormap || (h.bits_per_sample != 1 && h.bits_per_sample != 8) || h.samples_per_pixel != 1 ||
        h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* chain = source;
    if (width < 0) {
        chain = RstMirrorX::create(chain);
        if (!chain) return nullptr;
    }
    const uint64_t columns = rst_scale_magnitude(width);
    if (columns > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    chain = axis<RstScaleWidthIRE, RstScaleWidthIAR8, RstScaleWidthPP>(chain, h.width, int32_t(columns));
    chain = axis<RstScaleHeightIRE, RstScaleHeightIAR, RstScaleHeightPP>(chain, h.height, height);
    if (chain && h.bits_per_sample == 1) chain = RstConvertBits8To1EDType1::create(chain);
    if (chain == source) {
        guard.disarm();
        return source;
    }
    return chain ? rst_create_end(chain, guard) : nullptr;
}
