// The Nimbra graphs: local means, bright and dark candidate masks, strips, and the cleaning and
// choice on each strip.
#include "RstNimbra.h"

#include <new>

#include "RstAverageFilterForNimbra.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstConvolutionFilter.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstDivideBranches.h"
#include "RstEncodeRLE.h"
#include "RstExtractLine.h"
#include "RstHeader.h"
#include "RstPixelBinaryOperation.h"
#include "RstPixelNot.h"
#include "RstReduceTone256To2Threshold.h"
#include "RstRemoveBackground.h"
#include "RstRemoveDependency.h"
#include "RstSegmentationOptions.h"
#include "RstStatus.h"
#include "RstStripe.h"
#include "RstTransformColorTo.h"

namespace {

constexpr uint32_t kOverlapAsked = 75;
constexpr uint32_t kVORNTWindow = 121;
constexpr uint32_t kLineLag = 150;
constexpr uint8_t kDarkTextByte = 1;

RstRead* sub(RstRead* a, RstRead* b) {
    if (!a || !b) return nullptr;
    std::vector<RstRead*> s = {a, b};
    return RstPixelSub::create(&s, 0, 0);
}

RstRead* combine(RstRead* (*op)(std::vector<RstRead*>*, uint32_t, uint32_t), RstRead* a, RstRead* b) {
    if (!a || !b) return nullptr;
    std::vector<RstRead*> s = {a, b};
    return op(&s, 0, 0);
}

bool plain_8bit(const RstHeader& h) {
    return h.bits_per_sample == 8 && h.component_kind == RST_COMPONENT_UINT && h.encode_type == RST_ENCODE_RAW;
}

}  // namespace

RstNimbraParam::RstNimbraParam(uint32_t resolution, uint32_t strip_height, uint32_t overlap, uint32_t dark_threshold,
                               uint32_t flat_band, uint32_t flat_percent, uint32_t mode, uint32_t closing_size)
    : strip_height(strip_height), overlap(overlap), resolution(resolution), dark_threshold(dark_threshold),
      flat_band(flat_band), flat_percent(flat_percent), mode(mode), closing_size(closing_size),
      window(resolution * 15 / 40 + 1), min_label_size((resolution * 3 + 200) / 400) {
    if (overlap == kOverlapAsked && resolution != kSmoothingResolution) this->overlap = window >> 1;
}

std::vector<RstRead*> RstNimbraCore::create(RstRead* source, const RstNimbraParam& p, uint32_t extra_strips) {
    static const char kText[] = "RstNimbraCore::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return {};
    }
    if (!plain_8bit(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return {};
    }
    RstRead* gray = RstTransformColorTo::create(source, RstColorType::gray());
    if (!gray) return {};
    if (p.resolution >= RstNimbraParam::kSmoothingResolution) {
        const RstFilterWindow smoothing = {3, 2, 1, 0};
        gray = RstAverageFilter::create(gray, smoothing, nullptr);
        if (!gray) return {};
    }
    const bool strips = extra_strips > 0;
    // With strips the consumers lag each other by at most a window and a strip.
    std::vector<RstRead*> d1 = strips ? rst_divide_branches(gray, RstDivide::kNBuffer, p.window + p.strip_height - 1, 5)
                                      : rst_divide_branches(gray, RstDivide::kPageBuffer, 8, 5);
    if (d1.empty()) return {};
    RstRead* hold = d1[0];  // keeps the divider while the graph is built
    const RstFilterWindow window = {p.window, p.window, p.window >> 1, p.window >> 1};
    RstRead* mean = RstAverageFilterForNimbra::create(d1[1], window);
    std::vector<RstRead*> d2 = !mean ? std::vector<RstRead*>{}
                               : strips ? rst_divide_branches(mean, RstDivide::kNBuffer, p.strip_height, 2)
                                        : rst_divide_branches(mean, RstDivide::kPageBuffer, 8, 2);
    if (d2.empty()) return {};
    RstRead* bright = RstConvertBits8To1Threshold::create(sub(d1[2], d2[0]), p.bright_threshold & 0xFF);
    RstRead* dark = RstConvertBits8To1Threshold::create(sub(d2[1], d1[3]), p.dark_threshold & 0xFF);
    if (!bright || !dark) return {};
    std::vector<RstRead*> out;
    if (strips) {
        std::vector<RstRead*> g, b, d;
        RstStripe::create(g, d1[4], p.strip_height, p.overlap, RstDivide::kNBuffer, p.overlap);
        RstStripe::create(b, bright, p.strip_height, p.overlap, RstDivide::kNBuffer, p.overlap);
        RstStripe::create(d, dark, p.strip_height, p.overlap, RstDivide::kNBuffer, p.overlap);
        const size_t wanted = size_t(extra_strips) + 1;
        if (g.size() != wanted || b.size() != wanted || d.size() != wanted) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return {};
        }
        for (size_t i = 0; i < wanted; ++i) {
            RstRead* strip = RstNimbraStrip::create(g[i], b[i], d[i], p);
            if (!strip) {
                for (RstRead* s : out) s->release();
                return {};
            }
            out.push_back(strip);
        }
    } else {
        RstRead* strip = RstNimbraStrip::create(d1[4], bright, dark, p);
        if (!strip) return {};
        out.push_back(strip);
    }
    hold->release();
    guard.disarm();
    return out;
}

