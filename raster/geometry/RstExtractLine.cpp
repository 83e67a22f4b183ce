// The rule-line chain: reduce, match, grow, scale back.
#include "RstExtractLine.h"

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstExpansionFilter.h"
#include "RstHeader.h"
#include "RstKernel.h"
#include "RstNimbraPatternMatch.h"
#include "RstScaleIAR.h"
#include "RstScaleNN.h"
#include "RstStatus.h"

namespace {

// The cross of a line one pixel thick: the centre, its near cells and the far cells beyond.
constexpr int32_t kThin[25] = {
    0,  0, -1, 0, 0,   //
    0,  0, 1,  0, 0,   //
    -3, 3, 255, 4, -4,  //
    0,  0, 2,  0, 0,   //
    0,  0, -2, 0, 0,   //
};
// The same for a line three pixels thick.
constexpr int32_t kThick[49] = {
    0,  0, -1,  -1,  -1,  0, 0,   //
    0,  0, 1,   1,   1,   0, 0,   //
    -3, 3, 255, 255, 255, 4, -4,  //
    -3, 3, 255, 255, 255, 4, -4,  //
    -3, 3, 255, 255, 255, 4, -4,  //
    0,  0, 2,   2,   2,   0, 0,   //
    0,  0, -2,  -2,  -2,  0, 0,   //
};

}  // namespace

RstRead* RstExtractLine::create(RstRead* source, uint32_t factor, uint32_t kind, bool white_border) {
    static const char kText[] = "RstExtractLine::create()";
    RstCreateGuard guard(source);
    if (!source || factor == 0 || factor > uint32_t(INT32_MAX) || (kind != 1 && kind != 2)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* reduced = RstScaleIAR::create(source, int32_t(factor), int32_t(factor));
    if (!reduced) return nullptr;
    const uint32_t n = 2 * kind + 3;
    RstKernel kernel;
    kernel.set(n, n, n / 2, n / 2, kind == 1 ? kThin : kThick);
    const RstNimbraPatternParam param = kind == 1 ? RstNimbraPatternParam{1, 70, 10, 100, 1}
                                                  : RstNimbraPatternParam{4, 120, 30, 100, 2};
    const unsigned char border = white_border ? 255 : 0;
    RstRead* matched = RstNimbraPatternMatch::create(reduced, &kernel, &border, &param);
    if (!matched) return nullptr;
    RstFilterWindow window;
    window.width = window.height = 5;
    window.origin_x = window.origin_y = 2;
    const unsigned char fill = 0;
    RstRead* grown = RstExpansionFilter::create(matched, window, &fill, 255, 255);
    if (!grown) return nullptr;
    RstRead* result = RstScaleNN::create(grown, int32_t(h.width), h.height);
    if (!result) return nullptr;
    return rst_create_end(result, guard);
}
