// B-spline: the kernel's weights and the front end.
#include "RstScaleBS.h"

namespace {

constexpr double kSixth = 1.0 / 6.0;

// W1 to W3 of both forms; the first weight is left to the caller.
void common_weights(int32_t h, int32_t* w) {
    const auto P = rst_fixed_product;
    const int32_t h2 = P(h, h), h3 = P(h, h2);
    w[1] = int32_t((16384 - P(24576 - 3 * h, h2)) * kSixth);
    w[2] = int32_t((4096 + 3 * (h + h2 - h3)) * kSixth);
    w[3] = int32_t(h3 * kSixth);
}

int32_t cube_of_rest(int32_t h) {
    const auto P = rst_fixed_product;
    return P(P(4096 - h, 4096 - h), 4096 - h);
}

}  // namespace

void RstBSplineKernel::across(int32_t h, int32_t* w) {
    common_weights(h, w);
    w[0] = int32_t(cube_of_rest(h) / 6.0);
}

void RstBSplineKernel::down(int32_t h, int32_t* w) {
    common_weights(h, w);
    w[0] = int32_t(cube_of_rest(h) * kSixth);
}

RstRead* RstScaleBS::create(RstRead* source, int32_t width, uint32_t height) {
    return rst_scale_taps_create<RstBSplineKernel>(source, width, height, "RstScaleBS::create()");
}
