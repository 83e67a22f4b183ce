// Margins of one constant pixel around an image: columns left and right (joined by RstAlignX)
// or lines above and below (stacked by RstAlignY), each margin a constant-colour raster of the
// source's layout. The bilevel enlargement adds its margins through these, width first.
#pragma once

#include <cstdint>

#include "RstRead.h"

// fill: the margin pixel's bytes (raw lines) or, for run lists, its first byte. Both return the
// joined image, or the source itself for two zero counts. -2 for a null fill (whatever the
// counts) or no source; -3 unless raw 1-bit one-sample, raw 8-bit of 1, 3 or 4 samples, or
// one-bit run lists; -1 without memory for the list.
struct RstAppendMarginHeight {
    static RstRead* create(RstRead* source, uint32_t top, uint32_t bottom, const unsigned char* fill);
};

struct RstAppendMarginWidth {
    static RstRead* create(RstRead* source, uint32_t left, uint32_t right, const unsigned char* fill);
};
