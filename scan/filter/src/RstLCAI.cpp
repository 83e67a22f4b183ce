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
    RstRead* image = source;
    if (options->repair_mode != 0 && !(image = RstLCAI_Repair0::create(image, options->repair_mode))) return nullptr;
    // The repair needs 32 x 32: smaller images get white margins, cut away again after it.
    const uint32_t mw = h.width < kRepairSmallest ? ((kRepairSmallest - h.width) >> 1) + 1 : 0;
    const uint32_t mh = h.height < kRepairSmallest ? ((kRepairSmallest - h.height) >> 1) + 1 : 0;
    if (mw == 0 && mh == 0) {
        image = RstLCAI_Repair::create(image);
    } else {
        static const unsigned char kWhite = 255;
        image = append_margins(image, mh, mh, mw, mw, &kWhite);
        image = image ? RstLCAI_Repair::create(image) : nullptr;
        image = image ? RstClip::create(image, 2 * mw, 2 * mh, 2 * h.width, 2 * h.height) : nullptr;
    }
    float s = options->strength;
    for (int32_t i = 0; image && i < options->passes; ++i) {
        image = RstLCAI_LCCA::create(image, s);
        s = s - kPassStep;
        if (s < 0) s = 0;
    }
    return image ? rst_create_end(image, guard) : nullptr;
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
    RstRead* image = source;
    // Reversing the polarity only matters for the smoothing passes, which treat white and black
    // differently; no present caller asks for them.
    const bool invert = options->passes != 0 && h.color_type == RstColorType::gray();
    if (invert && !(image = RstPixelNot::create(image))) return nullptr;
    if (width < 0 && !(image = RstMirrorX::create(image))) return nullptr;
    image = RstConvertBits1To8::create(image, 0, 255);
    if (image) image = RstLCAI::create(image, mf <= 0 ? &kReduction : options);
    for (int32_t i = 1; image && mf > 0 && i < doublings; ++i) {
        image = RstReduceTone256To2Threshold::create(image, kRebinarise, 0, 255);
        image = image ? RstLCAI::create(image, &kLaterDoubling) : nullptr;
    }
    if (image) image = RstScaleLI::create(image, int32_t(columns), height);
    if (image) image = RstConvertBits8To1Threshold::create(image, kRebinarise);
    if (image && invert) image = RstPixelNot::create(image);
    return image ? rst_create_end(image, guard) : nullptr;
}
