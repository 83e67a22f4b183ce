// RstTransformColorLUT: the colour stage whose transformer is a plain per-channel table look-up
// (CtLUT) over 8-bit or 16-bit samples, output at the input's width; pulled one line per read
// like every RstTransformColor.
#pragma once

#include "RstTransformColor.h"

class RstTransformColorLUT : public RstTransformColor {
public:
    // table: channel-major, samples per pixel × 256 bytes for 8-bit sources, × 65536 16-bit
    // little-endian entries for 16-bit ones; copied, so the caller may free it afterwards.
    // color_type none keeps the source's. None after reporting, under
    // "RstTransformColorLUT::create()", -2 (no source or table, 0 bits per sample), -3 (a
    // component kind other than plain unsigned) or -50 (other than 8 or 16 bits).
    static RstTransformColorLUT* create(RstRead* source, const void* table, const RstColorType* color_type);

private:
    RstTransformColorLUT(RstRead* source, ColorTransformer* transformer, const RstColorType* color_type)
        : RstTransformColor(source, transformer, color_type) {}
};
