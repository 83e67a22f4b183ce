// RstTransformColorTo: the route table. Each source colour type has its direct conversions;
// every other target is reached through RGB (or through gray for the gray family), by calling
// the dispatcher again on the intermediate stage with the same range.
#include "RstTransformColorTo.h"

#include <memory>
#include <new>

#include "CtGammaToLstar.h"
#include "CtHSL.h"
#include "CtLUT.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstMatrix.h"
#include "RstPixelNot.h"
#include "RstReverseChannel.h"
#include "RstSelectChannel.h"
#include "RstStatus.h"
#include "RstTransformColorMDLUTLinear.h"
#include "RstTransformColorMatrix.h"
#include "RstTransformColorSRGBToITULAB.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"
#include "RstTransformColormapTo.h"

namespace {

const char kText[] = "RstTransformColorTo::create()";

RstMatrixD y_cc() {
    const double v[16] = {0.298819, 0.586814, 0.114367, 0.0,
                          -0.1687036278006804, -0.33129637219931957, 0.5, 0.5,
                          0.5, -0.4184468774824189, -0.08155312251758104, 0.5,
                          0.0, 0.0, 0.0, 1.0};
    return RstMatrixD(4, 4, v, true);
}

// The luminance row of linear sRGB to XYZ, applied to the samples as they are (no
// linearisation), which is what the scan program's gray output has always been.
RstMatrixD gray_from_rgb() {
    const RstMatrixD xyz = rst_srgb_to_xyz_matrix();
    const double v[3] = {xyz.at(1, 0), xyz.at(1, 1), xyz.at(1, 2)};
    return RstMatrixD(1, 3, v, false);
}

RstMatrixD rgb_from_gray() {
    const double v[3] = {1.0, 1.0, 1.0};
    return RstMatrixD(3, 1, v, false);
}

RstMatrixD cmyk_from_rgbx() {
    const double v[25] = {-1, 0, 0, 1, 0,  //
                          0, -1, 0, 1, 0,  //
                          0, 0, -1, 1, 0,  //
                          0, 0, 0, -1, 1,  //
                          0, 0, 0, 0, 1};
    return RstMatrixD(5, 5, v, true);
}

RstMatrixD rgb_from_cmyk() {
    const double v[20] = {-1, 0, 0, -1, 1,  //
                          0, -1, 0, -1, 1,  //
                          0, 0, -1, -1, 1,  //
                          0, 0, 0, 0, 1};
    return RstMatrixD(4, 5, v, true);
}

// One product, so the intermediate RGB is never clamped: K = 255 gives black whatever C, M, Y.
RstMatrixD gray_from_cmyk(bool reversed) {
    RstMatrixD gray = gray_from_rgb().homogeneous();
    gray.affine = true;
    if (reversed) {
        for (uint32_t j = 0; j < 3; ++j) gray.at(0, j) = -gray.at(0, j);
        gray.at(0, 3) = 1.0;
    }
    RstMatrixD m = gray * rgb_from_cmyk();
    m.affine = true;
    return m;
}

// Gray ↔ L* through a 256-entry table of the curve, for 8-bit samples only.
RstRead* gray_lstar_table(RstRead* source, bool to_lstar, const RstColorType* target) {
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.component_kind != RST_COMPONENT_UINT) {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    using Table = CtTablizedLUT<UIntNBit<8>, UIntNBit<8>>;
    Table* table = nullptr;
    if (to_lstar) table = new (std::nothrow) Table(CtGammaToLstar(1, 2.2));
    else table = new (std::nothrow) Table(CtLstarToGamma(1, 2.2));
    if (!table) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return RstTransformColor::create(source, table, target);
}

const RstColorType* hsl() { return RstHSLColorType::instance(); }
const RstColorType* lab() { return RstLABColorType::instance(); }
const RstColorType* itu_lab() { return RstLABColorType::itu_instance(); }

}  // namespace

