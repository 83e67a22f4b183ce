// MEP scaling: an 8-bit gray or RGB image takes the edge-inventing front-ends' road (block
// fits, projection for reductions, linear interpolation to the exact size) with MEP doublings:
// each doubling divides its source into the bordered integer image (edge-enhanced in the first
// three), the angle codes and a base enlargement by nearest neighbour or linear interpolation,
// and merges them by the directional block kernels. Only builds: the chain holds every state.
#pragma once

#include <cstdint>

#include "RstMepPreStages.h"
#include "RstRead.h"

// What the MEP front-end reads during its create.
struct MepOptions {
    float gain;               // the first doubling's edge enhancement
    int32_t angle_threshold;  // the angle detection's edge threshold, in 50ths
    bool use_lcca;            // condition an 8-bit source by RstLCCA first
    bool linear_base;         // base enlargement by linear interpolation, else nearest neighbour
};

struct RstScaleRIEMEP {
    // The source at |width| x height, mirrored for a negative width. -2 for no source or
    // options, a size of 0, or doublings whose image does not fit 31 bits; -3 unless raw lines
    // of one bit, of 8-bit gray without a colour map or of 8-bit RGB; both
    // "RstScaleRIEMEP::create()". None when a stage it builds gives none.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height, const MepOptions* options);
};

// BG is the base scaler, RstScaleNN or RstScaleLI.
template <class BG>
struct RstScaleMEPx2 {
    // One doubling, the k-th of its chain (the gain and distance of the enhancement follow k);
    // the plain base enlargement for a source 1 pixel wide or high. -2 for no source or k 0,
    // -3 unless raw unsigned 8-bit gray or RGB lines without a colour map, both
    // "RstScaleMEPx2<BG>::create()".
    static RstRead* create(RstRead* source, int32_t k, RstMepGain gain, int32_t angle_threshold, int32_t bits);
};

template <class BG>
struct RstScaleMEPx2PowN {
    // n doublings (the source itself for 0). -2 for no source or bits 0, -3 as RstScaleMEPx2,
    // both "RstScaleMEPx2PowN<BG>::create()".
    static RstRead* create(RstRead* source, int32_t n, RstMepGain gain, int32_t angle_threshold, int32_t bits);
};
