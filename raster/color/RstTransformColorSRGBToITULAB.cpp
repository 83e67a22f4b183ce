// RstTransformColorSRGBToITULAB: the transformer chain of the L*a*b* conversions.
#include "RstTransformColorSRGBToITULAB.h"

#include <new>

#include "CtLUT.h"
#include "CtMatrix.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"
#include "RstWhiteAdaptation.h"

const RstXYZ rst_srgb_white = {0.95045, 1.0, 1.08892};

RstMatrixD rst_srgb_to_xyz_matrix() {
    std::unique_ptr<RstMatrixD> m = RstWhiteAdaptation::normalized_matrix(rst_srgb_white, rst_srgb_primaries).inverse();
    return m ? *m : RstMatrixD(3, 3);
}

namespace {

// L*/100, a*/100, b*/100 from f(X/Xw), f(Y/Yw), f(Z/Zw), in homogeneous form.
RstMatrixD lightness_matrix() {
    const double k[16] = {0, 1.16, 0, -0.16, 5, -5, 0, 0, 0, 2, -2, 0, 0, 0, 0, 1};
    return RstMatrixD(4, 4, k, true);
}

RstMatrixD encoding_matrix(const RstLabRange& range) {
    RstMatrixD e(4, 4, true);
    for (uint32_t c = 0; c < 3; ++c) {
        const RstLabChannelRange& r = range.channel[c];
        const double max = static_cast<double>((uint64_t{1} << r.bits) - 1);
        e.at(c, c) = 100.0 / r.range;
        e.at(c, 3) = r.offset / max;
    }
    e.at(3, 3) = 1.0;
    return e;
}

template <class S>
S* create_chain(RstRead* source, const ColorTransformerList& list, const RstColorType* color_type,
                RstCreateGuard& guard) {
    RstRead* previous = RstTransformColor::create_previous(source, list);
    if (!previous) return nullptr;
    std::unique_ptr<ColorTransformer> last(list.empty() || !list.back() ? nullptr : list.back()->clone());
    auto* stage = new (std::nothrow) S(previous, last.get(), color_type);
    if (stage) last.release();
    return rst_create_end(stage, guard);
}

}  // namespace

ColorTransformerList RstTransformColorSRGBToITULAB::make_transformers(const ColorOutputAttributes& input,
                                                                      const RstLabRange& range,
                                                                      const RstXYZ& white) {
    ColorTransformerList list;
    list.append(RstTransformColorGamma::create(input, 2.2));
    if (!list.back()) return ColorTransformerList();

    RstMatrixD d(3, 3);
    d.at(0, 0) = 1.0 / white.X;
    d.at(1, 1) = 1.0 / white.Y;
    d.at(2, 2) = 1.0 / white.Z;
    const RstWhiteAdaptation adaptation(RstWhitePoint(rst_srgb_white), RstWhitePoint(white),
                                        RstWhiteAdaptation::default_primaries());
    const RstMatrixD q = d * adaptation.matrix() * rst_srgb_to_xyz_matrix();
    list.append(rst_create_matrix_transformer(*list.back(), q));
    if (!list.back()) return ColorTransformerList();

    list.append(RstTransformColorLightness::create(*list.back(), false));
    if (!list.back()) return ColorTransformerList();

    const RstMatrixD p = encoding_matrix(range) * lightness_matrix();
    list.append(rst_create_matrix_transformer_to_8bit(*list.back(), p));
    if (!list.back()) return ColorTransformerList();
    return list;
}

ColorTransformerList RstTransformColorITULABToSRGB::make_transformers(const ColorOutputAttributes& input,
                                                                      const RstLabRange& range,
                                                                      const RstXYZ& white) {
    return RstTransformColorSRGBToITULAB::make_transformers(input, range, white).inverse();
}

RstTransformColorSRGBToITULAB* RstTransformColorSRGBToITULAB::create(RstRead* source, const RstLabRange& range,
                                                                     const RstXYZ& white,
                                                                     const RstColorType* color_type) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColorSRGBToITULAB::create()");
        return nullptr;
    }
    const ColorTransformerList list = make_transformers(RstColorAttributes(source), range, white);
    return create_chain<RstTransformColorSRGBToITULAB>(source, list, color_type, guard);
}

RstTransformColorITULABToSRGB* RstTransformColorITULABToSRGB::create(RstRead* source, const RstLabRange& range,
                                                                     const RstXYZ& white,
                                                                     const RstColorType* color_type) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstTransformColorITULABToSRGB::create()");
        return nullptr;
    }
    // The forward chain is built for the RGB that comes out, which has the source's depth.
    const ColorTransformerList list = make_transformers(RstColorAttributes(source), range, white);
    return create_chain<RstTransformColorITULABToSRGB>(source, list, color_type, guard);
}