RstRead* RstTransformColorTo::create(RstRead* source, const RstColorType* target, const RstLabRange& range) {
    RstCreateGuard guard(source);
    if (!source || !target || target == RstColorType::none()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    const RstColorType* from = h.color_type;
    RstRead* result = nullptr;
    const auto then = [&](RstRead* stage, const RstColorType* t) -> RstRead* {
        return stage ? create(stage, t, range) : nullptr;
    };
    const RstColorType* rgb = RstColorType::rgb();
    const RstColorType* gray = RstColorType::gray();
    const RstColorType* rgray = RstColorType::gray_reverse();
    if (from == target) {
        guard.disarm();
        return source;
    }
    if (h.colormap) {
        result = RstTransformColormapTo::create(source, target, range);
    } else if (from == rgb) {
        if (target == RstColorType::ycbcr()) result = RstTransformColorMatrix::create(source, y_cc(), target);
        else if (target == hsl()) result = RstTransformColorRGBToHSL::create(source, target);
        else if (target == gray) result = RstTransformColorMatrix::create(source, gray_from_rgb(), target);
        else if (target == rgray) result = then(create(source, gray, range), rgray);
        else if (target == RstColorType::cmy()) result = RstReverseRGB::create(source, target);
        else if (target == RstColorType::cmyk())
            result = [&]() -> RstRead* {
                RstRead* x = RstAppendChannelMaxValue::create(source, nullptr);
                return x ? RstTransformColorMatrix::create(x, cmyk_from_rgbx(), target) : nullptr;
            }();
        else if (target == itu_lab()) result = RstTransformColorSRGBToITULAB::create(source, range, rst_d50_white, target);
        else if (target == lab())
            result = RstTransformColorSRGBToITULAB::create(source, rst_lab_default_range, rst_d50_white, target);
        else if (target == RstColorType::lstar()) result = then(create(source, lab(), range), target);
        else {
            rst_report(RST_ERROR_NO_CONVERSION, kText);
            return nullptr;
        }
    } else if (from == RstColorType::ycbcr()) {
        if (target == rgb) result = RstTransformColorYCbCrToRGBByIPP::create(source, rgb);
        else if (target == gray) result = RstSelectChannel::create(source, 0, gray);
        else result = then(create(source, rgb, range), target);
    } else if (from == hsl()) {
        if (target == rgb) result = RstTransformColorHSLToRGB::create(source, rgb);
        else result = then(create(source, rgb, range), target);
    } else if (from == gray) {
        if (target == rgb) result = RstTransformColorMatrix::create(source, rgb_from_gray(), rgb);
        else if (target == rgray) result = RstReverseGray::create(source, rgray);
        else if (target == RstColorType::cmyk()) result = then(create(source, rgray, range), target);
        else if (target == RstColorType::lstar()) result = gray_lstar_table(source, true, target);
        else result = then(create(source, rgb, range), target);
    } else if (from == rgray) {
        if (target == gray) result = RstReverseGray::create(source, gray);
        else if (target == RstColorType::cmyk()) result = RstExtendChannel::create(source, 3, 4, target);
        else result = then(create(source, gray, range), target);
    } else if (from == RstColorType::cmy()) {
        if (target == rgb) result = RstReverseRGB::create(source, rgb);
        else result = then(create(source, rgb, range), target);
    } else if (from == RstColorType::cmyk()) {
        if (target == rgb) result = RstTransformColorMatrix::create(source, rgb_from_cmyk(), rgb);
        else if (target == gray || target == rgray)
            result = RstTransformColorMatrix::create(source, gray_from_cmyk(target == rgray), target);
        else result = then(create(source, rgb, range), target);
    } else if (from == itu_lab()) {
        if (target == rgb) {
            const RstITULabToSRGBParameters p{range, rst_d50_white, rgb};
            result = RstTransformColorByMDLUT<RstTransformColorITULABToSRGB, RstTransformColorMDLUTLinear>::create(
                source, &p, 17);
        } else {
            result = then(create(source, rgb, range), target);
        }
    } else if (from == lab()) {
        if (target == rgb)
            result = RstTransformColorITULABToSRGB::create(source, rst_lab_default_range, rst_d50_white, rgb);
        else if (target == RstColorType::lstar()) result = RstSelectChannel::create(source, 0, target);
        else result = then(create(source, rgb, range), target);
    } else if (from == RstColorType::lstar()) {
        if (target == gray) result = gray_lstar_table(source, false, gray);
        else result = then(create(source, gray, range), target);
    } else {
        rst_report(RST_ERROR_NO_CONVERSION, kText);
        return nullptr;
    }
    if (result) guard.disarm();
    return result;
}
