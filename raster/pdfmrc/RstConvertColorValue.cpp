// A colour through a one-pixel raster and the colour conversion.
#include "RstConvertColorValue.h"

#include <algorithm>
#include <vector>

#include "RstColorType.h"
#include "RstHeader.h"
#include "RstOwnerPtr.h"
#include "RstReadRaw.h"
#include "RstTransformColorTo.h"

bool rst_convert_color_value(const unsigned char* values, const RstColorType* from, const RstColorType* target,
                             unsigned char* out, int channels) {
    RstHeader h;
    h.width = 1;
    h.height = 1;
    h.bits_per_sample = 8;
    h.samples_per_pixel = from->channels();
    h.color_type = from;
    RstRead* pixel = RstReadRawFromByteArray::create(values, h, h.line_size(), false, false);
    if (!pixel) return false;
    RstRead* converted = RstTransformColorTo::create(pixel, target);
    if (!converted) return false;
    RstOwnerPtr<RstRead> owner(converted);
    std::vector<unsigned char> line(static_cast<size_t>(std::max(converted->read_size(), channels)));
    if (converted->read(line.data()) < channels) return false;
    std::copy_n(line.begin(), channels, out);
    return true;
}
