// The JPEG decoder's colour and upsampling: what a frame's components hold, and each output
// row gathered from the planes, chroma widened to the output width and YCbCr turned to RGB
// where the caller asked for it.
#pragma once

#include <cstdint>

#include "jpeg_decode_state.h"

namespace jpeg_decode {

// What three components hold when no conversion is asked: YCbCr for a JFIF stream, as an Adobe
// segment says, RGB for components identified 'R', 'G', 'B', else YCbCr (libjpeg's reading).
int three_component_mode(const D& d);

// What four components hold: YCCK where an Adobe segment says so (transform 2), else CMYK
// (libjpeg's reading).
int four_component_mode(const D& d);

// Output row row_in_mcu of the decoded MCU row: out_width pixels of out_components bytes.
void output_row(D& d, uint8_t* row);

}  // namespace jpeg_decode
