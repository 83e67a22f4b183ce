// Quadratic ("two-dimension") scaling: second-degree interpolation through the centres of the
// pixel holding the sample and its two neighbours. The front end RstScale2D, the width stages
// RstScaleWidth2D8/24/32 and the height stage RstScaleHeight2D; overshoot is clamped.
#pragma once

#include <cstdint>

#include "RstScaleTaps.h"

struct RstQuadraticKernel {
    static constexpr int kTaps = 3;
    static constexpr int32_t kOrigin = 4096;  // the pixel holding the sample, one copy before pixel 0
    static constexpr RstScaleTapsTexts kTexts = {
        "RstScaleWidth2D::create()",
        {"RstScaleWidth2D8::create()", "RstScaleWidth2D24::create()", "RstScaleWidth2D32::create()"},
        "RstScaleWidth2D::RstScaleWidth2D()",
        "RstScaleWidth2D::RstScaleWidth2D()",
        "RstScaleHeight2D::create()",
        "RstScaleHeight2D::RstScaleHeight2D()",
    };
    // The Lagrange weights of the left, middle and right tap for a sample f 4096ths into the
    // middle pixel; they add up to 4095 or 4096.
    static void across(int32_t f, int32_t* w);
    static void down(int32_t f, int32_t* w) { across(f, w); }
};

struct RstScale2D {
    // As RstScaleCC::create, under "RstScale2D::create()".
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

using RstScaleWidth2D = RstScaleWidthTaps<RstQuadraticKernel>;
using RstScaleWidth2D8 = RstScaleWidthTapsForm<RstQuadraticKernel, 1>;
using RstScaleWidth2D24 = RstScaleWidthTapsForm<RstQuadraticKernel, 3>;
using RstScaleWidth2D32 = RstScaleWidthTapsForm<RstQuadraticKernel, 4>;
using RstScaleHeight2D = RstScaleHeightTaps<RstQuadraticKernel>;
