// RstRemoveBackground: decides, region by region, which of two candidate text masks of a strip
// is text. Where a region (the two masks merged by a closing) holds pixels of both, the part
// whose mean gray is nearer the gray just outside the region is the background seen through
// the other, and leaves its mask. All of it is decided while the stage is made: the labelling
// and the histograms read the masks and the gray page through; the stage only streams the
// chosen mask.
#pragma once

#include <cstdint>

#include "RstRead.h"

struct RstRemoveBackground {
    enum Mode : int32_t { kDark = 0, kBright = 1, kBoth = 2 };

    // gray: 8-bit one-sample raw lines without colour map; bright and dark: one-bit masks (raw
    // or run lists) of its size, both of one colour type. The resulting mask as one-bit run
    // lists of that type: the dark mask, the bright mask or their OR by mode, each without its
    // background parts. Only masks of the gray type are closed with the outside of the strip
    // set, so only they let a region fill the strip and go without a contour. The gray page is
    // let go on success. -2 for a missing input, closing_size 0 or another mode; -3 for inputs
    // of other kinds or sizes; -1 for the region tables; all "RstRemoveBackground::create()".
    static RstRead* create(RstRead* gray, RstRead* bright, RstRead* dark, uint32_t closing_size, int32_t mode);

    // The decision on one mixed region: true when its bright part is the background. With
    // gray around the region (contour_count > 0) the part whose mean is nearer the contour's
    // goes (differences truncated toward zero; the dark part at a tie); without, the part with
    // fewer pixels (the dark part at equal counts).
    static bool bright_is_background(uint32_t contour_count, long double contour_mean, uint32_t bright_count,
                                     long double bright_mean, uint32_t dark_count, long double dark_mean);
};
