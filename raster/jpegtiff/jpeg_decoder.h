// The decoder half of the JPEG codec: sequential and progressive Huffman streams of 8-bit
// samples with one or three components, or four for a caller that asks for CMYK, read through
// caller callbacks and delivered one output row at a time, at full size or scaled by 1/2, 1/4
// or 1/8.
#pragma once

#include <cstdint>

#include "CodecStream.h"
#include "jpeg_codec.h"

struct RstByteStream;

// Colour modes: what a stream holds and what a caller asks for.
enum JpegColourMode : int {
    kJpegModeNotSet = 0,
    kJpegModeRGB = 1,
    kJpegModeYCbCr = 2,
    kJpegModeITULab = 3,
    kJpegModeGray = 4,
    kJpegModeReversedGray = 5,  // a request only
    kJpegModeLstar = 6,
    kJpegModeCMYK = 7,  // four components asked for as CMYK; a stream's only when so asked
    kJpegModeYCCK = 8,  // a four-component stream an Adobe segment marks YCCK; delivered as CMYK
};

// Marker kinds for the accepted-kinds mask.
constexpr int kJpegKindJFIF = 1;
constexpr int kJpegKindFax = 4;

// The mode of a frame code's low 16 bits (kJpegModeNotSet for codes outside the table).
int JpegCodec_ColourModeFromCode(uint32_t frame_code);
// The colour code of a mode, 0xFFFF when it has none.
uint32_t JpegCodec_ColourCode(int mode);

// input is required and data_length (bytes the decoder may read) must not be 0; scale is 1, 2,
// 4 or 8; rows_per_band 0 is the whole image. The marker callback, when given, gets (user, 0)
// after an APP0 marker and (user, 1) after an APP1 marker and consumes the segment through
// JpegCodec_GetByte/GetWord/GetBytes; without it the decoder reads them itself as
// JpegCodec_ReadAPP0/ReadAPP1 do without a source (a JFXX JPEG thumbnail is then probed through
// the input ops when they can tell and seek). Null on failure with the status in status_out.
JpegCodecContext* JpegCodec_CreateDecoder(const JpegCodecInputOps* input, const JpegCodecAllocator* allocator,
                                          JpegMarkerCallback markers, void* user, int output_mode, int kinds_mask,
                                          int luminance_only, int64_t data_length, int scale, uint32_t rows_per_band,
                                          int* status_out);
// Before JpegCodec_ReadHeaders: the coefficient bytes a progressive or multi-scan frame may keep
// (kJpegCoefficientBoundDefault until set). A frame that needs more fails the header reading
// with kJpegTooLarge, nothing allocated for it. 1, or -2 without a decoder.
int JpegCodec_SetCoefficientBound(JpegCodecContext* decoder, uint64_t bytes);
// Reads the segments up to the first scan: 1, 100 (no resolution found) or a failure.
int JpegCodec_ReadHeaders(JpegCodecContext* decoder);
// One output row of OutputWidth · OutputComponents bytes. After a failure the row and every
// later one is mid-gray and the failure is returned again. Damaged or cut entropy data is
// recovered from as libjpeg recovers: codes no table has and runs past a block's end decode as
// its decoder decodes them, the MCUs after the data runs out or reaches a marker keep zero
// coefficients to the interval's end, and decoding resumes at a restart marker as it
// resynchronises; the row that follows the finding returns 13, with the MCU it was found at and
// the rows it spans in JpegCodec_LastMessage.
int JpegCodec_ReadRow(JpegCodecContext* decoder, uint8_t* row);
// The decoder's words on the last warning JpegCodec_ReadRow returned, or on the feature it
// refused (a coding process, sample precision, 16-bit tables or a component count it does not
// have); empty before either.
const char* JpegCodec_LastMessage(const JpegCodecContext* decoder);
int JpegCodec_DestroyDecoder(JpegCodecContext* decoder);

// The thumbnail a JFIF or JFXX segment announces: its size, how its data are coded and where
// they start in the stream (the position its input ops tell, -1 when they cannot). Width 0 is
// none.
struct JpegThumbnailRecord {
    uint32_t width, height;
    uint32_t frame_code;        // (24, 8) RGB, (8, 8) palette indexes, (24, 40) a JPEG stream
    uint32_t layout;            // kKestrinLayoutFromStage for RGB, else 0
    int jpeg;                   // 32 for a JPEG-coded thumbnail, else 0
    int64_t data_position;      // the pixels (after the palette), or the thumbnail's SOI
    int64_t palette_position;   // the 768 palette bytes of frame code (8, 8), else -1
};

