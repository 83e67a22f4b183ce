// jpeg_codec: the library's own JPEG codec as a plain function library. Every encoder, decoder
// and table set is one JpegCodecContext; memory comes from a caller's allocator, bytes move
// through a caller's stream callbacks, every operation returns an integer status and nothing
// throws. This header holds what the encoder and the decoder share, and the encoder.
#pragma once

#include <cstddef>
#include <cstdint>

struct JpegCodecContext;

enum JpegCodecStatus : int {
    kJpegOk = 1,
    kJpegPrimitiveFailed = 0,
    kJpegMemory = -1,
    kJpegArgument = -2,
    kJpegMalformed = -3,
    kJpegIo = -11,
    kJpegNotJpeg = -12,
    kJpegUnsupported = -14,
    kJpegTooLarge = -17,        // a frame that needs more coefficient memory than the decoder's bound
    kJpegDamaged = 13,          // damaged or cut entropy data, decoding went on; a warning
    kJpegNoResolution = 100,    // decoder headers read without a resolution; a success
    kJpegNotStarted = -9997,    // a row before JpegCodec_StartEncoder
    kJpegTooManyRows = -9998,   // a row past the height
};

// The coefficient bytes a decoder keeps at most for a progressive or multi-scan frame, unless its
// caller sets another bound: those of the largest page the device scans, A3 (297 × 420 mm) at
// the scanner's 600 dpi with three components at full size (7016 × 9922 pixels, about 418 MB).
constexpr uint64_t kJpegCoefficientBoundDefault = uint64_t{(7016 + 7) / 8} * ((9922 + 7) / 8) * 3 * 64 * 2;

struct JpegCodecAllocator {
    void* (*allocate)(void* user, size_t size);  // null on failure
    void (*release)(void* user, void* block);
};

struct JpegCodecOutputOps {
    int (*put_byte)(void* user, int value);  // nonzero when written
    int32_t (*write_block)(void* user, const uint8_t* buffer, int32_t count);  // bytes written
    int64_t (*tell)(void* user);
    int (*seek)(void* user, int64_t position);  // absolute
};

struct JpegCodecInputOps {
    int (*get_byte)(void* user);  // 0..255, -1 at the end
    int32_t (*read_block)(void* user, uint8_t* buffer, int32_t count);  // bytes read, 0 failure
    int64_t (*tell)(void* user);
    int (*seek)(void* user, int64_t position);  // absolute; negative on failure
};

// Called after SOI so the caller can write application segments through the same output
// callbacks: 1 stops, 2 calls again with the same index, another positive value calls with the
// next index (0..15), zero or below aborts the header with that status.
using JpegMarkerCallback = int (*)(void* user, int index);

// A Huffman table as the codec keeps it: per symbol its (length, code), the DHT counts and
// values, and the decoder's per-length first value, first code and last code.
struct JpegHuffmanRecord {
    int32_t (*codes)[2];  // [symbol] = {length, code}; length 0: no code
    uint8_t* counts;      // 16
    uint8_t* values;      // as many as the counts add up to
    int32_t valptr[16];
    int32_t mincode[16];
    int32_t maxcode[16];
    int32_t symbols;      // 16 for DC tables, 256 for AC tables
    void* lookahead;      // decoder only
};

// Contexts and memory. A null allocator means the process heap.
JpegCodecContext* JpegCodec_NewContext(const JpegCodecAllocator* allocator, void* user);
JpegCodecContext* JpegCodec_NewTableSet(const JpegCodecAllocator* allocator);
// count·size zeroed bytes; null when the allocation fails or the product does not fit.
void* JpegCodec_Calloc(JpegCodecContext* context, size_t count, size_t size);
void JpegCodec_Free(JpegCodecContext* context, void* block);
void* JpegCodec_DefaultAllocate(void* user, size_t size);
void JpegCodec_DefaultRelease(void* user, void* block);

