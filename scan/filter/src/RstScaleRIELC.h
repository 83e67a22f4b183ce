// LC scaling: an 8-bit gray or RGB image is conditioned by block fits, then reduced by
// projection or enlarged by LC doublings (as many as the larger ratio's whole power of two,
// at least one) and brought to the exact size by linear interpolation; a bilevel image goes to
// the bilevel enlargement. Only builds: the chain it returns holds every state.
#pragma once

#include <cstdint>

#include "RstRead.h"
#include "RstScaleLC.h"

struct RstScaleRIELC {
    // The source at |width| x height, mirrored for a negative width. -2 for no source or
    // options, a size of 0, or doublings whose image does not fit 31 bits; -3 unless raw lines
    // of one bit, of 8-bit gray without a colour map or of 8-bit RGB; both
    // "RstScaleRIELC::create()". None when a stage it builds gives none.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height, const LcOptions* options);
};
