// RstWriteKestrinHeader, the encode error stream and the coding codes.
#include "RstWriteKestrinHeader.h"

#include <cstring>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

struct ErrorEncodeStream {
    RstCodecEncodeStream base;
};

int error_start(RstCodecEncodeStream* self, const void*) { return self->status; }
int error_write(RstCodecEncodeStream* self, const unsigned char*) { return self->status; }
int error_close(RstCodecEncodeStream* self) {
    delete reinterpret_cast<ErrorEncodeStream*>(self);
    return 1;
}

bool has_planar_map(const RstHeader& h) { return h.colormap && h.colormap->bits == 8 && h.colormap->components == 3; }

}  // namespace

RstCodecEncodeStream* rst_encode_error_stream(int status) {
    auto* e = new (std::nothrow) ErrorEncodeStream{{status, error_start, error_write, error_close}};
    return e ? &e->base : nullptr;
}

int32_t kestrin_coding_code(int32_t encode_type, int32_t bits_per_sample) {
    switch (encode_type) {
    case RST_ENCODE_RAW: return 0;
    case RST_ENCODE_MH: return 0x8000;
    case RST_ENCODE_MR: return 0x10000;
    case RST_ENCODE_MMR: return 0x100;
    case RST_ENCODE_JPEG: return 0x20;
    case RST_ENCODE_JBIG_T85: return 0x20000;
    case RST_ENCODE_JBIG_T43: return 0x40000;
    case RST_ENCODE_SUN_RASTER: return 1;
    case RST_ENCODE_PACKBITS: return 0x10;
    case RST_ENCODE_GIF_LZW:
    case RST_ENCODE_TIFF_LZW: return 0x800;
    case RST_ENCODE_PNG: return 0x2000;
    case RST_ENCODE_BMP_RLE: return bits_per_sample == 4 ? 0x200 : 0x400;
    default: return -1;
    }
}

RstCodecHeaderRecord rst_codec_record_of(const RstHeader& h, unsigned char* table) {
    RstCodecHeaderRecord record{};
    record.width = h.width;
    record.height = h.height;
    record.pixel_format = static_cast<uint32_t>(h.bits_per_sample * h.samples_per_pixel) << 16 | rst_colour_code(h.color_type);
    record.layout = kRstCodecLayoutFromStage;
    if (table && has_planar_map(h)) {
        std::memset(table, 0, 3 * 256);
        const uint32_t n = h.colormap->entries < 256 ? h.colormap->entries : 256;
        for (uint32_t e = 0; e < n; ++e)
            for (uint32_t c = 0; c < 3; ++c) table[c * 256 + e] = h.colormap->data[3 * e + c];
        record.colour_table = table;
    }
    return record;
}

RstWriteKestrinHeader::RstWriteKestrinHeader(const RstHeader& header, int32_t value) : RstHeader(header) {
    if (has_planar_map(header)) {
        table_.reset(new (std::nothrow) unsigned char[3 * 256]);
        if (!table_) rst_report(RST_ERROR_MEMORY, "RstWriteKestrinHeader::init()");
    }
    data_.params = rst_codec_record_of(header, table_.get());
    data_.option_value = value;
    data_.coding_code = kestrin_coding_code(header.encode_type, header.bits_per_sample);
}
