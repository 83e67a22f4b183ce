// RstRemoveDependency: cleans a bilevel mask of candidate regions against the gray page they
// were found on. A component goes when a noticeable share of the pixels just around it have
// about its own mean gray, so it is not set off from its surroundings. With the segmentation's
// options, specks go first, and large components that are neither elongated nor sparse go
// unless lines run along at least three sides of their box (frames and tables).
#pragma once

#include <cstdint>

#include "RstProjection.h"
#include "RstRead.h"
#include "RstSegmentationOptions.h"

struct RstRemoveDependency {
    // image: 8-bit one-sample raw lines without colour map; mask: 1-bit one-sample raw lines
    // without colour map of the same size. The result delivers packed reversed-gray lines with
    // exactly the surviving components set; with options any_left tells whether one survived.
    // -2 for no image or mask, or options asked for without record or any_left; -3 for
    // sources not accepted or of different sizes; both "RstRemoveDependency::create()".
    static RstRead* create(RstRead* image, RstRead* mask, bool with_options, const RstSegmentationOptions* options,
                           bool* any_left);

    // Whether lines (slanted by up to 5 degrees) run along at least three sides of the
    // projected box: a band of columns or rows near a side holding more 1-pixels than one
    // straight line across the box would.
    static bool frame_test(const RstProjectionData& projection);
};
