// RstMRCParam: what the layer makers and the segmentation read of a mixed-raster split: the
// rows per segmentation stripe and the parameters handed to the foreground and background
// layer stages.
#pragma once

#include <cstdint>

class RstMRCParam {
public:
    RstMRCParam(int32_t stripe_height, int32_t fore_param, int32_t back_param)
        : stripe_height(stripe_height), fore_param(fore_param), back_param(back_param) {}
    virtual ~RstMRCParam() = default;

    int32_t stripe_height;
    int32_t fore_param;
    int32_t back_param;
};

// A white page background.
class RstMRCParamWhiteBG : public RstMRCParam {
public:
    static constexpr int32_t kForeParam = 4;
    static constexpr int32_t kBackParam = 1;
    explicit RstMRCParamWhiteBG(int32_t stripe_height) : RstMRCParam(stripe_height, kForeParam, kBackParam) {}
};

// A page on a coloured background: the segmentation then works from the page's local means at
// the scan resolution, in strips sharing `overlap` lines.
class RstMRCParamColorBG : public RstMRCParam {
public:
    RstMRCParamColorBG(int32_t stripe_height, int32_t fore_param, int32_t back_param, uint32_t resolution,
                       uint32_t overlap)
        : RstMRCParam(stripe_height, fore_param, back_param), resolution(resolution), overlap(overlap) {}
    uint32_t resolution;
    uint32_t overlap;
};
