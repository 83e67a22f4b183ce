// RstReadColormap: the one-line header over a colour map.
#include "RstReadColormap.h"

#include "RstContext.h"
#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstStatus.h"

RstRead* RstReadColormap::create(const RstHeader& header) {
    if (!header.colormap) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadColormap::create()");
        return nullptr;
    }
    const RstCountedPtr<RstColormap> map = header.colormap;
    // A map whose bytes would not fit one line of the stage interface cannot be read as one.
    if (map->byte_size() > 0x7FFFFFFF || map->bits > 0x7FFFFFFF || map->components > 0x7FFFFFFF) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadColormap::create()");
        return nullptr;
    }
    RstHeader line;
    line.width = map->entries;
    line.height = 1;
    line.bits_per_sample = static_cast<int32_t>(map->bits);
    line.samples_per_pixel = static_cast<int32_t>(map->components);
    line.component_kind = RST_COMPONENT_UINT;
    line.encode_type = RST_ENCODE_RAW;
    line.color_type = header.color_type;
    return RstReadRawFromByteArray::create(map->data, line, static_cast<int>(map->byte_size()), false, false);
}