// Byte-level streams over the context's callbacks.
int JpegCodec_PutByte(JpegCodecContext* context, int value);
// The high byte, then the low byte only if that went; 1 when both were written, else 0.
int JpegCodec_PutWord(JpegCodecContext* context, int value);
int32_t JpegCodec_PutBytes(JpegCodecContext* context, const uint8_t* buffer, int32_t count);
int64_t JpegCodec_Tell(JpegCodecContext* context);
int JpegCodec_Seek(JpegCodecContext* context, int64_t position);
int JpegCodec_GetByte(JpegCodecContext* context);
// 0..65535, high byte first; -1 only at the end of the data, so a stored 0xFFFF stays a word.
int32_t JpegCodec_GetWord(JpegCodecContext* context);
int32_t JpegCodec_GetBytes(JpegCodecContext* context, uint8_t* buffer, int32_t count);
void JpegCodec_SetInput(JpegCodecContext* context, const JpegCodecInputOps* ops);

// 1, 13, -1, -2, -3, -11, -12 and -14 unchanged, 0 for every other status.
int JpegCodec_MapStatus(int status);

// Process-wide default quantisation tables (natural order): T.81 K.1 for selector 0, K.2
// otherwise, until replaced. They carry no lock: callers that change them serialise against
// encoder creation (the JPEG glue's guard does).
const uint32_t* JpegCodec_DefaultQuantTable(int selector);
void JpegCodec_LoadDefaultTables(const uint32_t* luminance, const uint32_t* chrominance);
void JpegCodec_ReloadDefaultTables();

// Fills record with the canonical code of counts and values through the context's allocator:
// 1, -1 memory (nothing left allocated), -2 more values than symbols, a value outside the
// symbol range or a code that does not fit its length.
int JpegCodec_BuildHuffmanTable(JpegCodecContext* context, JpegHuffmanRecord* record, const uint8_t* counts,
                                const uint8_t* values, int symbols);
void JpegCodec_FreeHuffmanTable(JpegCodecContext* context, JpegHuffmanRecord* record);

// The shared range-limit table of the decoders: 2,048 entries, built once.
int JpegCodec_InitTables(const JpegCodecAllocator* allocator, void* user);
void JpegCodec_FreeTables(const JpegCodecAllocator* allocator, void* user);
int JpegCodec_Startup();
void JpegCodec_Shutdown();
// Builds the table with the context's allocator when it does not exist yet and points the
// context at its entry 640; -1 without memory.
int JpegCodec_AttachRangeLimit(JpegCodecContext* context);
const int32_t* JpegCodec_RangeLimit(const JpegCodecContext* context);
// A level-shifted sample limited to 0..255 through the table centre: below -128 gives 0,
// above 127 gives 255; indexes past the table's ends are tested first, never read.
int32_t JpegCodec_LimitSample(const int32_t* centre, int32_t sample);

// The encoder. width 1..65535; height 0 when not known (it is then taken at close); components
// 1 or 3; kind 0 4:4:4, 1 4:2:2, 2 4:2:0, 3 4:1:1 (0 with one component); quality 0..100;
// convert 1 when three-component rows are RGB to be coded as YCbCr. table_positions (nine) and
// restart_out may be null. Null on failure with the status in status_out (-2 arguments, -1
// memory); nothing is written then.
JpegCodecContext* JpegCodec_CreateEncoder(const JpegCodecOutputOps* output, const JpegCodecAllocator* allocator,
                                          JpegMarkerCallback markers, void* user, uint32_t width, uint32_t height,
                                          int32_t x_density, int32_t y_density, int components, int kind,
                                          int quality, int convert, int32_t* table_positions, int32_t* restart_out,
                                          int* status_out);
// Identifies the three components of an untransformed RGB stream as 'R', 'G', 'B' (the
// identifiers readers take as RGB) instead of 0, 1, 2; before the start.
void JpegCodec_SetRGBComponentIds(JpegCodecContext* context);
// Codes all three components on the luminance tables (quantisation and Huffman), as libjpeg
// codes RGB kept as it is; before the start.
void JpegCodec_SetOneTableSet(JpegCodecContext* context);
// Writes SOI, the application segments of the marker callback, DHT, DQT, DRI, SOF0 and SOS.
int JpegCodec_StartEncoder(JpegCodecContext* context);
// One row of width pixels, components bytes each, interleaved. 1, the status of the MCU row it
// completed, -9997 before the start, -9998 past the height.
int JpegCodec_WriteRow(JpegCodecContext* context, const uint8_t* row);
// Completes a stream cut short (the frame height becomes the rows written), then frees
// everything; 1 or the first failure. A null context gives 1.
int JpegCodec_CloseEncoder(JpegCodecContext* context);
