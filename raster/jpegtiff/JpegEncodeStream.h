// JpegEncodeStream: the encoder glue, a CodecStream that creates and starts the JPEG encoder
// from a JpegEncodeParams block, writes the JFIF APP0 or JPEG-fax APP1 segment through the
// encoder's marker callback, and forwards rows and the close. Every codec status it hands on
// goes through JpegCodec_MapStatus.
#pragma once

#include <cstdint>

#include "CodecStream.h"
#include "RstByteStream.h"
#include "RstWriteJPEGKestrinHeader.h"

struct JpegCodecContext;

// Writes the body of an APP1 segment through the stream; 1 or more on success.
using JpegUserApp1 = int (*)(void* data, RstByteStream* output, int index);

struct JpegEncodeStream {
    // kModeAdobeRGB: untransformed RGB, marked so in the standard way (Adobe APP14 with transform
    // 0, components 'R', 'G', 'B'), since readers take three unmarked components as YCbCr.
    enum Mode : int { kModeByColour = 0, kModeJFIF = 1, kModeG3Fax = 4, kModeAdobeRGB = 5, kModeNone = 8 };

    CodecStream head;
    RstByteStream* output;
    int mode;
    uint32_t format;
    JpegUserApp1 user_callback;
    void* user_data;
    int convert;
    bool one_table_set;  // every component on the luminance tables
    JpegCodecContext* encoder;
    int32_t x_density;
    int32_t y_density;
    JpegBaseTables tables;

    // The record (mode by the Mode values, 0 with a user callback), or the error stream with
    // -1 when it cannot be allocated. tables: the base tables loaded, under the guard, together
    // with the encoder's creation; none means the Annex K defaults. one_table_set: three
    // components all coded on the luminance tables.
    static CodecStream* create(RstByteStream* output, JpegUserApp1 callback, void* callback_data, int mode, int convert,
                               const JpegBaseTables* tables, bool one_table_set = false);

    // describe: -3 for a width or height above 65,535 or a pixel size other than 8 or 24 bits;
    // -2 for sampling ratios outside the four sets; then the encoder's creation and start.
    static int describe(CodecStream* self, void* params);
    static int row(CodecStream* self, unsigned char* row);
    static int close(CodecStream* self);

    // The encoder's marker callback: one application segment, then the loop ends.
    static int write_markers(void* self, int index);
    static int write_jfif(JpegEncodeStream* self);
    static int write_g3fax(JpegEncodeStream* self);
    static int write_adobe(JpegEncodeStream* self);
    static int write_user_app1(JpegEncodeStream* self);
};
