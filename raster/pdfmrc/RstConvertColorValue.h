// rst_convert_color_value: one colour converted between colour types, as the layer writers
// need it for a colour record or a white point, through a one-pixel raster and the library's
// colour conversion.
#pragma once

class RstColorType;

// values: 8-bit samples of `from`, one per channel. Writes `channels` 8-bit samples of target
// to out; false when the conversion gives fewer (a conversion without a route reports its own
// status).
bool rst_convert_color_value(const unsigned char* values, const RstColorType* from, const RstColorType* target,
                             unsigned char* out, int channels);
