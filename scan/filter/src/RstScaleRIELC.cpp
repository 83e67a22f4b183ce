// The LC front-end: the shared road with LC doublings.
#include "RstScaleRIELC.h"

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstRieFrontEnd.h"
#include "RstScaleLCTypex2n.h"
#include "RstStatus.h"

RstRead* RstScaleRIELC::create(RstRead* source, int32_t width, uint32_t height, const LcOptions* options) {
    static const char kText[] = "RstScaleRIELC::create()";
    if (!options) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    struct Doubler final : RstRieDoubler {
        const LcOptions* options;
        RstRead* double_n(RstRead* s, int32_t n) override { return RstScaleLCTypex2n_8<RstScaleLC>::create(s, n, options); }
    } doubler;
    doubler.options = options;
    return rst_rie_scale(source, width, height, options->use_lcca, kText, doubler);
}
