// Cubic-convolution scaling (the cubic kernel with a = -1) over four taps: the front end
// RstScaleCC, the width stages RstScaleWidthCC8/24/32 and the height stage RstScaleHeightCC.
// Overshoot near edges is clamped to 0..255. The exports' zoom and the enlargement families'
// fallback use it.
#pragma once

#include <cstdint>

#include "RstScaleTaps.h"

struct RstCubicConvolutionKernel {
    static constexpr int kTaps = 4;
    static constexpr int32_t kOrigin = 6144;  // pixel centres, 1.5 pixels into the extended line
    static constexpr RstScaleTapsTexts kTexts = {
        "RstScaleWidthCC::create()",
        {"RstScaleWidthCC8::create()", "RstScaleWidthCC24::create()", "RstScaleWidthCC32::create()"},
        "RstScaleWidthCC::RstScaleWidthCC()",
        "RstScaleWidthCC::make_table()",
        "RstScaleHeightCC::create()",
        // The family has always reported its window under the linear scaler's name.
        "RstScaleHeightLI::RstScaleHeightLI()",
    };
    // The weights of the taps at distances 1 + h, h, 1 - h and 2 - h (h in 4096ths); they add
    // up to 4096 to 4098.
    static void across(int32_t h, int32_t* w);
    static void down(int32_t h, int32_t* w) { across(h, w); }
};

struct RstScaleCC {
    // The last stage of the chain, or the source itself for its own size. -2 "RstScaleCC::create()"
    // for no source or a size of 0; a negative width mirrors.
    static RstRead* create(RstRead* source, int32_t width, uint32_t height);
};

using RstScaleWidthCC = RstScaleWidthTaps<RstCubicConvolutionKernel>;
using RstScaleWidthCC8 = RstScaleWidthTapsForm<RstCubicConvolutionKernel, 1>;
using RstScaleWidthCC24 = RstScaleWidthTapsForm<RstCubicConvolutionKernel, 3>;
using RstScaleWidthCC32 = RstScaleWidthTapsForm<RstCubicConvolutionKernel, 4>;
using RstScaleHeightCC = RstScaleHeightTaps<RstCubicConvolutionKernel>;
