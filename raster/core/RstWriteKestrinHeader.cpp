// RstWriteKestrinHeader and the coding codes.
#include "RstWriteKestrinHeader.h"

#include "RstHeaderKestrin.h"

#include <cstring>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

bool has_planar_map(const RstHeader& h) { return h.colormap && h.colormap->bits == 8 && h.colormap->components == 3; }

}  // namespace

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

RstWriteKestrinHeader::RstWriteKestrinHeader(const RstHeader& header, int32_t value) : RstHeader(header) {
    if (has_planar_map(header)) {
        table_.reset(new (std::nothrow) unsigned char[3 * 256]);
        if (!table_) rst_report(RST_ERROR_MEMORY, "RstWriteKestrinHeader::init()");
    }
    data_.params = kestrin_params_of(header, table_.get());
    data_.option_value = value;
    data_.coding_code = kestrin_coding_code(header.encode_type, header.bits_per_sample);
}
