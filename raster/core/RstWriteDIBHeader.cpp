// RstWriteDIBHeader and RstWriteBMPHeader: validation, resolutions, the gray table and the
// little-endian layout on the storage.
#include "RstWriteDIBHeader.h"

#include <new>

#include "OutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

int32_t pixels_per_metre(uint32_t dots_per_inch) {
    return static_cast<int32_t>(static_cast<double>(dots_per_inch) * 39.37007874015748 + 0.5);
}

void put16(unsigned char*& p, uint32_t v) {
    *p++ = static_cast<unsigned char>(v);
    *p++ = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char*& p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p, v >> 16);
}

}  // namespace

RstWriteDIBHeader::RstWriteDIBHeader(const RstHeader& h, uint32_t x_resolution, uint32_t y_resolution)
    : encode_type_(h.encode_type) {
    const auto invalid = [this] { status = RST_ERROR_UNSUITABLE; };
    if (x_resolution == 0 || y_resolution == 0) invalid();
    if (h.width == 0 || h.height == 0) invalid();
    if (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_BMP_RLE) invalid();
    const RstColorType* t = h.color_type;
    if (!t || (!t->is_gray() && !t->is_gray_reverse() && !t->is_rgb())) invalid();
    // The table is written from 8-bit components: a deeper map would be written as garbage.
    if (h.colormap && ((h.colormap->components != 1 && h.colormap->components != 3) || h.colormap->bits != 8))
        invalid();
    // More entries than any pixel depth here can index would only push the rows' offset out.
    if (h.colormap && h.colormap->entries > 65536) invalid();
    if (h.component_kind != RST_COMPONENT_UINT) invalid();
    if ((h.bits_per_sample != 1 && h.bits_per_sample != 4 && h.bits_per_sample != 8) ||
        (h.samples_per_pixel != 1 && h.samples_per_pixel != 3))
        invalid();
    // The file's sizes and offsets are 32-bit: an image they cannot address is refused rather
    // than written with wrapped sizes.
    if (h.width > 0x7FFFFFFFu / 32 || h.height > 0x7FFFFFFFu) invalid();

    bit_count = static_cast<uint16_t>(h.bits_per_sample * h.samples_per_pixel);
    header_size = 40;
    width = static_cast<int32_t>(h.width > 0x7FFFFFFFu ? 0 : h.width);
    height = static_cast<int32_t>(h.height > 0x7FFFFFFFu ? 0 : h.height);
    planes = 1;
    reserved = 0;
    core_format = 0;
    colors_important = 0;
    x_pixels_per_metre = pixels_per_metre(x_resolution);
    y_pixels_per_metre = pixels_per_metre(y_resolution);

    if (h.colormap) {
        colormap = h.colormap;
        colors_used = h.colormap->entries;
    } else {
        colors_used = bit_count == 1 ? 2 : bit_count == 4 ? 16 : bit_count == 8 ? 256 : 0;
        if (colors_used != 0) create_gray_cmap(t && t->is_gray());
    }

    if (h.encode_type == RST_ENCODE_RAW) {
        compression = kCompressionNone;
        const uint64_t size = static_cast<uint64_t>(row_bytes() < 0 ? 0 : row_bytes()) * static_cast<uint32_t>(height);
        if (size > 0x7FFFFFFFu - 14 - 40 - 4ull * 65536) invalid();
        image_size = static_cast<uint32_t>(size);
    } else if (h.encode_type == RST_ENCODE_BMP_RLE) {
        if (bit_count == 8) compression = kCompressionRle8;
        else if (bit_count == 4) compression = kCompressionRle4;
        else invalid();
        image_size = 0;
    } else {
        invalid();
    }
}

void RstWriteDIBHeader::create_gray_cmap(bool ascending) {
    const uint32_t step = bit_count == 1 ? 255 : bit_count == 4 ? 16 : 1;
    RstColormap* map = new (std::nothrow) RstColormap(8, 3, colors_used);
    if (!map || !map->data) {
        delete map;
        rst_report(RST_ERROR_MEMORY, "RstWriteBMPHeader::create_gray_cmap()");
        return;
    }
    for (uint32_t k = 0; k < colors_used; ++k) {
        const uint32_t v = k * step;
        const auto value = static_cast<unsigned char>(ascending ? v : 255 - v);
        map->data[3 * k] = map->data[3 * k + 1] = map->data[3 * k + 2] = value;
    }
    colormap = RstCountedPtr<RstColormap>(map);
}

int RstWriteDIBHeader::write(OutputStorage* storage) {
    const int p0 = storage->tell();
    unsigned char info[40];
    unsigned char* p = info;
    put32(p, 40);
    put32(p, static_cast<uint32_t>(width));
    put32(p, static_cast<uint32_t>(height));
    put16(p, planes);
    put16(p, bit_count);
    put32(p, compression);
    put32(p, image_size);
    put32(p, static_cast<uint32_t>(x_pixels_per_metre));
    put32(p, static_cast<uint32_t>(y_pixels_per_metre));
    put32(p, colors_used);
    put32(p, colors_important);
    bool complete = storage->write(info, sizeof info) == static_cast<int>(sizeof info);
    if (complete && colormap) {
        const RstColormap& map = *colormap;
        // A one-component map is a gray table: each entry is written as its own gray.
        const uint32_t c = map.components;
        for (uint32_t e = 0; e < map.entries && complete; ++e) {
            const unsigned char* v = map.data + static_cast<size_t>(e) * c;
            const unsigned char entry[4] = {v[c == 3 ? 2 : 0], v[c == 3 ? 1 : 0], v[0], 0};
            // A table cut short would shift every row against data_offset: it counts as failed.
            complete = storage->write(entry, 4) == 4;
        }
    }
    if (!complete) {
        storage->move(p0 - storage->tell());
        return 0;
    }
    return storage->tell() - p0;
}

RstWriteBMPHeader::RstWriteBMPHeader(const RstHeader& h, uint32_t x_resolution, uint32_t y_resolution)
    : RstWriteDIBHeader(h, x_resolution, y_resolution) {
    type = 0x424D;
    data_offset = 14 + header_size + colors_used * (core_format ? 3 : 4);
    if (h.encode_type == RST_ENCODE_RAW) file_size = data_offset + image_size;
    else if (h.encode_type == RST_ENCODE_BMP_RLE) file_size = 0;
    else status = RST_ERROR_UNSUITABLE;
    reserved = 0;
}

int RstWriteBMPHeader::write(OutputStorage* storage) {
    const int p0 = storage->tell();
    unsigned char file[14];
    unsigned char* p = file;
    *p++ = 0x42;
    *p++ = 0x4D;
    put32(p, file_size);
    put32(p, reserved);
    put32(p, data_offset);
    if (storage->write(file, sizeof file) != static_cast<int>(sizeof file)) {
        storage->move(p0 - storage->tell());
        return 0;
    }
    const int file_part = storage->tell() - p0;
    const int info_part = RstWriteDIBHeader::write(storage);
    // Without its info header the file header alone is no BMP: report the whole as failed.
    if (info_part == 0) {
        storage->move(p0 - storage->tell());
        return 0;
    }
    return file_part + info_part;
}
