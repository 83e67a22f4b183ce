// RstCodecStream: the C-style record through which the library's codec objects pull lines
// from one another (status, then give-header, read-line and release operations), the image
// record they exchange, and the error record a failed open returns.
#pragma once

#include <cstdint>

class RstColorType;

struct RstCodecHeaderRecord {
    uint32_t width;
    uint32_t height;
    uint32_t pixel_format;  // bits per pixel << 16 | colour code
    uint32_t layout;        // 66048 when built from a stage
    // A planar 3 × 256 table (red plane first), or none. A native pointer: the record never
    // leaves the process.
    const unsigned char* colour_table;
};

struct RstCodecStream {
    int32_t status;  // above 0: usable
    int (*get_header)(RstCodecStream* self, RstCodecHeaderRecord* header);
    int (*read_line)(RstCodecStream* self, unsigned char* line);  // 1 for a line
    int (*release)(RstCodecStream* self);                         // frees the record and what it owns
};

constexpr uint32_t kRstCodecLayoutFromStage = 66048;

// A record that only carries status: its get_header and read_line answer it, its release
// frees it. None only without memory.
RstCodecStream* JpegCodec_ErrorStream(int status);

// The 16-bit code of a colour type in the pixel-format word (0xFFFF for a type without one),
// and back (RstColorType::none for an unknown code).
uint16_t rst_colour_code(const RstColorType* type);
const RstColorType* rst_colour_type_of_code(uint16_t code);
