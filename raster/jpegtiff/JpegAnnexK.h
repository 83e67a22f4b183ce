// The baseline JPEG tables every encoder of the library starts from: the zigzag sequence and
// the example quantisation and Huffman tables of ITU-T T.81 Annex K, one definition for the
// codec, the option tables and the TIFF JPEG writer.
#pragma once

#include <cstdint>

// kJpegZigzag[i]: the natural (row-major) position of the i-th coefficient in zigzag order.
extern const uint8_t kJpegZigzag[64];

// Luminance and chrominance quantisation tables in natural order (K.1, K.2).
extern const uint8_t kJpegAnnexKLuminanceQuant[64];
extern const uint8_t kJpegAnnexKChrominanceQuant[64];

// A Huffman table as a DHT segment carries it: 16 code-length counts and the values by length.
struct JpegHuffmanDefinition {
    uint8_t counts[16];
    const uint8_t* values;
    int value_count;
};

// DC luminance (K.3), DC chrominance (K.4), AC luminance (K.5), AC chrominance (K.6).
extern const JpegHuffmanDefinition kJpegAnnexKDcLuminance;
extern const JpegHuffmanDefinition kJpegAnnexKDcChrominance;
extern const JpegHuffmanDefinition kJpegAnnexKAcLuminance;
extern const JpegHuffmanDefinition kJpegAnnexKAcChrominance;
