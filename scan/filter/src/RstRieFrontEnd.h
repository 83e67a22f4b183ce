// The road the LC and MEP front-ends share: a bilevel source goes to the bilevel enlargement,
// an 8-bit one is conditioned by block fits, reduced by projection when no axis grows, and
// otherwise mirrored if asked, doubled by the family's chain (as many doublings as the larger
// ratio's whole power of two, at least one) and brought to the exact size by linear
// interpolation. Only builds: the chain it returns holds every state.
#pragma once

#include <cstdint>

#include "RstRead.h"

// The doublings for these sizes: the larger ratio's whole power of two, at least 1.
int32_t rst_rie_doublings(uint32_t source_width, uint32_t source_height, uint64_t width, uint64_t height);

// The family's doubling chain: n doublings of the (conditioned, mirrored) source, or none
// after a report.
class RstRieDoubler {
public:
    virtual RstRead* double_n(RstRead* source, int32_t n) = 0;

protected:
    ~RstRieDoubler() = default;
};

// The source at |width| x height, mirrored for a negative width. -2 for no source, a size of 0,
// or doublings whose image does not fit 31 bits; -3 unless raw lines of one bit, of 8-bit gray
// without a colour map or of 8-bit RGB; both with text. None when a stage it builds gives none.
RstRead* rst_rie_scale(RstRead* source, int32_t width, uint32_t height, bool use_lcca, const char* text,
                       RstRieDoubler& doubler);
