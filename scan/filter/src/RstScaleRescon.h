// RstScaleRescon: scaling of one-channel 1- and 8-bit rasters by a chain of simple stages
// chosen from the ratio of the sizes, each axis on its own (width first): whole-factor
// replication where the ratio is a small whole number, otherwise 8 bits, a whole-factor
// enlargement and a whole-factor area reduction near the ratio, and area scaling to the exact
// size; a bilevel source that went to 8 bits is diffused back to 1 bit at the end.
#pragma once

#include <cstdint>

#include "RstRead.h"

struct RstScaleRescon {
    // How one axis goes from S to T (both positive, different): kind 1 replicates by p; kind 2
    // goes to 8 bits and scales to T; kind 3 replicates by p, goes to 8 bits, averages q into
    // 1 and scales to T.
    struct Steps {
        int kind;
        int32_t p, q;
    };
    static Steps steps(uint32_t source_size, uint32_t target_size);

    // The last stage of the chain, or the source itself when nothing needs doing. -2 for no
    // source or a size of 0; -3 unless raw one-sample lines of 1 or 8 bits without a colour
    // map. A negative width puts RstMirrorX first.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};
