// Background removal: the region labelling, the per-region histograms of both masks and of
// the region contours, the decisions, and the masks rebuilt without the background parts.
#include "RstRemoveBackground.h"

#include <cmath>
#include <new>
#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertBits32To1ThresholdRLE.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstDivideBranches.h"
#include "RstEncodeRLE.h"
#include "RstExpansionFilter.h"
#include "RstHeader.h"
#include "RstHistogramSet.h"
#include "RstLabelHistogram.h"
#include "RstLabelRect.h"
#include "RstModifyLabel.h"
#include "RstPixelBinaryOperation.h"
#include "RstPixelOperationRLE.h"
#include "RstStatus.h"

namespace {

constexpr char kText[] = "RstRemoveBackground::create()";

bool mask_fits(const RstHeader& m, const RstHeader& g) {
    return m.bits_per_sample == 1 && m.samples_per_pixel == 1 && m.component_kind == RST_COMPONENT_UINT &&
           !m.colormap && (m.encode_type == RST_ENCODE_RAW || m.encode_type == RST_ENCODE_RUN_LIST) &&
           m.width == g.width && m.height == g.height;
}

// The mask as one-bit run lists: raw lines through the run-list encoder, run lists as they are.
RstRead* as_runs(RstRead* mask) {
    if (!mask) return nullptr;
    if (RstHeader(mask).encode_type == RST_ENCODE_RUN_LIST) return mask;
    return RstEncodeRLE::create(mask);
}

RstRead* either(RstRead* a, RstRead* b) {
    if (!a || !b) return nullptr;
    std::vector<RstRead*> sources = {a, b};
    return RstPixelOr::create(&sources, 0, 0);
}

// A mask whose background parts are gone: the labels limited to it, without the labels
// cleared in `records`, set wherever a label remains. It keeps the colour type of the mask it
// comes from, as the mask left whole does, so that the two can be OR-ed whatever type the
// candidate masks came in.
RstRead* without_labels(RstRead* limited, std::vector<RstLabelRect>* records, const RstColorType* type) {
    RstRead* kept = RstRemoveLabelRLE::create(limited, records, false);
    return kept ? RstConvertBits32To1ThresholdRLE::create(kept, 0, type) : nullptr;
}

void clear(RstLabelRect& r) { r = RstLabelRect{0, 0, 0, 0, 0}; }

}  // namespace

bool RstRemoveBackground::bright_is_background(uint32_t contour_count, long double contour_mean,
                                               uint32_t bright_count, long double bright_mean, uint32_t dark_count,
                                               long double dark_mean) {
    if (contour_count == 0) return bright_count < dark_count;
    return std::fabs(std::trunc(contour_mean - bright_mean)) < std::fabs(std::trunc(contour_mean - dark_mean));
}

