// Bilevel enlargement: a one-bit image is widened to 0 and 255, doubled as often as its larger
// ratio allows (each doubling optionally cleaned before and smoothed after, its staircases
// repaired into ramps), scaled to the exact size by linear interpolation and thresholded back
// to one bit. RstLCAI builds one doubling, RstScaleRIELCAI the whole chain; both only build,
// the chain they return holds every state.
#pragma once

#include <cstdint>

#include "RstRead.h"

// What each doubling adds around the repair; read during the create only.
struct LcaiOptions {
    int32_t passes;       // smoothing passes after the doubling; 0 or less: none
    int32_t repair_mode;  // 1 to 4: a cleaning stage of this mode before the doubling
    float strength;       // the first pass's strength; each further pass 0.1 less, not below 0
};
static_assert(sizeof(LcaiOptions) == 12, "two 32-bit integers and a float");

struct RstLCAI {
    // The 8-bit gray source doubled to 2W x 2H. -2 for no source or options, -3 unless raw
    // unsigned 8-bit one-sample lines without a colour map, both "RstLCAI::create()"; the
    // stages' own refusals (a strength above 2.0 with passes) as theirs.
    static RstRead* create(RstRead* source, const LcaiOptions* options);
    // Columns left and right, then lines above and below, all of the pixel *fill.
    static RstRead* append_margins(RstRead* source, uint32_t top, uint32_t bottom, uint32_t left, uint32_t right,
                                   const unsigned char* fill);
};

struct RstScaleRIELCAI {
    // The bilevel source at |width| x height, mirrored for a negative width; the source itself
    // for its own size. -2 for no source or options, or a size whose doublings or target do not
    // fit 31 bits; -3 unless raw unsigned one-bit one-sample lines with a colour type; both
    // "RstScaleRIELCAI::create()". None when the mirror gives none.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height, const LcaiOptions* options);
};
