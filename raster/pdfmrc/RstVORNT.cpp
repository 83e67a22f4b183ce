// The VORNT segmentation graphs: the page's strips, the picture regions of a strip, the merge.
#include "RstVORNT.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertBits32To1Threshold.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstConvertLabToiLab.h"
#include "RstConvolutionFilter.h"
#include "RstCreateGuard.h"
#include "RstDecodeRLE.h"
#include "RstDivide.h"
#include "RstDivideBranches.h"
#include "RstExpansionFilter.h"
#include "RstGenerateConstantColorRaster.h"
#include "RstHeader.h"
#include "RstLabelHistogram.h"
#include "RstLabelRect.h"
#include "RstMRCParam.h"
#include "RstNimbra.h"
#include "RstPixelBinaryOperation.h"
#include "RstReduceTone256To2Threshold.h"
#include "RstReinterpret.h"
#include "RstRemoveThinLine.h"
#include "RstSelectChannel.h"
#include "RstSobelFilter.h"
#include "RstStatus.h"
#include "RstStripe.h"

namespace {

constexpr unsigned char kOn = 255;
constexpr uint32_t kWhitePageResolution = 400;
constexpr uint32_t kEdgeThreshold = 120;
constexpr uint32_t kBackThreshold = 128;
constexpr double kSolidLimits[3] = {80.0, 100.0, 100.0};
// The share of a text component's pixels that one ink holds.
constexpr double kInkShare = 0.6;
// Lines kept beyond one stripe of the inverted page: what a stripe's analysis reads again of it
// (its picture regions' smoothing and their text's colours), so that it is not converted again.
constexpr uint32_t kStripeMargin = 128;

bool plain(const RstHeader& h, int bits, int samples) {
    return h.bits_per_sample == bits && h.samples_per_pixel == samples && h.component_kind == RST_COMPONENT_UINT &&
           h.encode_type == RST_ENCODE_RAW && !h.colormap;
}

RstRead* pair_op(RstRead* (*op)(std::vector<RstRead*>*, uint32_t, uint32_t), RstRead* a, RstRead* b, uint32_t x = 0,
                 uint32_t y = 0) {
    if (!a || !b) return nullptr;
    std::vector<RstRead*> s = {a, b};
    return op(&s, x, y);
}

RstRead* widen(RstRead* mask) { return mask ? RstConvertBits1To8::create(mask, 0, kOn) : nullptr; }

// The label image as a 1-bit mask: 1 where the label is not 0.
RstRead* set_where_labelled(RstRead* labels) {
    return labels ? RstConvertBits32To1Threshold::create(labels, 0, RstColorType::gray_reverse()) : nullptr;
}

void empty(RstLabelRect& r) { r = RstLabelRect{0, 0, 0, 0, 0}; }

// Whether a text component's colour is one ink: in every channel, most of its pixels lie within
// the band around the channel's commonest level that the solid-colour limits allow (twice the
// standard deviation each limit stands for). A stroke's rim blends into whatever lies under it,
// so a variance over the whole component would call a black letter over a photograph varied;
// its core decides instead, while a line of the picture's own shades has no such core.
bool one_ink(const std::vector<RstHistogramData>& channels) {
    for (size_t c = 0; c < channels.size() && c < 3; ++c) {
        const RstHistogramData& h = channels[c];
        if (h.total() == 0) continue;
        const uint32_t half = uint32_t(2 * std::sqrt(kSolidLimits[c]));
        uint64_t window = 0, best = 0;
        const uint32_t n = h.bin_count();
        for (uint32_t v = 0; v < n + half; ++v) {
            window += v < n ? h.get(v) : 0;
            if (v >= 2 * half + 1) window -= h.get(v - 2 * half - 1);
            best = std::max(best, window);
        }
        if (double(best) < kInkShare * double(h.total())) return false;
    }
    return true;
}

// flags[j] = 1 for a component that is not one ink (entry 0 stays 0); false only when the
// flags cannot be sized.
bool judge_ink(const RstVORNTStrip::Histograms& histograms, std::vector<uint8_t>& flags) {
    try {
        flags.assign(histograms.size(), 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstVORNTStrip::judge_solid_clabel()");
        return false;
    }
    for (size_t j = 1; j < histograms.size(); ++j)
        if (histograms[j] && !one_ink(*histograms[j])) flags[j] = 1;
    return true;
}

// The components of `inside` (the text mask within picture regions) whose colour in `lab` is not
// one ink (one_ink): a text stroke laid over a photograph, or on a tint that touches one, is of
// one ink, while what the text detection picked out of the picture itself takes the picture's
// shades. The varied components as a 1-bit mask; none with `failed` false (both inputs
// released) when no component varies, none with `failed` true after a report.
RstRead* varied_components(RstRead* inside, RstRead* lab, bool& failed) {
    failed = true;
    RstCreateGuard guard(inside, lab);
    if (!inside || !lab) return nullptr;
    // The 1-bit mask is kept and labelled twice rather than its labels kept: a label image of
    // the strip at 32 bits a pixel would be the largest buffer of the whole split.
    std::vector<RstRead*> m = rst_divide_branches(inside, RstDivide::kPageBuffer, 8, 2);
    if (m.empty()) return nullptr;
    uint32_t count = 0;
    RstLabelRectList rects;
    RstRead* labels = RstGetLabelRectInfo::create(m[0], kOn, &count, &rects);
    if (!labels) return nullptr;
    std::vector<uint8_t> varied;
    if (count > 0) {
        RstVORNTStrip::Histograms histograms;
        RstRead* colours = RstLabelHistogramForAllLabel::create(lab, labels, &histograms, count);
        if (!colours) return nullptr;
        const bool judged = judge_ink(histograms, varied);
        colours->release();
        if (!judged) {
            rst_report(RST_ERROR_UNSUITABLE, "RstVORNTStrip::create()");
            return nullptr;
        }
    } else {
        labels->release();
        lab->release();
    }
    if (std::find(varied.begin(), varied.end(), 1) == varied.end()) {
        guard.disarm();
        m[1]->release();
        failed = false;
        return nullptr;
    }
    RstRead* again = RstGetLabelRectInfo::create(m[1], kOn, &count, &rects);
    if (!again) return nullptr;
    for (size_t j = 1; j < rects.size(); ++j)
        if (rects[j] && !(j < varied.size() && varied[j] == 1)) empty(*rects[j]);
    RstRead* mask = set_where_labelled(RstRemoveArea::create(again, &rects, false, nullptr));
    if (!mask) return nullptr;
    guard.disarm();
    failed = false;
    return mask;
}

}  // namespace

bool RstVORNTStrip::judge_solid_clabel(const Histograms& histograms, std::vector<uint8_t>& flags, const double limits[3]) {
    try {
        flags.assign(histograms.size(), 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstVORNTStrip::judge_solid_clabel()");
        return false;
    }
    for (size_t j = 1; j < histograms.size(); ++j) {
        if (!histograms[j]) continue;
        const std::vector<RstHistogramData>& channels = *histograms[j];
        uint8_t varied = 0;
        for (size_t c = 0; c < channels.size() && c < 3; ++c)
            if (!(double(channels[c].variance()) < limits[c])) {
                varied = 1;
                break;
            }
        flags[j] = varied;
    }
    return true;
}

RstRead* RstVORNTStrip::create(RstRead* lab, RstRead* lightness, RstRead* two_tone, RstRead* text_mask,
                               uint32_t r, bool expand) {
    static const char kText[] = "RstVORNTStrip::create()";
    RstCreateGuard guard(lab, lightness, two_tone, text_mask);
    if (!lab || !lightness || !two_tone || !text_mask) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader hl(lab), hg(lightness), ht(two_tone), hm(text_mask);
    const bool fits = plain(hl, 8, 3) && hl.color_type && hl.color_type->is_lab() && plain(hg, 8, 1) &&
                      plain(ht, 8, 1) && plain(hm, 1, 1);
    const bool sized = hg.width == hl.width && ht.width == hl.width && hm.width == hl.width &&
                       hg.height == hl.height && ht.height == hl.height && hm.height == hl.height;
    if (!fits || !sized) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* result = nullptr;
    uint32_t count_a = 0;
    RstLabelRectList rects_a;
    RstRead* labels_a = RstGetLabelRectInfo::create(two_tone, kOn, &count_a, &rects_a);
    if (!labels_a) return nullptr;
    if (count_a > 0) {
        const uint32_t area = r * 80 / 400;
        const uint32_t limits[3] = {area, area, area};
        labels_a = RstRemoveArea::create(labels_a, &rects_a, limits, false, nullptr);
        labels_a = labels_a ? RstRemoveThinLine::create(labels_a, &rects_a, r * 50 / 400, true) : nullptr;
        if (!labels_a) return nullptr;
    }
    if (rects_a.size() <= 1) {
        // No region on the two-tone page: the text mask stands.
        labels_a->release();
        lab->release();
        lightness->release();
        result = text_mask;
    } else {
        // The cleaned regions are kept as their 1-bit mask and labelled again for the picture
        // mask: the surviving components labelled alone take the numbers the renumbering gave
        // them, and the strip's label image at 32 bits a pixel would be the split's largest buffer.
        std::vector<RstRead*> a = rst_divide_branches(set_where_labelled(labels_a), RstDivide::kPageBuffer, 8, 2);
        if (a.empty()) return nullptr;
        RstRead* regions = a[1];
        std::vector<RstRead*> l = rst_divide_branches(lightness, RstDivide::kNBuffer, 3, 2);
        if (!regions || l.empty()) return nullptr;
        RstRead* across = RstConvertBits8To1Threshold::create(RstSobelFilter3x3::create(l[0], 1), kEdgeThreshold);
        RstRead* down = across ? RstConvertBits8To1Threshold::create(RstSobelFilter3x3::create(l[1], 0), kEdgeThreshold)
                               : nullptr;
        RstRead* edges = pair_op(&RstPixelOr::create, across, down);
        if (!edges) return nullptr;
        RstHeader eh(edges);
        eh.color_type = RstColorType::gray_reverse();
        edges = RstReinterpret::create(edges, eh);
        std::vector<RstRead*> t = rst_divide_branches(text_mask, RstDivide::kPageBuffer, 8, 3);
        if (!edges || t.empty()) return nullptr;
        RstRead* covered = pair_op(&RstPixelOr::create, t[1], edges);
        RstRead* grown = covered ? RstExpansionFilter1::create(covered, 2) : nullptr;
        // The interior: region pixels away from text and edges. The 1-bit subtraction is the
        // AND with the inverted second mask, pixel by pixel.
        RstRead* interior = widen(pair_op(&RstPixelSub::create, regions, grown));
        uint32_t count_b = 0;
        RstLabelRectList rects_b;
        RstRead* labels_b = interior ? RstGetLabelRectInfo::create(interior, kOn, &count_b, &rects_b) : nullptr;
        if (!labels_b) return nullptr;
        if (count_b > 0) {
            const uint32_t area = r * 30 / 400;
            const uint32_t limits[3] = {area, area, area};
            labels_b = RstRemoveArea::create(labels_b, &rects_b, limits, true, nullptr);
            if (!labels_b) return nullptr;
        }
        const uint32_t regions_b = uint32_t(rects_b.size()) - 1;
        if (rects_b.size() <= 1) {
            labels_b->release();
            a[0]->release();
            t[2]->release();
            lab->release();
            result = t[0];
        } else {
            std::vector<RstRead*> labs = rst_divide_branches(lab, RstDivide::kNoBuffer, 8, 2);
            if (labs.empty()) return nullptr;
            const RstFilterWindow smoothing = {3, 3, 1, 1};
            RstRead* smooth = RstAverageFilter::create(labs[0], smoothing, nullptr);
            RstVORNTStrip::Histograms histograms;
            RstRead* stats = smooth ? RstLabelHistogramForAllLabel::create(smooth, labels_b, &histograms, regions_b)
                                    : nullptr;
            if (!stats) return nullptr;
            std::vector<uint8_t> varied;
            if (!judge_solid_clabel(histograms, varied, kSolidLimits)) {
                rst_report(RST_ERROR_UNSUITABLE, kText);
                return nullptr;
            }
            stats->release();
            // A region of the two-tone page is a picture when it holds a varied interior region.
            for (size_t i = 1; i < rects_a.size(); ++i) {
                RstLabelRect* ra = rects_a[i].get();
                if (!ra || ra->pixels == 0) continue;
                bool picture = false;
                for (size_t j = 1; j < rects_b.size() && !picture; ++j) {
                    const RstLabelRect* rb = rects_b[j].get();
                    if (!rb || j >= varied.size()) continue;
                    const bool inside = rb->x_min >= ra->x_min && rb->y_min >= ra->y_min && rb->x_max <= ra->x_max &&
                                        rb->y_max <= ra->y_max;
                    picture = inside && varied[j] == 1;
                }
                if (!picture) empty(*ra);
            }
            uint32_t count_again = 0;
            RstLabelRectList rects_again;
            RstRead* labels_again = RstGetLabelRectInfo::create(a[0], kOn, &count_again, &rects_again);
            if (!labels_again) return nullptr;
            assert(count_again + 1 == rects_a.size() && "the regions labelled again are the renumbered ones");
            RstRead* pictures = set_where_labelled(RstRemoveArea::create(labels_again, &rects_a, false, nullptr));
            bool failed = false;
            RstRead* picture_text = varied_components(pair_op(&RstPixelAnd::create, t[2], pictures), labs[1], failed);
            if (failed) return nullptr;
            result = picture_text ? pair_op(&RstPixelSub::create, t[0], picture_text) : t[0];
            if (!result) return nullptr;
        }
    }
    if (expand) {
        const unsigned char outside = 0;
        RstRead* wide = widen(result);
        RstRead* grown = wide ? RstExpansionFilter::create(wide, RstFilterWindow{2, 2, 0, 0}, &outside, kOn, kOn)
                              : nullptr;
        result = grown ? RstConvertBits8To1Threshold::create(grown, kBackThreshold) : nullptr;
        if (!result) return nullptr;
    }
    guard.disarm();
    return result;
}

RstRead* RstMergeStrip::create(const std::vector<RstRead*>& strips, const RstHeader* header, uint32_t step,
                               uint32_t overlap, const uint8_t* fill) {
    static const char kText[] = "RstMergeStrip::create()";
    RstCreateGuard guard(strips);
    if (strips.empty() || !header || !fill) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstRead* page = RstGenerateConstantColorRaster(*header, fill);
    for (size_t i = 0; i < strips.size() && page; ++i)
        page = pair_op(overlap == 0 ? &RstPaste::create : &RstPixelOr::create, page, strips[i], 0,
                       uint32_t(i * step));
    if (!page) return nullptr;
    guard.disarm();
    return page;
}

RstRead* RstVORNT::create(RstRead* image, const RstMRCParam* param, uint32_t mode) {
    static const char kText[] = "RstVORNT::create()";
    RstCreateGuard guard(image);
    if (!image || !param) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(image);
    if (!plain(h, 8, 3) || !h.color_type || !h.color_type->is_lab()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const uint32_t height = h.height;
    const uint32_t asked = uint32_t(param->stripe_height);
    const uint32_t e = asked == 0 || asked > height ? height : asked;
    uint32_t step = e, o = 0, r = kWhitePageResolution;
    bool expand = true;
    const auto* colour = dynamic_cast<const RstMRCParamColorBG*>(param);
    RstRead* nimbra_source = nullptr;
    RstRead* page = image;
    if (colour) {
        std::vector<RstRead*> d = rst_divide_branches(image, RstDivide::kNoBuffer, 8, 2);
        if (d.empty()) {
            rst_report(RST_ERROR_MEMORY, kText);
            return nullptr;
        }
        page = d[0];
        nimbra_source = d[1];
    }
    // The inverted L*a*b* page is converted once for the lightness page and once more as the
    // stripes read it in order, which this stripe and its margin serve; the lightness, which the
    // text detection and the two-tone page each read whole before the stripes, is kept whole.
    std::vector<RstRead*> lab =
        rst_divide_branches(RstConvertLabToiLab::create(page), RstDivide::kNBuffer, e + kStripeMargin, 2);
    if (lab.empty()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    std::vector<RstRead*> light =
        rst_divide_branches(RstSelectChannel::create(lab[0], 0, RstColorType::lstar()), RstDivide::kPageBuffer, 8, 3);
    if (light.empty()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    std::vector<RstRead*> text;
    if (colour) {
        light[0]->release();  // the local means work from the page's own gray
        expand = false;
        r = colour->resolution;
        RstNimbraParam np(r, e, colour->overlap, 30, 30, 10, 2, 1);
        np.bright_threshold = 20;
        if (np.overlap >= np.strip_height) {
            rst_report(RST_ERROR_ARGUMENT, kText);
            return nullptr;
        }
        o = np.overlap;
        step = e - o;
        uint32_t n = height / step;
        if (height % step <= o) --n;
        text = RstNimbraCore::create(nimbra_source, np, n);
        for (RstRead*& s : text) {
            s = RstDecodeRLE::create(s);
            if (!s) return nullptr;
        }
    } else {
        text = RstNimbraForVORNT::create(light[0], e, mode);
    }
    if (text.empty()) return nullptr;
    RstRead* two_tone = RstReduceTone256To2ThresholdByHist::create(light[1]);
    if (!two_tone) return nullptr;
    std::vector<RstRead*> tones, lights, labs;
    RstStripe::create(tones, two_tone, e, o, RstDivide::kNBuffer, o);
    RstStripe::create(lights, light[2], e, o, RstDivide::kNBuffer, o);
    RstStripe::create(labs, lab[1], e, o, RstDivide::kNBuffer, o);
    // Every stripe the page is cut into is segmented, the last short one included, and each
    // takes the text strip of its own index: a shorter list of text strips is refused.
    if (labs.empty() || tones.size() != labs.size() || lights.size() != labs.size() || text.size() < labs.size()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    for (size_t i = labs.size(); i < text.size(); ++i) text[i]->release();
    RstRead* result = nullptr;
    if (labs.size() == 1) {
        result = RstVORNTStrip::create(labs[0], lights[0], tones[0], text[0], r, expand);
    } else {
        std::vector<RstRead*> masks;
        for (size_t i = 0; i < labs.size(); ++i) {
            RstRead* m = RstVORNTStrip::create(labs[i], lights[i], tones[i], text[i], r, expand);
            if (!m) return nullptr;
            masks.push_back(m);
        }
        RstHeader merged = h;
        merged.bits_per_sample = 1;
        merged.samples_per_pixel = 1;
        merged.color_type = RstColorType::gray_reverse();
        const uint8_t fill = 0;
        result = RstMergeStrip::create(masks, &merged, step, o, &fill);
    }
    if (!result) return nullptr;
    guard.disarm();
    return result;
}
