// RstHeaderKestrin: a stage header from a codec header record.
#include "RstHeaderKestrin.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

bool four_channel_layout(uint32_t layout) {
    return layout == 16908543u || layout == 33620223u || layout == 4278256128u || layout == 4278321408u;
}

}  // namespace

RstHeaderKestrin::RstHeaderKestrin(const RstCodecHeaderRecord& record) : record_(record) {
    width = record.width;
    height = record.height;
    color_type = rst_colour_type_of_code(colour_code());
    if (record.colour_table)
        samples_per_pixel = 1;
    else if (four_channel_layout(record.layout))
        samples_per_pixel = 4;
    else
        samples_per_pixel = color_type->channels() > 0 ? color_type->channels() : 1;
    bits_per_sample = static_cast<int32_t>(record.pixel_format >> 16) / samples_per_pixel;
    component_kind = RST_COMPONENT_UINT;
    encode_type = RST_ENCODE_RAW;
    if (!record.colour_table) return;
    RstColormap* map = new (std::nothrow) RstColormap(8, 3, 256);
    if (!map || !map->data) {
        delete map;
        rst_report(RST_ERROR_MEMORY, "RstHeaderKestrin::RstHeaderKestrin()");
        return;
    }
    for (int e = 0; e < 256; ++e)
        for (int c = 0; c < 3; ++c) map->data[3 * e + c] = record.colour_table[c * 256 + e];
    colormap = RstCountedPtr<RstColormap>(map);
}
