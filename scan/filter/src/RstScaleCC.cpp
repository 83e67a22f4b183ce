// Cubic convolution: the kernel's weights in Horner form and the front end.
#include "RstScaleCC.h"

void RstCubicConvolutionKernel::across(int32_t h, int32_t* w) {
    const auto P = rst_fixed_product;
    w[0] = 16384 - P(32768 - P(16384 - h, h + 4096), h + 4096);
    w[1] = 4096 - P(P(8192 - h, h), h);
    w[2] = 4096 - P(P(h + 4096, 4096 - h), 4096 - h);
    w[3] = 16384 - P(32768 - P(h + 12288, 8192 - h), 8192 - h);
}

RstRead* RstScaleCC::create(RstRead* source, int32_t width, uint32_t height) {
    return rst_scale_taps_create<RstCubicConvolutionKernel>(source, width, height, "RstScaleCC::create()");
}
