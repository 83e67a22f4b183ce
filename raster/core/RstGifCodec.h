// The GIF codec stream: GifCodec_ParseHeader reads a GIF87a/GIF89a stream up to its first
// image, GifCodec_Describe tells what that image is, GifCodec_Open delivers its rows (colour
// indices, one byte per pixel) top to bottom through the LZW decoder, interlaced or not.
#pragma once

#include <cstdint>
#include <memory>

#include "RstByteStream.h"
#include "CodecStream.h"

struct GifDescription {
    int32_t status = 0;
    int32_t width = 0;  // of the first image
    int32_t height = 0;
    uint32_t colour_code = 0;  // bits per pixel << 16 | colour code (8, 0x48 or 0x49)
    int32_t interlace = 0;     // 0 or 0x40
    // Planar 3 × 256 (red, green, blue planes); kept only when asked for.
    std::unique_ptr<unsigned char[]> colour_table;
};

// Parses from the stream's position: 1, -12 (not a GIF), -3 (no colour table for the image,
// or a stray byte between blocks) or -1 (no memory). The stream's byte order is restored.
[[nodiscard]] int GifCodec_ParseHeader(RstByteStream* stream, GifDescription* description, bool keep_colour_table);

// The description of the first image (without the table), the stream left where it was;
// none without memory.
std::unique_ptr<GifDescription> GifCodec_Describe(RstByteStream* stream);

// A codec stream of the first image's lines first_line ... (at most line_count), or an
// error stream with the failure's status (the stream then back where it was).
CodecStream* GifCodec_Open(RstByteStream* stream, int first_line, int line_count);

// Interlace buffers beyond this are refused (-14) rather than allocated for a small file.
constexpr int64_t kGifMaxInterlaceBuffer = int64_t{1} << 28;
