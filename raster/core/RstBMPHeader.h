// RstBMPHeader: the fields of a BMP file header and info header, with the colour table as a
// shared colour map; the record the BMP writer fills and the BMP reader reads into.
#pragma once

#include <cstdint>

#include "RstColormap.h"
#include "RstCountedPtr.h"
#include "RstPrivateHeader.h"

struct RstBMPTypes {
    uint16_t type = 0;  // 0x424D ("BM" read as a big-endian word) in a valid file
};

struct RstBMPFileHeader {
    uint32_t file_size = 0;
    uint32_t reserved = 0;
    uint32_t data_offset = 0;  // from the start of the file to the first stored row
};

struct RstBMPInfo {
    uint32_t header_size = 0;
    int32_t width = 0;
    int32_t height = 0;  // positive: the bottom row is stored first
    uint16_t planes = 0;
    uint16_t bit_count = 0;
    uint32_t compression = 0;  // 0 none, 1 BI_RLE8, 2 BI_RLE4
    uint32_t image_size = 0;
    int32_t x_pixels_per_metre = 0;
    int32_t y_pixels_per_metre = 0;
};

struct RstBMPInfoHeader {
    int32_t core_format = 0;  // the 12-byte core header, whose table entries have 3 bytes
    uint32_t colors_used = 0;
    uint32_t colors_important = 0;
};

class RstBMPHeader : public RstPrivateHeader, public RstBMPTypes, public RstBMPFileHeader, public RstBMPInfo,
                     public RstBMPInfoHeader {
public:
    enum : uint32_t { kCompressionNone = 0, kCompressionRle8 = 1, kCompressionRle4 = 2, kCompressionBitFields = 3 };

    // 8 bits, 3 components (red, green, blue) per entry; empty without a table.
    RstCountedPtr<RstColormap> colormap;
    // 1 while the record is valid, else the negative status that made it invalid.
    int32_t status = 1;
};
