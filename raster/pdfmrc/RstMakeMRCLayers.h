// The layer makers of a mixed-raster page in ITU L*a*b*: the three-layer split (mask by the
// VORNT segmentation, background, foreground) and the two two-layer splits with fixed
// thresholds (mask and foreground, mask and background). Each fills a list the caller owns;
// every stage in it must be read or released.
#pragma once

#include <cstdint>
#include <vector>

#include "RstRead.h"

class RstMRCParam;

struct RstMakeMRC3Layers {
    // mask (1 bit), background, foreground. -1 without source or for a divider, -3 unless
    // 8-bit three-sample raw ITU L*a*b* without colour map; "RstMakeMRC3Layers::create()".
    // The mask is decided over the whole page before the layers start, so the source is read
    // again from its first line and must reset. The layers share one stripe of it: read stripe
    // by stripe, as the TIFF-MRC writer reads them, only the 1-bit mask is held for the page.
    static std::vector<RstRead*>& create(std::vector<RstRead*>& out, RstRead* source, const RstMRCParam& param);
};

// RstMakeMRC3Layers::create for a white page background in stripes of stripe_height rows.
std::vector<RstRead*>& rst_make_mrc3_layers_white(std::vector<RstRead*>& out, RstRead* source, int32_t stripe_height);

struct RstMakeMRC2LayersFore {
    static constexpr uint32_t kLightnessThreshold = 180;
    // mask (1 where L* is at most 180), foreground; refusals as the three-layer maker's under
    // "RstMakeMRC2LayersFore::create()".
    static std::vector<RstRead*>& create(std::vector<RstRead*>& out, RstRead* source);
};

struct RstMakeMRC2LayersBack {
    static constexpr uint8_t kLightnessLimit = 155;
    static constexpr uint32_t kNeutralRadius = 25;
    static constexpr uint32_t kMarkThreshold = 128;
    // mask (1 where L* is below 155 and a*, b* lie within 25 of neutral: dark, nearly neutral
    // text), background; refusals as the three-layer maker's under
    // "RstMakeMRC2LayersBack::create()".
    static std::vector<RstRead*>& create(std::vector<RstRead*>& out, RstRead* source);
};
