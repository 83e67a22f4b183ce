// Dependency removal: labelling, per-label statistics through a divider, the decisions, and
// the chain that turns the surviving labels back into a mask.
#include "RstRemoveDependency.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "RstClip.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertBits32To1ThresholdRLE.h"
#include "RstCreateGuard.h"
#include "RstDecodeRLE.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstLabelHistogram.h"
#include "RstLabelRect.h"
#include "RstModifyLabel.h"
#include "RstStatus.h"

namespace {

struct Limits {
    uint32_t small_size = 0;
    uint32_t range = 20;
    uint32_t percent = 10;
    uint32_t large = 400;
};
constexpr uint32_t kMargin = 1;
constexpr uint64_t kAspect = 10;
constexpr uint64_t kFillPercent = 20;
constexpr uint64_t kLineFillPercent = 100;
constexpr double kSlantDegrees = 5.0;

void clear(RstLabelRect& r) { r = RstLabelRect{0, 0, 0, 0, 0}; }

// Marks (low, high) when a window of 2k counts around a position exceeds the threshold: low
// for positions in the first half, high for the second.
void mark_sides(const std::vector<uint32_t>& counts, uint64_t k, uint64_t threshold, bool& low, bool& high) {
    const uint64_t n = counts.size();
    if (n == 0) return;
    std::vector<uint64_t> prefix(n + 1, 0);
    for (uint64_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + counts[i];
    if (k >= n) {
        if (prefix[n] > threshold) low = high = true;
        return;
    }
    for (uint64_t j = 0; j < n && !(low && high); ++j) {
        const uint64_t from = j + 1 >= k ? j + 1 - k : 0;
        const uint64_t to = std::min(j + k, n - 1);
        if (to < from) continue;  // k = 0: the window is empty
        if (prefix[to + 1] - prefix[from] > threshold) (j < n / 2 ? low : high) = true;
    }
}

// The frame test on label l alone, clipped to its box.
bool frame_of(RstDivide* divider, const RstLabelRect& r, uint32_t label, uint32_t n, bool& failed) {
    RstRead* branch = divider->new_reader();
    RstRead* clip = branch ? RstClip::create(branch, r.x_min, r.y_min, r.x_max - r.x_min + 1, r.y_max - r.y_min + 1)
                           : nullptr;
    const std::vector<uint32_t> keep{label};
    RstRead* only = clip ? RstExtractLabelRLE::create(clip, &keep, n, false) : nullptr;
    RstRead* bits = only ? RstConvertBits32To1ThresholdRLE::create(only, 0, RstColorType::gray_reverse()) : nullptr;
    RstProjectionData projection;
    RstRead* measured = bits ? RstProjectionDistribution::create(bits, &projection) : nullptr;
    if (!measured) {
        failed = true;
        return false;
    }
    measured->release();
    return RstRemoveDependency::frame_test(projection);
}

}  // namespace

bool RstRemoveDependency::frame_test(const RstProjectionData& p) {
    const double slant = std::tan(kSlantDegrees * 3.14159265358979323846 / 180.0);
    const uint64_t w = p.width, h = p.height;
    bool left = false, right = false, top = false, bottom = false;
    mark_sides(p.columns, uint64_t(std::floor(slant * double(h) / 2)), h * kLineFillPercent / 100, left, right);
    mark_sides(p.rows, uint64_t(std::floor(slant * double(w) / 2)), w * kLineFillPercent / 100, top, bottom);
    return (left && right && (top || bottom)) || ((left || right) && top && bottom);
}

RstRead* RstRemoveDependency::create(RstRead* image, RstRead* mask, bool with_options,
                                     const RstSegmentationOptions* options, bool* any_left) {
    static const char kText[] = "RstRemoveDependency::create()";
    RstCreateGuard guard(image, mask);
    if (!image || !mask || (with_options && (!options || !any_left))) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader hi(image), hm(mask);
    if (hi.bits_per_sample != 8 || hi.samples_per_pixel != 1 || hi.component_kind != RST_COMPONENT_UINT ||
        hi.encode_type != RST_ENCODE_RAW || hi.colormap || hm.bits_per_sample != 1 || hm.samples_per_pixel != 1 ||
        hm.component_kind != RST_COMPONENT_UINT || hm.encode_type != RST_ENCODE_RAW || hm.colormap ||
        hi.width != hm.width || hi.height != hm.height) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    Limits limits;
    if (with_options) {
        limits.small_size = options->small_size;
        limits.range = options->contour_range & 0xFF;
        limits.percent = options->contour_percent;
        limits.large = options->resolution;
    }
    const uint32_t width = hi.width, height = hi.height;

    uint32_t n = 0;
    std::vector<RstLabelRect> records;
    RstRead* labels = RstGetLabelRectInfoRLE::create(mask, &n, &records);
    if (!labels) return nullptr;
    if (with_options && n > 0) {
        for (RstLabelRect& r : records)
            if (r.pixels && r.x_max - r.x_min + 1 <= limits.small_size && r.y_max - r.y_min + 1 <= limits.small_size)
                clear(r);
        labels = RstRemoveLabelRLE::create(labels, &records, true);
        if (!labels) return nullptr;
        n = uint32_t(records.size() - 1);
    }
    RstRoot* statistics = image;
    if (n > 0) {
        auto* divider = static_cast<RstDivide*>(RstDivide::create(labels, RstDivide::kNoBuffer, 8));
        if (!divider) return nullptr;
        RstRead* result_branch = divider->new_reader();
        if (!result_branch) return nullptr;
        std::vector<RstHistogramSet> gray;
        RstHistogramSet contour(n, 8);
        RstRead* gray_stage = RstLabelHistogramForAllLabelRLE::create(image, divider->new_reader(), &gray, n);
        RstRead* contour_stage =
            gray_stage ? RstLabelHistogramForAllLabelOuterContourRLE::create(gray_stage, divider->new_reader(), &contour, n)
                       : nullptr;
        if (!contour_stage || gray.empty()) return nullptr;
        statistics = contour_stage;
        uint32_t removed = 0;
        for (uint32_t l = 1; l <= n; ++l) {
            RstLabelRect& r = records[l];
            if (!r.pixels) continue;
            bool remove = false;
            const uint64_t contour_total = contour.total(l);
            if (with_options && contour_total == 0) {
                remove = true;
            } else {
                const long double mean = gray[0].mean(l);
                const uint32_t m = uint32_t(std::min<long double>(std::floor(mean + 0.5L), 255));
                const uint32_t low = m > limits.range ? m - limits.range : 0;
                const uint32_t high = 255 - m > limits.range ? m + limits.range : 255;
                uint64_t c = 0;
                const RstHistogramData& bins = contour.histogram(l);
                for (uint32_t v = low; v <= high; ++v) c += bins.get(v);
                remove = c > 0 && c * 100 / contour_total > limits.percent;
            }
            if (!remove && with_options) {
                r.x_min = r.x_min >= kMargin ? r.x_min - kMargin : 0;
                r.y_min = r.y_min >= kMargin ? r.y_min - kMargin : 0;
                r.x_max = std::min(uint64_t(r.x_max) + kMargin, uint64_t(width - 1));
                r.y_max = std::min(uint64_t(r.y_max) + kMargin, uint64_t(height - 1));
                const uint64_t w = uint64_t(r.x_max) - r.x_min + 1, h = uint64_t(r.y_max) - r.y_min + 1;
                // Products in 64 bits: a component of a full page at 600 dpi has more pixels
                // than 32 bits hold when multiplied by 100.
                if ((w >= limits.large || h >= limits.large) && h / w <= kAspect && w / h <= kAspect) {
                    if (uint64_t(r.pixels) * 100 / (w * h) > kFillPercent) {
                        remove = true;
                    } else {
                        bool failed = false;
                        remove = !frame_of(divider, r, l, n, failed);
                        if (failed) return nullptr;
                    }
                }
            }
            if (remove) {
                clear(r);
                ++removed;
            }
        }
        labels = result_branch;
        if (removed) {
            labels = RstRemoveLabelRLE::create(result_branch, &records, false);
            if (!labels) return nullptr;
            n -= removed;
        }
        divider->release();
    }
    RstRead* bits = RstConvertBits32To1ThresholdRLE::create(labels, 0, RstColorType::gray_reverse());
    RstRead* result = bits ? RstDecodeRLE::create(bits) : nullptr;
    if (!result) return nullptr;
    if (with_options) *any_left = n > 0;
    statistics->release();
    return rst_create_end(result, guard);
}
