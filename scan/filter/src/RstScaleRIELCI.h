// LCI scaling: the edge-inventing front-ends' road (block fits, projection for reductions,
// linear interpolation to the exact size) with LCI doublings, each an LC estimate refined three
// times against the source. Only builds: the chain it returns holds every state.
#pragma once

#include <cstdint>

#include "RstRead.h"
#include "RstScaleLCI.h"

struct RstScaleRIELCI {
    // The source at |width| x height, mirrored for a negative width. -2 for no source or
    // options, a size of 0, or doublings whose image does not fit 31 bits; -3 unless raw lines
    // of one bit, of 8-bit gray without a colour map or of 8-bit RGB; both
    // "RstScaleRIELCI::create()". None when a stage it builds gives none.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height, const LciOptions* options);
};
