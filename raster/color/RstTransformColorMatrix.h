// RstTransformColorMatrix: a colour transform stage whose transformer is a matrix; pulled line
// by line like every RstTransformColor.
#pragma once
#include "RstMatrix.h"
#include "RstTransformColor.h"

class RstTransformColorMatrix : public RstTransformColor {
public:
    // The stage, the source itself for an identity matrix, or none after reporting: -2 no
    // source or a channel count that does not fit the matrix, -3 one bit per component, -50
    // components the factories have no instance for.
    static RstRead* create(RstRead* source, const RstMatrixD& matrix, const RstColorType* color_type);

private:
    RstTransformColorMatrix(RstRead* source, ColorTransformer* transformer, const RstColorType* color_type)
        : RstTransformColor(source, transformer, color_type) {}
};