struct JpegDecoderInfo {
    uint32_t width, height;  // of the output
    uint32_t frame_width, frame_height;
    int components;  // of the output
    int frame_components;
    int source_mode, output_mode;
    int marker_kind;
    int progressive;
    uint32_t sampling;  // packed sampling word of the frame (ratios)
    int32_t x_density, y_density;
    int density_units;
    const char* comment;  // COM segments joined by line feeds, or null
    JpegThumbnailRecord thumbnail;
};
void JpegCodec_DecoderInfo(const JpegCodecContext* decoder, JpegDecoderInfo* info);
// (output components · 8) << 16 | colour code of the output mode.
uint32_t JpegCodec_FrameCode(const JpegCodecContext* decoder);

// Table sets for decoders (JpegCodec_NewTableSet): the set takes the tables, which come from its
// own allocator (JpegCodec_Calloc on the set; records built with JpegCodec_BuildHuffmanTable on
// it), and frees them with itself. Tables given before are freed first.
void JpegCodec_SetTables(JpegCodecContext* set, uint32_t (*quant)[65], int32_t quant_count, JpegHuffmanRecord* dc,
                         int32_t dc_count, JpegHuffmanRecord* ac, int32_t ac_count);
void JpegCodec_FreeTableSetHuffman(JpegCodecContext* set);
void JpegCodec_FreeTableSet(JpegCodecContext* set);
// Before JpegCodec_ReadHeaders: the decoder starts from copies of the set's tables (identifiers
// 0..3; an all-zero quantisation table or an empty record is none), so the stream's own DQT and
// DHT segments replace the copies and never the set. 1, or -3 for a record the decoder cannot use.
int JpegCodec_AdoptTables(JpegCodecContext* decoder, const JpegCodecContext* set);

// The application segments as the decoding stream's marker callback reads them, from the
// decoder's input (positioned after the marker code). APP0: JFIF densities and thumbnail, JFXX
// thumbnails (a JPEG one is probed over source, which may be null: no size is taken then);
// other APP0 segments are passed over. APP1: the first application segment "G3FAX" of version
// 1994 gives the fax kind and its resolution. 1, 100 (JFIF units 0), or a failure.
int JpegCodec_ReadAPP0(JpegCodecContext* decoder, RstByteStream* source);
int JpegCodec_ReadAPP1(JpegCodecContext* decoder, RstByteStream* source);

// What a probe of a JPEG stream's headers found: the status of its header reading (1, 100 or
// a failure), the frame's size and frame code and its densities.
struct JpegProbeRecord {
    int status;
    uint32_t width, height;
    uint32_t frame_code;
    int32_t x_density, y_density;
};
struct JpegProbeResult {
    JpegProbeRecord image;
    // The stream's own thumbnail, densities scaled by its size over the image's (truncated).
    int has_thumbnail;
    JpegProbeRecord thumbnail;
};
// Reads the headers of the stream at the source's position (which it is left at) through a
// decoder of its own; null when no record can be allocated. Free with JpegCodec_FreeProbe.
JpegProbeResult* JpegCodec_ProbeStream(RstByteStream* source);
void JpegCodec_FreeProbe(JpegProbeResult* result);

// The decoding CodecStream over a byte stream; the status carries the header result. The table
// set may be none; coefficient_bound as JpegCodec_SetCoefficientBound.
// Its marker callback (record, index): index 0 reads APP0, 1 reads APP1, others answer 1.
int JpegCodec_StreamMarkerCallback(void* record, int index);
// JpegCodec_LastMessage of a stream JpegCodec_OpenStream made; empty for any other stream.
const char* JpegCodec_StreamMessage(const CodecStream* stream);
CodecStream* JpegCodec_OpenStream(RstByteStream* source, const JpegCodecContext* table_set,
                                  uint32_t requested_frame_code, int kinds_mask, int luminance_only,
                                  int64_t data_length, int scale, uint32_t rows_per_band,
                                  uint64_t coefficient_bound = kJpegCoefficientBoundDefault);
