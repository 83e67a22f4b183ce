// RstExtractLine: a mask of the thin rule lines of an 8-bit gray page, at the page's size:
// the page reduced by a whole factor, the pattern matcher over it with a cross-shaped kernel
// for lines one pixel (kind 1) or three pixels (kind 2) thick, the hits grown by a 5 × 5
// expansion and scaled back.
#pragma once

#include <cstdint>

#include "RstRead.h"

struct RstExtractLine {
    // 8-bit lines of the source's size, 255 on and around the lines found. white_border: the
    // matcher sees white outside the page, else black. -2 for no source, factor 0 or a kind
    // other than 1 and 2; -3 unless 8-bit one-sample raw lines without colour map; both
    // "RstExtractLine::create()".
    static RstRead* create(RstRead* source, uint32_t factor, uint32_t kind, bool white_border);
};
