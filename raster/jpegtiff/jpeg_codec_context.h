// The JpegCodecContext record: the working state of one encoder, decoder or table set. Only
// the codec's own sources include this; everyone else holds the context as an opaque pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg_block_kernels.h"
#include "jpeg_codec.h"

// Where one component's samples sit in the row buffer.
struct JpegComponentBuffer {
    size_t width;        // samples per row
    size_t rows;
    size_t stride;       // bytes per row
    uint8_t* mcu_start;  // first sample of the current MCU
    uint8_t* cursor;     // where the next row goes
    size_t mcu_advance;  // bytes from one MCU to the next
};

constexpr size_t kJpegEntropyBufferSize = 16384;
// The coder's unstuffed bytes, stuffed into the entropy buffer when this fills: at most twice
// as many, so an empty entropy buffer always takes them.
constexpr size_t kJpegRawBufferSize = kJpegEntropyBufferSize / 2;

struct JpegCodecContext {
    // Geometry and sampling.
    uint32_t width;
    uint32_t height;  // 0xFFFF: known at close
    int32_t x_density;
    int32_t y_density;
    uint8_t h_ratio[3];
    uint8_t v_ratio[3];
    int16_t nf;
    int kind;
    int convert;
    bool rgb_ids;  // components identified 'R', 'G', 'B' rather than 0, 1, 2
    bool one_table_set;  // every component on tables 0 (else the chroma on tables 1)
    int32_t* table_positions;

    // Row buffer: one MCU row, interleaved (or three planes where RGB is converted and for
    // 4:1:1), then the 4:1:1 chroma planes after averaging.
    size_t padded_width;
    uint8_t* row_buffer;
    uint8_t* planes[3];
    uint8_t* chroma[2];
    JpegComponentBuffer buffers[3];
    int32_t buffered_rows;

    // MCU geometry.
    int h[3];
    int v[3];
    int blocks_per_mcu;
    uint32_t mcu_width;
    uint32_t mcu_height;
    uint32_t mcus_per_row;
    uint32_t mcu_rows;
    int16_t (*blocks)[64];

    // Quantisation and entropy coding.
    const JpegKernels* kernels;
    uint32_t quant[2][64];
    JpegForwardQuant forward[2];
    JpegHuffmanRecord huffman[4];  // DC 0, DC 1, AC 0, AC 1
    int32_t sized_codes[4][256][2];  // the encoder's, as the block coder takes them
    JpegBlockCoding coding[3];       // each component's predictor and sized codes
    int32_t last_dc[3];
    uint32_t restart_interval;
    uint32_t mcus_in_interval;
    uint32_t restart_counter;
    uint8_t* entropy;     // stuffed bytes waiting to be written
    size_t entropy_fill;
    uint8_t* raw;         // the coder's bytes before stuffing
    JpegBitWriter bits;   // writing into raw
    int64_t height_position;

    // Progress.
    uint32_t rows_written;
    int started;
    int complete;
    int failure;  // first failure of the output, sticky

    // Decoder range limiting.
    const int32_t* range_limit;

    // Callbacks.
    JpegMarkerCallback markers;
    void* user;
    JpegCodecAllocator allocator;
    JpegCodecOutputOps output;
    JpegCodecInputOps input;

    // A table set's tables (table sets only): quantisation tables of 65 entries (64 in natural
    // order, the last unused) and the DC and AC Huffman records, all from the set's allocator.
    uint32_t (*set_quant)[65];
    int32_t set_quant_count;
    JpegHuffmanRecord* set_huffman[2];  // DC, AC
    int32_t set_huffman_count[2];

    // The decoder's own state; null for encoders and table sets. Byte reads of a decoder go
    // through its buffer.
    struct JpegDecoderState* decoder;
};

// The decoder's buffered byte reads, for the shared stream helpers.
int jpeg_decoder_get_byte(JpegCodecContext* context);
int32_t jpeg_decoder_get_bytes(JpegCodecContext* context, uint8_t* buffer, int32_t count);
