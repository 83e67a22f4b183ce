// CodecStream: the one plain record through which the pipeline drives its function-style
// coders (the JPEG and JBIG encoders and decoders, the LZW and GIF decoders, the colour
// transformer): status, then describe, row and close. A coder embeds it at the start of its own
// record. KestrinParams is the image description the coders exchange through describe.
#pragma once

#include <cstdint>

class RstColorType;

struct KestrinParams {
    uint32_t width;
    uint32_t height;
    uint32_t format;  // bits per pixel << 16 | colour code
    // Pixel layout: kKestrinLayoutFromStage as produced here; the four filler layouts mean
    // three colour bytes and one filler byte per pixel.
    uint32_t layout;
    // A planar 3 × 256 colour table (channel 0 first), or none. A native pointer: the record
    // never leaves the process.
    const unsigned char* table;
};

struct CodecStream {
    int32_t status;  // the result of creation: 1 usable, 0 or below the failure
    // Readers fill a KestrinParams; encoders read their own description block (and may fill
    // parts of it in). 1 on success.
    int (*describe)(CodecStream* self, void* description);
    // Readers fill the row, encoders take it (and only read it). 1 for a row.
    int (*row)(CodecStream* self, unsigned char* row);
    // Finishes the coded data and frees the record and what it owns; 1, or the failure.
    int (*close)(CodecStream* self);
};

constexpr uint32_t kKestrinLayoutFromStage = 0x00010200;

// A record that only carries status: describe and row answer it, close frees it (1; -2 for
// none). None only without memory.
CodecStream* JpegCodec_ErrorStream(int status);

// The 16-bit colour code of a colour type in the format word (0xFFFF for a type without one),
// and back (RstColorType::none() for an unknown code).
uint16_t kestrin_color_code(const RstColorType* type);
const RstColorType* kestrin_color_type(uint16_t code);
