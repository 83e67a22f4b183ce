// RstTransformColorSRGBToITULAB and RstTransformColorITULABToSRGB: sRGB to range-encoded
// L*a*b* and back as a chain of four transformer stages (gamma, XYZ matrix, lightness,
// encoding matrix); pulled like every RstTransformColor, the last stage pulling the chain.
#pragma once
#include "RstMatrix.h"
#include "RstTransformColor.h"

extern const RstXYZ rst_srgb_white;

// Linear sRGB to XYZ (D65).
RstMatrixD rst_srgb_to_xyz_matrix();

class RstTransformColorSRGBToITULAB : public RstTransformColor {
public:
    static RstTransformColorSRGBToITULAB* create(RstRead* source, const RstLabRange& range, const RstXYZ& white,
                                                 const RstColorType* color_type);
    static ColorTransformerList make_transformers(const ColorOutputAttributes& input, const RstLabRange& range,
                                                  const RstXYZ& white);

private:
    using RstTransformColor::RstTransformColor;
};

class RstTransformColorITULABToSRGB : public RstTransformColor {
public:
    static RstTransformColorITULABToSRGB* create(RstRead* source, const RstLabRange& range, const RstXYZ& white,
                                                 const RstColorType* color_type);
    // The forward list inverted; empty when an element has no inverse.
    static ColorTransformerList make_transformers(const ColorOutputAttributes& input, const RstLabRange& range,
                                                  const RstXYZ& white);

private:
    using RstTransformColor::RstTransformColor;
};
