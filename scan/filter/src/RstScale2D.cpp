// Quadratic scaling: the Lagrange weights and the front end.
#include "RstScale2D.h"

void RstQuadraticKernel::across(int32_t f, int32_t* w) {
    const auto P = rst_fixed_product;
    const int32_t u = 2 * f;
    w[0] = P(u - 12288, u - 4096) / 8;
    w[1] = -(P(u - 12288, u + 4096) / 4);
    w[2] = P(u + 4096, u - 4096) / 8;
}

RstRead* RstScale2D::create(RstRead* source, int32_t width, uint32_t height) {
    return rst_scale_taps_create<RstQuadraticKernel>(source, width, height, "RstScale2D::create()");
}
