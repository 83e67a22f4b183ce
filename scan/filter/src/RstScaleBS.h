// Uniform cubic B-spline scaling over four taps: the front end RstScaleBS, the width stages
// RstScaleWidthBS8/24/32 and the height stage RstScaleHeightBS. The weights are never negative
// and add up to at most 4096, so the clamp never acts; a sample on a pixel centre blends it
// with its neighbours 1 : 4 : 1, which softens edges.
#pragma once

#include <cstdint>

#include "RstScaleTaps.h"

struct RstBSplineKernel {
    static constexpr int kTaps = 4;
    static constexpr int32_t kOrigin = 6144;
    static constexpr RstScaleTapsTexts kTexts = {
        "RstScaleWidthBS::create()",
        {"RstScaleWidthBS8::create()", "RstScaleWidthBS24::create()", "RstScaleWidthBS32::create()"},
        "RstScaleWidthBS::initiate()",
        "RstScaleWidthBS::make_table()",
        "RstScaleHeightBS::create()",
        "RstScaleHeightBS::RstScaleHeightBS()",
    };
    // The width stage divides the first weight by 6.0, the height stage multiplies it by the
    // double nearest 1/6; both truncate, and the two agree for every h.
    static void across(int32_t h, int32_t* w);
    static void down(int32_t h, int32_t* w);
};

struct RstScaleBS {
    // As RstScaleCC::create, under "RstScaleBS::create()".
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

using RstScaleWidthBS = RstScaleWidthTaps<RstBSplineKernel>;
using RstScaleWidthBS8 = RstScaleWidthTapsForm<RstBSplineKernel, 1>;
using RstScaleWidthBS24 = RstScaleWidthTapsForm<RstBSplineKernel, 3>;
using RstScaleWidthBS32 = RstScaleWidthTapsForm<RstBSplineKernel, 4>;
using RstScaleHeightBS = RstScaleHeightTaps<RstBSplineKernel>;
