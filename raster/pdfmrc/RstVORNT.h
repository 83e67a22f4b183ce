// The VORNT segmentation: the 1-bit mask of a mixed-raster page, 1 where a pixel belongs to the
// foreground. Text and line art come from the text detection, strip by strip; in each strip
// RstVORNTStrip takes out of the text mask what the picture regions (regions of the two-tone
// page whose inside is not of one colour) gave it: its components there whose core is not of one
// ink either, while one-ink text laid over a picture, or on a tint that touches one, stays
// although its rim blends into what lies under it. RstMergeStrip puts the strips
// together again. All are graph builders without per-line code of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstHistogram.h"
#include "RstRead.h"

class RstHeader;
class RstMRCParam;

struct RstVORNT {
    // image: 8-bit three-sample L*a*b* raw lines, fifth value 0, no colour map. mode goes to the
    // text detection. The page's mask, 1 bit, reversed gray. -2 without image or for a colour
    // background whose overlap is not below the strip height, -3 for another image or too few
    // text strips, -1 for a divider, all "RstVORNT::create()".
    static RstRead* create(RstRead* image, const RstMRCParam* param, uint32_t mode);
};

struct RstVORNTStrip {
    // lab: the strip in L*a*b*; lightness, two_tone: 8-bit one-sample; text_mask: 1-bit; all raw,
    // fifth value 0, no colour map, one size. The strip's mask. -2 for a missing input, -3
    // otherwise or when the solid-colour judgement fails, "RstVORNTStrip::create()".
    static RstRead* create(RstRead* lab, RstRead* lightness, RstRead* two_tone, RstRead* text_mask,
                           uint32_t resolution, bool expand);

    using Histograms = std::vector<std::unique_ptr<std::vector<RstHistogramData>>>;
    // flags[j] = 0 when every channel variance of region j is below its limit, else 1 (entry 0
    // stays 0). False only after -1 "RstVORNTStrip::judge_solid_clabel()" for the flags.
    static bool judge_solid_clabel(const Histograms& histograms, std::vector<uint8_t>& flags, const double limits[3]);
};

struct RstMergeStrip {
    // strips: 1-bit stages, strip i placed at row i × step over a page of `header` filled with
    // *fill; overlapping strips are OR-ed, strips that only touch replace the page. -2 for no or
    // an empty list or no fill, "RstMergeStrip::create()".
    static RstRead* create(const std::vector<RstRead*>& strips, const RstHeader* header, uint32_t step,
                           uint32_t overlap, const uint8_t* fill);
};
