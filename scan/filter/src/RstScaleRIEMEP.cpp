// The MEP front-end and its doubling chains.
#include "RstScaleRIEMEP.h"

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDetectAngleForMEP.h"
#include "RstDivide.h"
#include "RstEnlargeBlockForMEP.h"
#include "RstHeader.h"
#include "RstRieFrontEnd.h"
#include "RstScaleLI.h"
#include "RstScaleNN.h"
#include "RstStatus.h"

namespace {

// The later doublings sharpen by 1.2, at growing distances; from the fourth on not at all.
constexpr RstMepGain kLaterGain = 4915;
constexpr uint32_t kEnhanceMargin = 2, kPlainMargin = 1;
constexpr int32_t kEnhancedDoublings = 3;
// Lines the divider keeps for its three branches, which run up to 5 lines apart.
constexpr uint32_t kDividerLines = 16;

bool doublable(const RstHeader& h) {
    const bool layout = h.samples_per_pixel == 1 || (h.samples_per_pixel == 3 && h.color_type && h.color_type->is_rgb());
    return h.bits_per_sample == 8 && layout && !h.colormap && h.encode_type == RST_ENCODE_RAW &&
           h.component_kind == RST_COMPONENT_UINT;
}

template <class BG>
struct Texts;
template <>
struct Texts<RstScaleNN> {
    static constexpr const char* kOne = "RstScaleMEPx2<BG>::create()";
    static constexpr const char* kMany = "RstScaleMEPx2PowN<BG>::create()";
};
template <>
struct Texts<RstScaleLI> : Texts<RstScaleNN> {};

// The three branches of one doubling over the divider's readers; false (every branch made so
// far released) when one gives none.
template <class BG>
bool branches(RstRead* source, int32_t k, RstMepGain gain, int32_t angle_threshold, int32_t bits, std::vector<RstRead*>& out) {
    const RstHeader h(source);
    auto* divider = static_cast<RstDivide*>(RstDivide::create(source, RstDivide::kNBuffer, kDividerLines));
    if (!divider) return false;
    RstRead* readers[3] = {RstDivideReader::create(divider), RstDivideReader::create(divider), RstDivideReader::create(divider)};
    divider->release();  // the readers hold it
    RstRead* made[3] = {};
    if (readers[0]) {
        if (k > kEnhancedDoublings)
            made[0] = RstByteToIntForMEP::create(readers[0], kPlainMargin);
        else
            made[0] = RstEdgeEnhanceForMEP::create(readers[0], kEnhanceMargin, 1u << (k - 1), k == 1 ? gain : kLaterGain);
    }
    if (readers[1]) made[1] = RstDetectAngleForMEP::create(readers[1], angle_threshold, bits);
    if (readers[2]) made[2] = BG::create(readers[2], int32_t(2 * h.width), 2 * h.height);
    if (made[0] && made[1] && made[2]) {
        out = {made[0], made[1], made[2]};
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        RstRead* top = made[i] ? made[i] : readers[i];
        if (top) top->release();
    }
    return false;
}

}  // namespace

template <class BG>
RstRead* RstScaleMEPx2<BG>::create(RstRead* source, int32_t k, RstMepGain gain, int32_t angle_threshold, int32_t bits) {
    const char* text = Texts<BG>::kOne;
    RstCreateGuard guard(source);
    if (!source || k <= 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (!doublable(h)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (uint64_t(h.width) * 2 > uint64_t(INT32_MAX) || uint64_t(h.height) * 2 > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (h.width == 1 || h.height == 1) {
        RstRead* base = BG::create(source, int32_t(2 * h.width), 2 * h.height);
        return base ? rst_create_end(base, guard) : nullptr;
    }
    std::vector<RstRead*> parts;
    if (!branches<BG>(source, k, gain, angle_threshold, bits, parts)) return nullptr;
    RstRead* merged = RstEnlargeBlockForMEP::create(parts);
    return merged ? rst_create_end(merged, guard) : nullptr;
}

template <class BG>
RstRead* RstScaleMEPx2PowN<BG>::create(RstRead* source, int32_t n, RstMepGain gain, int32_t angle_threshold, int32_t bits) {
    const char* text = Texts<BG>::kMany;
    RstCreateGuard guard(source);
    if (!source || bits == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (n <= 0) {
        guard.disarm();
        return source;
    }
    if (!doublable(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    RstRead* s = RstScaleMEPx2<BG>::create(source, 1, gain, angle_threshold, bits);
    for (int32_t k = 2; s && k <= n; ++k) s = RstScaleMEPx2<BG>::create(s, k, gain, angle_threshold, 8);
    return s ? rst_create_end(s, guard) : nullptr;
}

template struct RstScaleMEPx2<RstScaleNN>;
template struct RstScaleMEPx2<RstScaleLI>;
template struct RstScaleMEPx2PowN<RstScaleNN>;
template struct RstScaleMEPx2PowN<RstScaleLI>;

RstRead* RstScaleRIEMEP::create(RstRead* source, int32_t width, uint32_t height, const MepOptions* options) {
    static const char kText[] = "RstScaleRIEMEP::create()";
    if (!options) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    struct Doubler final : RstRieDoubler {
        const MepOptions* options;
        RstRead* double_n(RstRead* s, int32_t n) override {
            const RstMepGain gain = rst_mep_gain(options->gain);
            const int32_t bits = RstHeader(s).bits_per_sample;
            return options->linear_base ? RstScaleMEPx2PowN<RstScaleLI>::create(s, n, gain, options->angle_threshold, bits)
                                        : RstScaleMEPx2PowN<RstScaleNN>::create(s, n, gain, options->angle_threshold, bits);
        }
    } doubler;
    doubler.options = options;
    return rst_rie_scale(source, width, height, options->use_lcca, kText, doubler);
}
