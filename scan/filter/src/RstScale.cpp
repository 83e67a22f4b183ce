// The scale commands and the method table.
#include "RstScale.h"

#include <new>

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstLCAI.h"
#include "RstScale2D.h"
#include "RstScaleBS.h"
#include "RstScaleCC.h"
#include "RstScaleFrame.h"
#include "RstScaleLI.h"
#include "RstScaleLightness.h"
#include "RstScaleRIELC.h"
#include "RstScaleRIELCI.h"
#include "RstScaleRIEMEP.h"
#include "RstScaleNN.h"
#include "RstScaleOR.h"
#include "RstScalePP.h"
#include "RstScaleRescon.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

namespace {

// Ends a command's chain on its source: a failing create releases what was built on it.
template <class Make>
RstRead* build(RstRead* source, Make make) {
    RstCreateGuard guard(source);
    RstRead* last = make(source);
    if (last == source) {
        guard.disarm();
        return source;
    }
    return rst_scale_finish(last, guard);
}

// Clear bits to 0 and set bits to 255, any colour map expanded; 8-bit stages without a map pass.
RstRead* to8(RstRead* source) {
    RstRead* wide = RstConvertBits1To8::create(source, 0, 255);
    return wide ? RstApplyColormap::create(wide) : nullptr;
}

bool bilevel(RstRead* source) {
    const RstHeader h(source);
    return h.bits_per_sample == 1 && h.samples_per_pixel == 1;
}

// The selection's refusal: a status without a text.
RstRead* refuse() {
    rst_report(RST_ERROR_UNSUITABLE, "");
    return nullptr;
}

template <class Command>
RstScale::ScaleCommand* make_command() {
    return new (std::nothrow) Command;
}

}  // namespace

#define M714E_CLONE(Name) \
    RstScale::ScaleCommand* RstScale::Name::clone() const { return make_command<Name>(); }
M714E_CLONE(NearestNeighbor)
M714E_CLONE(Linear)
M714E_CLONE(TwoDimension)
M714E_CLONE(CubicConvolution)
M714E_CLONE(Projection)
M714E_CLONE(Rescon)
M714E_CLONE(MinLightness)
M714E_CLONE(MaxLightness)
M714E_CLONE(BinaryOr)
M714E_CLONE(BinaryAnd)
M714E_CLONE(BSpline)
M714E_CLONE(RieMEP)
M714E_CLONE(RieLC)
M714E_CLONE(RieLCI)
M714E_CLONE(RieLCAI)
#undef M714E_CLONE

RstRead* RstScale::NearestNeighbor::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) { return RstScaleNN::create(src, w, h); });
}

RstRead* RstScale::Linear::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) {
        RstRead* wide = to8(src);
        return wide ? RstScaleLI::create(wide, w, h) : nullptr;
    });
}

RstRead* RstScale::TwoDimension::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) {
        RstRead* wide = to8(src);
        return wide ? RstScale2D::create(wide, w, h) : nullptr;
    });
}

RstRead* RstScale::CubicConvolution::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) {
        RstRead* wide = to8(src);
        return wide ? RstScaleCC::create(wide, w, h) : nullptr;
    });
}

RstRead* RstScale::Projection::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) {
        RstRead* wide = to8(src);
        return wide ? RstScalePP::create(wide, w, h) : nullptr;
    });
}

RstRead* RstScale::Rescon::scale(RstRead* s, int32_t w, uint32_t h) {
    const RstHeader hd(s);
    const bool takes = hd.samples_per_pixel == 1 && (hd.bits_per_sample == 1 || (hd.bits_per_sample == 8 && !hd.colormap));
    if (!takes) return Projection().scale(s, w, h);
    return build(s, [&](RstRead* src) { return RstScaleRescon::create(src, w, h); });
}

RstRead* RstScale::MinLightness::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) { return RstScaleLightness::create(src, w, h, true); });
}

