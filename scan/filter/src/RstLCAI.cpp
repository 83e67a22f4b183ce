// The bilevel enlargement's builders: one doubling, and the front-end's count of doublings.
#include "RstLCAI.h"

#include <cmath>

#include "RstAppendMargin.h"
#include "RstApplyColormap.h"
#include "RstClip.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstLCAI_LCCA.h"
#include "RstLCAI_Repair.h"
#include "RstLCAI_Repair0.h"
#include "RstMirrorX.h"
#include "RstPixelNot.h"
#include "RstReduceTone256To2Threshold.h"
#include "RstScaleFrame.h"
#include "RstScaleLI.h"
#include "RstStatus.h"

namespace {

constexpr uint32_t kRepairSmallest = 32;  // the repair's window height
constexpr unsigned char kRebinarise = 127;
constexpr float kPassStep = 0.1f;

// The doublings of the front-end itself: a reduction, and the second and later doublings.
constexpr LcaiOptions kReduction = {0, 0, 0.5f};
constexpr LcaiOptions kLaterDoubling = {0, 1, 0.5f};

// The stages a create has built so far over its source. Releasing the source after a failure
// does not free a margin join, which holds its constant rasters besides the source, so a create
// that fails (by a thrown status or a none) releases what it built from the top down.
class Built {
public:
    explicit Built(RstRead* source) : source_(source), top_(source) {}
    ~Built() {
        if (top_ != source_) top_->release();
    }
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;

    RstRead* top() const { return top_; }
    // Puts make(top) on top; false (the chain kept for the release) when it gives none.
    template <class Make>
    bool add(Make make) {
        RstRead* next = make(top_);
        if (!next) return false;
        top_ = next;
        return true;
    }
    // The chain's end through the create protocol; from then on it is the caller's.
    RstRead* finish(RstCreateGuard& guard) {
        RstRead* last = rst_create_end(top_, guard);
        if (last) top_ = source_;
        return last;
    }

private:
    RstRead* source_;
    RstRead* top_;
};

}  // namespace

RstRead* RstLCAI::append_margins(RstRead* source, uint32_t top, uint32_t bottom, uint32_t left, uint32_t right,
                                 const unsigned char* fill) {
    RstRead* wide = RstAppendMarginWidth::create(source, left, right, fill);
    return wide ? RstAppendMarginHeight::create(wide, top, bottom, fill) : nullptr;
}

RstRead* RstLCAI::create(RstRead* source, const LcaiOptions* options) {
    static const char kText[] = "RstLCAI::create()";
    RstCreateGuard guard(source);
    if (!source || !options) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    Built chain(source);
    if (options->repair_mode != 0 && !chain.add([&](RstRead* s) { return RstLCAI_Repair0::create(s, options->repair_mode); }))
        return nullptr;
    // The repair needs 32 x 32: smaller images get white margins, cut away again after it.
    const uint32_t mw = h.width < kRepairSmallest ? ((kRepairSmallest - h.width) >> 1) + 1 : 0;
    const uint32_t mh = h.height < kRepairSmallest ? ((kRepairSmallest - h.height) >> 1) + 1 : 0;
    static const unsigned char kWhite = 255;
    const bool margins = mw != 0 || mh != 0;
    if (margins && !chain.add([&](RstRead* s) { return append_margins(s, mh, mh, mw, mw, &kWhite); })) return nullptr;
    if (!chain.add([](RstRead* s) { return RstLCAI_Repair::create(s); })) return nullptr;
    if (margins && !chain.add([&](RstRead* s) { return RstClip::create(s, 2 * mw, 2 * mh, 2 * h.width, 2 * h.height); }))
        return nullptr;
    float strength = options->strength;
    for (int32_t i = 0; i < options->passes; ++i) {
        if (!chain.add([&](RstRead* s) { return RstLCAI_LCCA::create(s, strength); })) return nullptr;
        strength = strength - kPassStep;
        if (strength < 0) strength = 0;
    }
    return chain.finish(guard);
}

RstRead* RstScaleRIELCAI::create(RstRead* source, int32_t width, uint32_t height, const LcaiOptions* options) {
    static const char kText[] = "RstScaleRIELCAI::create()";
    RstCreateGuard guard(source);
    if (!source || !options) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.component_kind != RST_COMPONENT_UINT ||
        h.encode_type != RST_ENCODE_RAW || !h.color_type) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (width >= 0 && uint32_t(width) == h.width && height == h.height) {
        guard.disarm();
        return source;
    }
    const uint64_t columns = rst_scale_magnitude(width);
    const double lh = std::log(double(height) / double(h.height)) / std::log(2.0);
    const double lw = std::log(double(columns) / double(h.width)) / std::log(2.0);
    const float mf = float(lw < lh ? lh : lw);
    const int32_t n = std::isfinite(mf) ? int32_t(mf) : 0;
    const int32_t doublings = mf <= 0 ? 1 : n == 0 ? 1 : n;
    // Every doubling must still describe its image in 31 bits, and so must the target.
    if (columns > uint64_t(INT32_MAX) || doublings > 30 || (uint64_t(h.width) << doublings) > uint64_t(INT32_MAX) ||
        (uint64_t(h.height) << doublings) > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    Built chain(source);
    // With smoothing passes the chain wants ink at 255, as reversed-gray bits give it: a gray
    // source (set bits white) is turned over first and back at the end. No present caller smooths.
    const bool invert = options->passes != 0 && h.color_type == RstColorType::gray();
    auto inverted = [](RstRead* s) -> RstRead* { return RstPixelNot::create(s); };
    if (invert && !chain.add(inverted)) return nullptr;
    if (width < 0 && !chain.add([](RstRead* s) { return RstMirrorX::create(s); })) return nullptr;
    if (!chain.add([](RstRead* s) { return RstConvertBits1To8::create(s, 0, 255); })) return nullptr;
    if (!chain.add([&](RstRead* s) { return RstLCAI::create(s, mf <= 0 ? &kReduction : options); })) return nullptr;
    for (int32_t i = 1; mf > 0 && i < doublings; ++i) {
        if (!chain.add([](RstRead* s) { return RstReduceTone256To2Threshold::create(s, kRebinarise, 0, 255); })) return nullptr;
        if (!chain.add([](RstRead* s) { return RstLCAI::create(s, &kLaterDoubling); })) return nullptr;
    }
    if (!chain.add([&](RstRead* s) { return RstScaleLI::create(s, int32_t(columns), height); })) return nullptr;
    if (!chain.add([](RstRead* s) { return RstConvertBits8To1Threshold::create(s, kRebinarise); })) return nullptr;
    if (invert && !chain.add(inverted)) return nullptr;
    return chain.finish(guard);
}
