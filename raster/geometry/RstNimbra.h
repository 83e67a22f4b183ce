// The Nimbra text detection: the pixels of a scanned page that belong to text and line art,
// for the mixed-raster mask. RstNimbraCore compares every pixel with a large local mean, keeps
// a mask of pixels brighter than their surroundings and one of darker pixels, and hands each
// strip of the three to RstNimbraStrip, which cleans both masks and chooses between them.
// RstNimbraForVORNT keeps the pixels that stand out from a 121 × 121 mean and lie on thin lines
// found at seven scales. Both build a graph and return its strips; nothing runs until the
// strips are read.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

struct RstNimbraParam {
    // window and min_label_size follow the resolution; an overlap of 75 becomes half the window
    // except at 400 dpi. bright_threshold is set afterwards.
    RstNimbraParam(uint32_t resolution, uint32_t strip_height, uint32_t overlap, uint32_t dark_threshold,
                   uint32_t flat_band, uint32_t flat_percent, uint32_t mode, uint32_t closing_size);

    static constexpr uint32_t kSmoothingResolution = 400;

    uint32_t strip_height;
    uint32_t overlap;
    uint32_t resolution;
    uint32_t dark_threshold;  // only the low byte counts
    uint32_t flat_band;
    uint32_t flat_percent;
    uint32_t mode;  // 0 dark, 1 bright, 2 whichever holds regions
    uint32_t closing_size;
    uint32_t window;          // side of the local-mean window
    uint32_t min_label_size;  // regions no larger on both sides are specks
    uint32_t bright_threshold = 20;  // only the low byte counts
};

struct RstNimbraCore {
    // source: 8-bit raw lines, fifth value 0, any samples (they become gray). extra_strips: the
    // strips wanted minus one. The 1-bit run-list strips; empty when the gray page or a divider
    // cannot be had. -2 without source, -3 otherwise or when a stripe list comes out short,
    // "RstNimbraCore::create()".
    static std::vector<RstRead*> create(RstRead* source, const RstNimbraParam& param, uint32_t extra_strips);
};

struct RstNimbraStrip {
    // gray: 8-bit one-sample raw gray; bright, dark: 1-bit one-sample raw masks; one size. The
    // strip's text mask as 1-bit run lists. -2 for a missing input or, when only one mask keeps
    // regions, a mode other than 0, 1, 2; -3 otherwise; "RstNimbraStrip::create()".
    static RstRead* create(RstRead* gray, RstRead* bright, RstRead* dark, const RstNimbraParam& param);
};

struct RstNimbraForVORNT {
    // source: 8-bit one-sample raw lines without colour map. strip_height 0 or above the page:
    // one strip. mode: its low byte 1 for dark text on a light page, 0 for light text on a dark
    // page. The 1-bit strips. -1 without source or when the strips cannot be cut, -3 for another
    // source, "RstNimbraForVORNT::create()".
    static std::vector<RstRead*> create(RstRead* source, uint32_t strip_height, uint32_t mode);
};