RstRead* RstNimbraStrip::create(RstRead* gray, RstRead* bright, RstRead* dark, const RstNimbraParam& p) {
    static const char kText[] = "RstNimbraStrip::create()";
    RstCreateGuard guard(gray, bright, dark);
    if (!gray || !bright || !dark) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader hg(gray), hb(bright), hd(dark);
    auto mask_fits = [&hg](const RstHeader& m) {
        return m.bits_per_sample == 1 && m.samples_per_pixel == 1 && m.encode_type == RST_ENCODE_RAW && !m.colormap &&
               m.width == hg.width && m.height == hg.height;
    };
    if (!hg.is_raw_gray8() || !mask_fits(hb) || !mask_fits(hd)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    std::vector<RstRead*> d = rst_divide_branches(gray, RstDivide::kNoBuffer, 8, 4);
    if (d.empty()) return nullptr;
    RstSegmentationOptions options(p.resolution);
    options.contour_range = p.flat_band;
    options.contour_percent = p.flat_percent;
    options.small_size = p.min_label_size;
    bool bright_left = false, dark_left = false;
    RstRead* bright_kept = RstRemoveDependency::create(d[1], bright, true, &options, &bright_left);
    if (!bright_kept) return nullptr;
    RstRead* dark_kept = RstRemoveDependency::create(d[2], dark, true, &options, &dark_left);
    if (!dark_kept) return nullptr;
    RstRead* result = nullptr;
    if (bright_left && dark_left) {
        result = RstRemoveBackground::create(d[3], bright_kept, dark_kept, p.closing_size, int32_t(p.mode));
        d[0]->release();
    } else {
        d[0]->release();
        d[3]->release();
        if (p.mode == RstRemoveBackground::kBright || (p.mode == RstRemoveBackground::kBoth && bright_left)) {
            dark_kept->release();
            result = RstEncodeRLE::create(bright_kept);
        } else if (p.mode == RstRemoveBackground::kDark || p.mode == RstRemoveBackground::kBoth) {
            bright_kept->release();
            result = RstEncodeRLE::create(dark_kept);
        } else {
            rst_report(RST_ERROR_ARGUMENT, kText);
            return nullptr;
        }
    }
    if (!result) return nullptr;
    return rst_create_end(result, guard);
}

std::vector<RstRead*> RstNimbraForVORNT::create(RstRead* source, uint32_t strip_height, uint32_t mode) {
    static const char kText[] = "RstNimbraForVORNT::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_MEMORY, kText);
        return {};
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return {};
    }
    const uint32_t height = h.height;
    const uint32_t s = strip_height == 0 || strip_height > height ? height : strip_height;
    std::vector<RstRead*> d1 = rst_divide_branches(source, RstDivide::kNBuffer, kVORNTWindow, 5);
    if (d1.empty()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return {};
    }
    RstRead* hold = d1[0];
    const uint8_t byte = uint8_t(mode & 0xFF);
    const unsigned char outside = 0;
    const RstFilterWindow window = {kVORNTWindow, kVORNTWindow, kVORNTWindow / 2, kVORNTWindow / 2};
    RstRead* mean = RstAverageFilter::create(d1[1], window, &outside);
    if (!mean) return {};
    RstRead* difference = byte != 0 ? sub(mean, d1[2]) : sub(d1[2], mean);
    RstRead* standing_out = difference ? RstReduceTone256To2Threshold::create(difference, byte == kDarkTextByte ? 60 : 40, 0, 255)
                                       : nullptr;
    if (!standing_out) return {};
    RstRead* line_source = byte == kDarkTextByte ? RstPixelNot::create(d1[3]) : d1[3];
    if (!line_source) return {};
    const struct {
        uint32_t scale, kind;
    } extractions[] = {{2, 1}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
    std::vector<RstRead*> d2 = rst_divide_branches(line_source, RstDivide::kNBuffer, kLineLag, std::size(extractions));
    if (d2.empty()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return {};
    }
    RstRead* lines = nullptr;
    for (size_t i = 0; i < std::size(extractions); ++i) {
        RstRead* found = RstExtractLine::create(d2[i], extractions[i].scale, extractions[i].kind, byte != 0);
        lines = i == 0 ? found : combine(&RstPixelOr::create, lines, found);
        if (!lines) return {};
    }
    RstRead* mask = RstConvertBits8To1Threshold::create(combine(&RstPixelAnd::create, standing_out, lines), 128);
    if (!mask) return {};
    // The strip count, a ceiling in 12-bit fixed point.
    const uint32_t count = (height * 4096 / s + 4095) >> 12;
    const std::vector<uint32_t> heights(count, s);
    std::vector<RstRead*> gray_strips, mask_strips;
    RstStripe::create(gray_strips, d1[4], heights, RstDivide::kNoBuffer, 8);
    RstStripe::create(mask_strips, mask, heights, RstDivide::kNoBuffer, 8);
    if (gray_strips.size() != count || mask_strips.size() != count) {
        rst_report(RST_ERROR_MEMORY, kText);
        return {};
    }
    std::vector<RstRead*> out;
    for (uint32_t i = 0; i < count; ++i) {
        RstRead* strip = RstRemoveDependency::create(gray_strips[i], mask_strips[i], false, nullptr, nullptr);
        if (!strip) {
            for (RstRead* done : out) done->release();
            return {};
        }
        out.push_back(strip);
    }
    hold->release();
    guard.disarm();
    return out;
}
