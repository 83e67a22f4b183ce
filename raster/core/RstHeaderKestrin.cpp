// RstHeaderKestrin: header and params, each built from the other.
#include "RstHeaderKestrin.h"

#include <cstring>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

bool four_channel_layout(uint32_t layout) {
    return layout == 0x010200FFu || layout == 0x020100FFu || layout == 0xFF010200u || layout == 0xFF020100u;
}

bool has_planar_map(const RstHeader& h) { return h.colormap && h.colormap->bits == 8 && h.colormap->components == 3; }

}  // namespace

KestrinParams kestrin_params_of(const RstHeader& h, unsigned char* table) {
    KestrinParams params{};
    params.width = h.width;
    params.height = h.height;
    params.format = static_cast<uint32_t>(h.bits_per_sample * h.samples_per_pixel) << 16 | kestrin_color_code(h.color_type);
    params.layout = kKestrinLayoutFromStage;
    if (table && has_planar_map(h)) {
        std::memset(table, 0, 3 * 256);
        const uint32_t n = h.colormap->entries < 256 ? h.colormap->entries : 256;
        for (uint32_t e = 0; e < n; ++e)
            for (uint32_t c = 0; c < 3; ++c) table[c * 256 + e] = h.colormap->data[3 * e + c];
        params.table = table;
    }
    return params;
}

RstHeaderKestrin::RstHeaderKestrin() { params_from_header(); }

RstHeaderKestrin::RstHeaderKestrin(const KestrinParams& params) { set_params(params); }

RstHeaderKestrin::RstHeaderKestrin(const RstHeader& header) : RstHeader(header) { params_from_header(); }

RstHeaderKestrin::RstHeaderKestrin(const RstHeaderKestrin& other) : RstHeader(other) { params_from_header(); }

RstHeaderKestrin& RstHeaderKestrin::operator=(const RstHeaderKestrin& other) {
    if (this == &other) return *this;
    RstHeader::operator=(other);
    params_from_header();
    return *this;
}

void RstHeaderKestrin::params_from_header() { params_ = kestrin_params_of(*this, table_); }

void RstHeaderKestrin::set_params(const KestrinParams& params) {
    width = params.width;
    height = params.height;
    color_type = kestrin_color_type(static_cast<uint16_t>(params.format & 0xFFFF));
    if (params.table)
        samples_per_pixel = 1;
    else if (four_channel_layout(params.layout))
        samples_per_pixel = 4;
    else
        samples_per_pixel = color_type->channels() > 0 ? color_type->channels() : 1;
    bits_per_sample = static_cast<int32_t>(params.format >> 16) / samples_per_pixel;
    component_kind = RST_COMPONENT_UINT;
    encode_type = RST_ENCODE_RAW;
    colormap = RstCountedPtr<RstColormap>();
    if (params.table) {
        RstColormap* map = new (std::nothrow) RstColormap(8, 3, 256);
        if (!map || !map->data) {
            delete map;
            rst_report(RST_ERROR_MEMORY, "RstHeaderKestrin::RstHeaderKestrin()");
        } else {
            for (int e = 0; e < 256; ++e)
                for (int c = 0; c < 3; ++c) map->data[3 * e + c] = params.table[c * 256 + e];
            colormap = RstCountedPtr<RstColormap>(map);
        }
    }
    params_from_header();
}

void RstHeaderKestrin::set_color_type(const RstColorType* type) {
    color_type = type;
    params_.format = (params_.format & 0xFFFF0000u) | kestrin_color_code(type);
}
