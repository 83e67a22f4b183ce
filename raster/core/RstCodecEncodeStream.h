// RstCodecEncodeStream: the C-style record of an encoder that takes lines (the JBIG channels,
// the JPEG encoder): status, then start with the encoder's own description block, write-line
// and close; the writing twin of RstCodecStream.
#pragma once

#include <cstdint>

#include "RstCodecStream.h"

struct RstCodecEncodeStream {
    int32_t status;  // 1 usable; 0 or less: the failure a creation ended with
    // description: the block the encoder reads (KestrinWriteParams for the JBIG channels).
    int (*start)(RstCodecEncodeStream* self, const void* description);  // 1 on success
    int (*write_line)(RstCodecEncodeStream* self, const unsigned char* line);  // 1 on success
    // Finishes the coded data and frees the record; 1, or the failure that spoilt the data.
    int (*close)(RstCodecEncodeStream* self);
};

// A record that only carries status: start and write_line answer it, close frees it. None
// only without memory.
RstCodecEncodeStream* rst_encode_error_stream(int status);

// The block RstWriteKestrinHeader builds for the function-style encoders.
struct KestrinWriteParams {
    RstCodecHeaderRecord params;  // colour_table: planar 3 × 256, or none
    int32_t option_value;         // given by the writer (the T.43 resolution)
    int32_t coding_code;          // kestrin_coding_code of the encode type
    int32_t reserved[3];
};

// The code of an encode type in KestrinWriteParams (-1 for a type without one); bits: bits per
// sample, which tells the BMP writer's two codes apart.
int32_t kestrin_coding_code(int32_t encode_type, int32_t bits_per_sample);
