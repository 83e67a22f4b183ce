// RstGenerateBackFromMask: the background layer of an L*a*b* page in its mask-reference form:
// every pixel under the widened mask becomes the mean of the pixels around it that lie outside
// the widened mask (or, failing that, outside the mask itself), so text leaves no trace in the
// background. Sources: the image, the widened mask, the mask; one window over all three.
#pragma once

#include "RstFilter.h"

class RstGenerateBackFromMask final : public RstFilterMaskRef {
public:
    // image: 8-bit L*a*b*; widened and mask: 8 bits; all raw, fifth value 0, no colour map,
    // one size. -2 for a missing source, -3 otherwise, "RstGenerateBackFromMask::create()".
    static RstGenerateBackFromMask* create(RstRead* image, RstRead* widened, RstRead* mask,
                                           const RstFilterWindow& kernel);

    int read(unsigned char* line) override;

private:
    RstGenerateBackFromMask(RstRead* image, RstRead* widened, RstRead* mask, const RstFilterWindow& kernel);
    // The mean image colour over the window cells where `mask` (a ring) is 0; false for none.
    bool average(const RstRingBuffer& mask, uint32_t x, unsigned char* colour) const;
};