RstRead* RstRemoveBackground::create(RstRead* gray, RstRead* bright, RstRead* dark, uint32_t closing_size,
                                     int32_t mode) {
    RstCreateGuard guard(gray, bright, dark);
    if (!gray || !bright || !dark || closing_size == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader hg(gray), hb(bright), hd(dark);
    if (!hg.is_raw_gray8() || !mask_fits(hb, hg) || !mask_fits(hd, hg)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    // The labelling and the histograms read the masks through while the graph is built; the
    // masks are read more than once, so they are held whole.
    auto policy = [](const RstHeader& h) {
        return h.encode_type == RST_ENCODE_RUN_LIST ? RstDivide::kFullBuffer : RstDivide::kPageBuffer;
    };
    const std::vector<RstRead*> db = rst_divide_branches(bright, policy(hb), 8, 3);
    if (db.empty()) return nullptr;
    const std::vector<RstRead*> dd = rst_divide_branches(dark, policy(hd), 8, 3);
    if (dd.empty()) return nullptr;
    RstRead *b0 = db[0], *b_merge = db[1], *b_limit = db[2];
    RstRead *d0 = dd[0], *d_merge = dd[1], *d_limit = dd[2];

    RstRead* merged = either(as_runs(b_merge), as_runs(d_merge));
    RstRead* closed = merged ? RstShrinkFilter1::create(RstExpansionFilter1::create(merged, closing_size), closing_size)
                             : nullptr;
    if (!closed) return nullptr;
    uint32_t count = 0;
    std::vector<RstLabelRect> regions;
    RstRead* labels = RstGetLabelRectInfoRLE::create(closed, &count, &regions);
    if (!labels) return nullptr;

    if (count == 0) {
        labels->release();
        b_limit->release();
        d_limit->release();
        RstRead* chosen = nullptr;
        if (mode == kBright) {
            d0->release();
            chosen = as_runs(b0);
        } else if (mode == kDark) {
            b0->release();
            chosen = as_runs(d0);
        } else if (mode == kBoth) {
            chosen = either(as_runs(b0), as_runs(d0));
        } else {
            rst_report(RST_ERROR_ARGUMENT, kText);
            return nullptr;
        }
        if (!chosen) return nullptr;
        gray->release();
        return rst_create_end(chosen, guard);
    }

    const std::vector<RstRead*> du = rst_divide_branches(labels, RstDivide::kNoBuffer, 8, 3);
    if (du.empty()) return nullptr;
    RstRead *u0 = du[0], *u_bright = du[1], *u_dark = du[2];
    std::vector<RstRead*> bright_pair = {u_bright, as_runs(b_limit)};
    RstRead* lb = bright_pair[1] ? RstPixelAndSameSizeRLEN32_RLE1::create(&bright_pair) : nullptr;
    const std::vector<RstRead*> dlb = rst_divide_branches(lb, RstDivide::kNoBuffer, 8, 2);
    if (dlb.empty()) return nullptr;
    RstRead *o = dlb[0], *lb_count = dlb[1];
    std::vector<RstHistogramSet> hist_bright, hist_dark;
    RstRead* gray1 = RstLabelHistogramForAllLabelRLE::create(gray, lb_count, &hist_bright, count);
    if (!gray1) return nullptr;
    std::vector<RstRead*> dark_pair = {u_dark, as_runs(d_limit)};
    RstRead* ld = dark_pair[1] ? RstPixelAndSameSizeRLEN32_RLE1::create(&dark_pair) : nullptr;
    const std::vector<RstRead*> dld = rst_divide_branches(ld, RstDivide::kNoBuffer, 8, 2);
    if (dld.empty()) return nullptr;
    RstRead *z = dld[0], *ld_count = dld[1];
    RstRead* gray2 = RstLabelHistogramForAllLabelRLE::create(gray1, ld_count, &hist_dark, count);
    if (!gray2 || hist_bright.empty() || hist_dark.empty()) return nullptr;

    std::vector<RstLabelRect> bright_regions, dark_regions;
    try {
        bright_regions = regions;
        dark_regions = regions;
    } catch (const std::bad_alloc&) {
    }
    if (bright_regions.size() != regions.size() || dark_regions.size() != regions.size()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    const RstHistogramSet& in_bright = hist_bright[0];
    const RstHistogramSet& in_dark = hist_dark[0];
    uint32_t last = 0;
    for (uint32_t i = 1; i <= count; ++i) {
        if (in_bright.total(i) > 0 && in_dark.total(i) > 0)
            last = i;
        else
            clear(regions[i]);
    }
    uint32_t bright_removed = 0, dark_removed = 0;
    RstRead* statistics = gray2;
    if (last > 0) {
        RstRead* mixed = RstRemoveLabelRLE::create(u0, &regions, false);
        RstHistogramSet around(last, 8);
        RstRead* gray3 = mixed ? RstLabelHistogramForAllLabelOuterContourRLE::create(gray2, mixed, &around, last) : nullptr;
        if (!gray3) return nullptr;
        statistics = gray3;
        for (uint32_t i = 1; i <= last; ++i) {
            if (regions[i].pixels == 0) continue;
            if (bright_is_background(around.total(i), around.mean(i), in_bright.total(i), in_bright.mean(i),
                                     in_dark.total(i), in_dark.mean(i))) {
                clear(bright_regions[i]);
                ++bright_removed;
            } else {
                clear(dark_regions[i]);
                ++dark_removed;
            }
        }
    } else {
        u0->release();
    }
    // Lets the gray page go with the histogram stages over it.
    statistics->release();

    auto result_of = [](RstRead*& whole, RstRead*& limited, std::vector<RstLabelRect>* kept, uint32_t removed) {
        RstRead* r = nullptr;
        if (removed > 0) {
            const RstColorType* type = RstHeader(whole).color_type;
            whole->release();
            r = without_labels(limited, kept, type);
        } else {
            limited->release();
            r = as_runs(whole);
        }
        whole = limited = nullptr;
        return r;
    };
    RstRead* result = nullptr;
    if (mode == kBright) {
        d0->release();
        z->release();
        result = result_of(b0, o, &bright_regions, bright_removed);
    } else if (mode == kDark) {
        b0->release();
        o->release();
        result = result_of(d0, z, &dark_regions, dark_removed);
    } else if (mode == kBoth) {
        RstRead* from_bright = result_of(b0, o, &bright_regions, bright_removed);
        RstRead* from_dark = result_of(d0, z, &dark_regions, dark_removed);
        result = either(from_bright, from_dark);
    } else {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!result) return nullptr;
    return rst_create_end(result, guard);
}
