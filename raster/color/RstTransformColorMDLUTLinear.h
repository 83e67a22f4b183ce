// RstTransformColorMDLUTLinear: the stage that interpolates its source's pixels in a
// multi-dimensional table, pulled line by line; create picks the exact fixed-point reader
// (grids whose G - 1 is a power of two, 3 or 4 inputs) or the floating-point transformer.
// RstTransformColorByMDLUT samples a costly conversion once on a grid and interpolates it.
#pragma once

#include <cstdint>
#include <memory>

#include "RstReadKestrin.h"
#include "RstTransformColor.h"
#include "RstTransformColorSRGBToITULAB.h"
#include "mdlut_codec.h"

class RstColorType;

class RstTransformColorMDLUTLinear : public RstTransformColor {
public:
    // table: G^N entries of M components in the source's component width (N = its samples
    // per pixel), in transformer order unless codec_order. With codec_order on the fixed-point
    // path the caller's table is read again at every reset and must outlive the stage; in
    // every other case the stage keeps its own copy. None after reporting -2 (no source or
    // table, M < 1, G < 2), -3 (under 2 bits, not unsigned), -1 (no memory, or a reorder of
    // other than 3 or 4 inputs) or -50 (no transformer for the depth and channel count).
    static RstRead* create(RstRead* source, uint32_t m, uint32_t g, const void* table,
                           const RstColorType* color_type, bool codec_order);
    // Whether create takes the fixed-point path for this grid and input channel count.
    static bool fixed_point_path(uint32_t g, uint32_t n);

private:
    using RstTransformColor::RstTransformColor;
};

struct MDLUTLinearArg_ {
    std::unique_ptr<unsigned char[]> owned_table;
    MDLUTParameters parameters;
    uint16_t colour_code;
};

struct MDLUTLinearCreator_ {
    CodecStream* operator()(CodecStream* upstream, const MDLUTLinearArg_& arg) const {
        return mdlut_codec_create(upstream, &arg.parameters, arg.colour_code);
    }
};

// A codec reader whose codec object is made by Creator from Arg at initiate and made anew at
// every reset, so the pipeline can be read again from its first line.
template <class Creator, class Arg>
class RstReadKestrinCreator : public RstReadKestrin {
public:
    RstReadKestrinCreator(RstRead* source, Creator creator, Arg arg)
        : RstReadKestrin(source), creator_(creator), arg_(std::move(arg)) {}
    ~RstReadKestrinCreator() override { release_codec(); }
    bool initiate() override {
        set_codec(creator_(upstream(), arg_));
        return codec() != nullptr;
    }
    void reset() override {
        release_codec();
        source_reset();
        set_codec(creator_(upstream(), arg_));
    }

private:
    Creator creator_;
    Arg arg_;
};

// The parameters of RstTransformColorITULABToSRGB::create, passed through untouched.
struct RstITULabToSRGBParameters {
    RstLabRange range;
    RstXYZ white;
    const RstColorType* color_type;
};

template <class T, class MDLUT>
struct RstTransformColorByMDLUT;

template <>
struct RstTransformColorByMDLUT<RstTransformColorITULABToSRGB, RstTransformColorMDLUTLinear> {
    // The exact conversion run over the G^3 grid of an 8-bit three-channel source space, then
    // interpolated; for a colour-mapped source the exact conversion itself. None after
    // reporting -2 (no source, G < 2, a conversion that changes the image's shape), -3 (not
    // unsigned raw lines) or -50 (not 8 bits × 3).
    static RstRead* create(RstRead* source, const RstITULabToSRGBParameters* parameters, uint32_t g);
    // The grid's colour map: entry k0 + G k1 + G² k2 holds (c(k0), c(k1), c(k2)), c(k) =
    // 255 k / (G - 1) rounded up.
    static RstColormap* grid_colormap(uint32_t g);
};