RstRead* RstScale::MaxLightness::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) { return RstScaleLightness::create(src, w, h, false); });
}

RstRead* RstScale::BinaryOr::scale(RstRead* s, int32_t w, uint32_t h) {
    if (!bilevel(s)) return refuse();
    return build(s, [&](RstRead* src) { return RstScaleOR::create(src, w, h); });
}

RstRead* RstScale::BinaryAnd::scale(RstRead* s, int32_t w, uint32_t h) {
    if (!bilevel(s)) return refuse();
    return build(s, [&](RstRead* src) { return RstScaleAND::create(src, w, h); });
}

RstRead* RstScale::BSpline::scale(RstRead* s, int32_t w, uint32_t h) {
    return build(s, [&](RstRead* src) {
        RstRead* wide = to8(src);
        return wide ? RstScaleBS::create(wide, w, h) : nullptr;
    });
}

RstRead* RstScale::RieMEP::scale(RstRead* s, int32_t w, uint32_t h) {
    static constexpr MepOptions kOptions = {1.6f, 30, true, false};
    return build(s, [&](RstRead* src) {
        RstRead* rie = convert_to_rie(src);
        return rie ? RstScaleRIEMEP::create(rie, w, h, &kOptions) : nullptr;
    });
}

RstRead* RstScale::RieLC::scale(RstRead* s, int32_t w, uint32_t h) {
    static constexpr LcOptions kOptions = {5000, true};
    return build(s, [&](RstRead* src) {
        RstRead* rie = convert_to_rie(src);
        return rie ? RstScaleRIELC::create(rie, w, h, &kOptions) : nullptr;
    });
}

RstRead* RstScale::RieLCI::scale(RstRead* s, int32_t w, uint32_t h) {
    static constexpr LciOptions kOptions = {0.3f, true};
    return build(s, [&](RstRead* src) {
        RstRead* rie = convert_to_rie(src);
        return rie ? RstScaleRIELCI::create(rie, w, h, &kOptions) : nullptr;
    });
}

RstRead* RstScale::RieLCAI::scale(RstRead* s, int32_t w, uint32_t h) {
    static constexpr LcaiOptions kOptions = {0, 0, 0.5f};
    if (!bilevel(s)) return refuse();
    return RstScaleRIELCAI::create(s, w, h, &kOptions);
}

RstRead* RstScale::ScaleCommand::convert_to_rie(RstRead* source) {
    static const char kText[] = "RstScale::ScaleCommand::convert_to_rie()";
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8) return source;
    if (!h.color_type) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return build(source, [&](RstRead* src) {
        RstRead* rgb = h.color_type->channels() > 1 ? RstTransformColorTo::create(src, RstColorType::rgb()) : src;
        return rgb ? RstApplyColormap::create(rgb) : nullptr;
    });
}

std::unique_ptr<RstScale::ScaleCommand> RstScale::command(int32_t method) {
    using Make = ScaleCommand* (*)();
    static constexpr Make kTable[] = {
        make_command<BinaryAnd>,    make_command<BinaryOr>,        make_command<CubicConvolution>,
        make_command<Linear>,       make_command<MaxLightness>,    make_command<MinLightness>,
        make_command<NearestNeighbor>, make_command<Projection>,   make_command<Rescon>,
        make_command<TwoDimension>, make_command<BSpline>,         make_command<RieMEP>,
        make_command<RieLC>,        make_command<RieLCI>,          make_command<RieLCAI>,
    };
    const uint32_t n = uint32_t(method);
    return std::unique_ptr<ScaleCommand>(n < std::size(kTable) ? kTable[n]() : make_command<NearestNeighbor>());
}

RstRead* RstScale::create(RstRead* source, int32_t width, uint32_t lines, ScaleCommand& command) {
    if (!source || width == 0 || lines == 0) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, "RstScale::create()");
        return nullptr;
    }
    return command.scale(source, width, lines);
}
