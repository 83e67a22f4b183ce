// RstHeader: assignment and line size.
#include "RstHeader.h"

#include <cstdint>

RstHeader& RstHeader::operator=(const RstHeader& other) {
    if (this == &other) return *this;
    width = other.width;
    height = other.height;
    bits_per_sample = other.bits_per_sample;
    samples_per_pixel = other.samples_per_pixel;
    component_kind = other.component_kind;
    encode_type = other.encode_type;
    color_type = other.color_type;
    colormap = other.colormap;
    return *this;
}

int RstHeader::line_size() const { return rst_line_size(width, samples_per_pixel, bits_per_sample); }

int rst_line_size(uint32_t width, int32_t samples_per_pixel, int32_t bits_per_sample) {
    if (samples_per_pixel <= 0 || bits_per_sample <= 0) return 0;
    uint64_t bits = static_cast<uint64_t>(width) * static_cast<uint64_t>(samples_per_pixel) *
                    static_cast<uint64_t>(bits_per_sample);
    uint64_t bytes = (bits + 7) / 8;
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes);
}
