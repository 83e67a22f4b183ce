// RstMakeFore and RstMakeBack: the foreground and background layers of a mixed-raster page
// from the page and its 1-bit mask, assembled from the mask-based layer stages. Neither has
// per-line code of its own: each returns the last stage of the chain it builds.
#pragma once

#include <cstdint>

#include "RstRead.h"

struct RstMakeFore {
    enum BlockMode : int32_t { kSmallBlocks = 1, kLargeBlocks = 8 };
    // image: 8-bit three-sample L*a*b* or YCbCr raw lines without colour map; mask: 1-bit
    // one-sample raw lines of its size. The foreground in blocks of 8 (mode 1), 32 (mode 8) or
    // 16 pixels. -2 for a missing input, -3 otherwise, -1 for the source list, all
    // "RstMakeFore::create()".
    static RstRead* create(RstRead* image, RstRead* mask, int32_t fore_mode);
    static uint32_t block_side(int32_t fore_mode);
};

struct RstMakeBack {
    enum Mode : int32_t { kMaskReference = 0, kBlocks = 1 };
    // mask: 1-bit raw lines or run lists of the image's size. Mode 1: the block background of a
    // gray, ITU L*a*b* or YCbCr image; mode 0: the mask-reference background of an ITU L*a*b*
    // image. -2 for a missing input or another mode, -3 otherwise, "RstMakeBack::create()".
    static RstRead* create(RstRead* image, RstRead* mask, int32_t back_mode);
};
