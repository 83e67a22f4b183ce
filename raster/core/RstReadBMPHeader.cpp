// RstReadDIBHeader and RstReadBMPHeader: field by field, in the order the file stores them.
#include "RstReadBMPHeader.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "DataInput.h"
#include "InputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstStatus.h"

namespace {

template <class T>
T read_le(DataInput<InputStorage>& in) {
    T value = 0;
    in.read_value(&value, sizeof value);
    return value;
}

}  // namespace

RstReadBMPHeader::RstReadBMPHeader(InputStorage* storage) {
    DataInput<InputStorage> in(storage, 0);
    uint16_t signature = 0;
    in.read_value(&signature, 2);
    type = signature;
    if (signature != 0x424D) {
        status = RST_ERROR_NOT_FORMAT;
        return;
    }
    in.set_order(1);
    file_size = read_le<uint32_t>(in);
    reserved = read_le<uint32_t>(in);
    data_offset = read_le<uint32_t>(in);
    read_info(storage);
}

int RstReadDIBHeader::refuse(int code, const std::string& what) {
    status = code;
    reason = what;
    return 0;
}

int RstReadDIBHeader::read_info(InputStorage* storage) {
    DataInput<InputStorage> in(storage, 1);
    const int p0 = storage->tell();
    header_size = read_le<uint32_t>(in);
    core_format = header_size < 16;
    if (core_format) {
        width = read_le<uint16_t>(in);
        height = read_le<uint16_t>(in);
    } else {
        width = read_le<int32_t>(in);
        height = read_le<int32_t>(in);
    }
    planes = read_le<uint16_t>(in);
    bit_count = read_le<uint16_t>(in);

    if (!core_format) {
        // Whole optional fields while the header still holds four bytes; the rest of a longer
        // header (or an odd tail) is moved over. Counted in 64 bits: the size is the file's.
        int64_t rest = static_cast<int64_t>(header_size) - 16;
        uint32_t optional[6] = {};
        for (int field = 0; field < 6 && rest >= 4; ++field, rest -= 4) optional[field] = read_le<uint32_t>(in);
        compression = optional[0];
        image_size = optional[1];
        x_pixels_per_metre = static_cast<int32_t>(optional[2]);
        y_pixels_per_metre = static_cast<int32_t>(optional[3]);
        colors_used = optional[4];
        colors_important = optional[5];
        if (rest > 0 && (rest > INT32_MAX || storage->move(static_cast<int>(rest)) != rest)) {
            return refuse(RST_ERROR_IO, "the info header of " + std::to_string(header_size) +
                                            " bytes reaches past the end of the file.");
        }
    }
    if (planes != 1)
        return refuse(RST_ERROR_UNSUPPORTED_VARIANT, std::to_string(planes) + " planes are not supported.");
    // Only the height's sign means something (the row order); a negative width is no image.
    if (width < 0) return refuse(RST_ERROR_WIDTH, "the width is negative (" + std::to_string(width) + ").");
    // Only these bit counts are known, whether or not the header gives a table size.
    const bool known_bits = bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 16 || bit_count == 24;
    if (!known_bits)
        return refuse(RST_ERROR_BIT_DEPTH, std::to_string(bit_count) + " bits per pixel" +
                                               (compression == kCompressionBitFields ? " in bit fields" : "") +
                                               " are not supported.");
    if (colors_used == 0) {
        if (bit_count <= 8) colors_used = 1u << bit_count;
    } else if (bit_count > 8) {
        colors_used = 0;
    } else if (colors_used > kMaxColors) {
        return refuse(RST_ERROR_INCONSISTENT,
                      "a colour table of " + std::to_string(colors_used) + " entries is more than 8 bits index.");
    }
    if (compression == kCompressionRle8 || compression == kCompressionRle4) {
        // Run-length rows can only be stored bottom-up.
        if (height < 0)
            return refuse(RST_ERROR_INCONSISTENT, "run-length rows cannot be stored top-down (negative height).");
    } else if (compression != kCompressionNone) {
        return refuse(RST_ERROR_UNSUPPORTED_VARIANT, compression == kCompressionBitFields
                                                         ? "compression 3 (bit fields) is not supported."
                                                         : "compression " + std::to_string(compression) +
                                                               " is not supported.");
    }
    if (colors_used > 0) read_colormap(storage);
    if (data_offset == 0) data_offset = static_cast<uint32_t>(storage->tell());
    return status > 0 ? storage->tell() - p0 : 0;
}

void RstReadDIBHeader::read_colormap(InputStorage* storage) {
    RstColormap* map = new (std::nothrow) RstColormap(8, 3, colors_used);
    if (!map || !map->data) {
        delete map;
        rst_report(RST_ERROR_MEMORY, "RstReadBMPHeader::read_colormap()");
        return;
    }
    RstCountedPtr<RstColormap> shared(map);
    for (uint32_t e = 0; e < colors_used; ++e) {
        const int blue = storage->get();
        const int green = storage->get();
        const int red = storage->get();
        if (!core_format) (void)storage->get();  // the reserved byte
        map->data[3 * e] = static_cast<unsigned char>(red);
        map->data[3 * e + 1] = static_cast<unsigned char>(green);
        map->data[3 * e + 2] = static_cast<unsigned char>(blue);
    }
    colormap = shared;
}

const RstHeader& RstReadDIBHeader::rst_header() {
    RstHeader& h = stage_header_;
    h = RstHeader();
    h.width = static_cast<uint32_t>(width);
    h.height = static_cast<uint32_t>(std::llabs(static_cast<long long>(height)));
    switch (bit_count) {
    case 16:
        h.bits_per_sample = 5;
        h.samples_per_pixel = 3;
        break;
    case 24:
        h.bits_per_sample = 8;
        h.samples_per_pixel = 3;
        break;
    default:
        h.bits_per_sample = bit_count;
        h.samples_per_pixel = 1;
        break;
    }
    h.component_kind = RST_COMPONENT_UINT;
    h.color_type = RstColorType::rgb();
    h.encode_type = compression == kCompressionNone ? RST_ENCODE_RAW : RST_ENCODE_BMP_RLE;
    h.colormap = colormap;
    return h;
}
