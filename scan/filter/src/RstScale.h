// RstScale: imgfilter's scaling methods by number. Each number selects a command object whose
// `scale` builds the chain of stages for its method over a source; the pipeline wrapper's
// `scale` is the one caller. Commands have no state; `clone` serves callers that keep one.
#pragma once

#include <cstdint>
#include <memory>

#include "RstRead.h"

struct RstScale {
    class ScaleCommand {
    public:
        virtual ~ScaleCommand() = default;
        // The chain's last stage over source, or source itself for its own size; a command
        // that does not take the source reports -3 without a text.
        virtual RstRead* scale(RstRead* source, int32_t width, uint32_t lines) = 0;
        // A new command of the same class; none without memory.
        virtual ScaleCommand* clone() const = 0;

        // The source made ready for the enlargement families: 8-bit sources of several channels
        // to RGB, colour maps expanded; other depths unchanged. -2 for no source, -3 for an
        // 8-bit source without a colour type.
        static RstRead* convert_to_rie(RstRead* source);
    };

    class NearestNeighbor;
    class Linear;
    class TwoDimension;
    class CubicConvolution;
    class Projection;
    class Rescon;
    class MinLightness;
    class MaxLightness;
    class BinaryOr;
    class BinaryAnd;
    class BSpline;
    class RieMEP;
    class RieLC;
    class RieLCI;
    class RieLCAI;

    // Method numbers of the wrapper's `scale`.
    enum Method : uint32_t {
        kBinaryAnd = 0,
        kBinaryOr = 1,
        kCubicConvolution = 2,
        kLinear = 3,
        kMaxLightness = 4,
        kMinLightness = 5,
        kNearestNeighbor = 6,
        kProjection = 7,
        kRescon = 8,
        kTwoDimension = 9,
        kBSpline = 10,
        kRieMEP = 11,
        kRieLC = 12,
        kRieLCI = 13,
        kRieLCAI = 14,
    };

    // The command of a method number, compared unsigned: above 14 (a negative number too)
    // nearest neighbour. None without memory.
    static std::unique_ptr<ScaleCommand> command(int32_t method);

    // -2 "RstScale::create()" for no source or a size of 0; otherwise the command's scale.
    static RstRead* create(RstRead* source, int32_t width, uint32_t lines, ScaleCommand& command);
};

// Each command's scale is defined in RstScale.cpp; clone makes one of its own class.
#define M714E_SCALE_COMMAND(Name)                                                 \
    class RstScale::Name final : public RstScale::ScaleCommand {                 \
    public:                                                                       \
        RstRead* scale(RstRead* source, int32_t width, uint32_t lines) override; \
        ScaleCommand* clone() const override;                                     \
    };
M714E_SCALE_COMMAND(NearestNeighbor)
M714E_SCALE_COMMAND(Linear)
M714E_SCALE_COMMAND(TwoDimension)
M714E_SCALE_COMMAND(CubicConvolution)
M714E_SCALE_COMMAND(Projection)
M714E_SCALE_COMMAND(Rescon)
M714E_SCALE_COMMAND(MinLightness)
M714E_SCALE_COMMAND(MaxLightness)
M714E_SCALE_COMMAND(BinaryOr)
M714E_SCALE_COMMAND(BinaryAnd)
M714E_SCALE_COMMAND(BSpline)
M714E_SCALE_COMMAND(RieMEP)
M714E_SCALE_COMMAND(RieLC)
M714E_SCALE_COMMAND(RieLCI)
M714E_SCALE_COMMAND(RieLCAI)
#undef M714E_SCALE_COMMAND
