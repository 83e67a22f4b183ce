// JbigCodec: the bottom layer of ITU-T T.82 (JBIG) for one image in one direction: one
// resolution layer, stripes of L0 lines, 1 to 35 bit-planes, the two- and three-line templates
// with the adaptive-template pixel, typical prediction, and on the reading side the floating
// markers NEWLEN, ATMOVE and COMMENT. A plain structure with free functions; it knows nothing of
// the raster stages and allocates nothing: the channels give it a byte sink or source.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    JBIG_MAX_PLANES = 36,        // plane records; the parameter check allows 35
    JBIG_MAX_WIDTH = 32768,      // pixels per line
    JBIG_LINE_BYTES = 4096,      // JBIG_MAX_WIDTH / 8
    JBIG_LINE_MARGIN = 20,       // zero bytes before a line: template and AT pixels left of it read 0
    JBIG_LINE_TAIL = 8,          // zero bytes after a line
    JBIG_MAX_AT_MOVES = 64,
    JBIG_LINE_BUFFERS = 1 + 2 * JBIG_MAX_PLANES,
};

// Modes.
enum : int32_t { JBIG_MODE_T85 = 0, JBIG_MODE_T43 = 3 };

// BIH bits.
enum : uint8_t {
    JBIG_ORDER_SMID = 0x01,
    JBIG_ORDER_ILEAVE = 0x02,
    JBIG_OPTION_TPBON = 0x08,
    JBIG_OPTION_VLENGTH = 0x20,
    JBIG_OPTION_LRLTWO = 0x40,
};

// Error numbers (0: none). jbig_status gives the status the channels report for each.
enum : int32_t {
    JBIG_ERR_CHECK = 1,
    JBIG_ERR_STATE = 3,
    JBIG_ERR_IO = 4,
    JBIG_ERR_ABORT = 5,
    JBIG_ERR_NO_MARKER = 7,
    JBIG_ERR_AT_MOVES = 8,
    JBIG_ERR_NEWLEN = 9,
    JBIG_ERR_DL = 10,
    JBIG_ERR_D = 11,
    JBIG_ERR_P = 12,
    JBIG_ERR_XD = 13,
    JBIG_ERR_YD = 14,
    JBIG_ERR_L0 = 15,
    JBIG_ERR_MX = 16,
    JBIG_ERR_MY = 17,
    JBIG_ERR_AT_TX = 18,
    JBIG_ERR_AT_TY = 19,
};

// States: bit 0x8000 the encoder, 0x4000 the decoder.
enum : uint32_t {
    JBIG_ENC_INIT = 0x8001,
    JBIG_ENC_HEADER = 0x8002,
    JBIG_ENC_STRIPE_END = 0x8004,
    JBIG_ENC_STARTED = 0x8008,
    JBIG_ENC_IN_STRIPE = 0x8010,
    JBIG_ENC_FINISHED = 0x8020,
    JBIG_DEC_INIT = 0x4001,
    JBIG_DEC_HEADER = 0x4002,
    JBIG_DEC_SDNORM = 0x4004,
    JBIG_DEC_STARTED = 0x4008,  // also: the stripe ended with SDRST
    JBIG_DEC_IN_STRIPE = 0x4010,
    JBIG_DEC_FINISHED = 0x4020,
};

// The check values jbig_init_* expect besides sizeof(JbigCodec).
enum : int32_t { JBIG_CHECK_VERSION = 1, JBIG_CHECK_KIND = 4 };

struct JbigAtMove {
    uint32_t y;  // line within the stripe from which the move holds
    int32_t tx;
    int32_t ty;
};

struct JbigAtList {
    uint32_t count;
    JbigAtMove moves[JBIG_MAX_AT_MOVES];
};

struct JbigPlane {
    uint8_t reset_pending;
    uint8_t prev_lntp;
    JbigAtList at;       // moves waiting for this plane's current stripe, by y
    int32_t at_tx;       // current AT position; 0, 0 is the default place
    int32_t at_ty;
    // Arithmetic coder registers (T.82's software conventions).
    uint32_t a;
    uint32_t c;
    int32_t ct;
    uint32_t sc;         // encoder: stacked 0xFF bytes
    int32_t buffer;      // encoder: held-back byte; 256 = none
    uint32_t zeros;      // encoder: 0x00 output bytes not yet written
    uint8_t states[1024];  // bits 0-6 the probability state, bit 7 the more probable symbol
    uint16_t above;      // line buffers: the line above and the line two above
    uint16_t above2;
};

struct JbigCodec;
// The encoder's byte sink; records JBIG_ERR_IO through jbig_fail when it cannot write.
typedef void (*JbigSink)(JbigCodec* codec, int byte, void* user);
// The decoder's byte source: the next byte, or jbig_fail(JBIG_ERR_IO) and 0 when there is none.
typedef int (*JbigSource)(JbigCodec* codec, void* user);

struct JbigCodec {
    int32_t error;
    int32_t mode;
    uint32_t state;
    uint8_t dl, d, p, mx, my, order, options;
    uint32_t xd, yd, l0;
    uint32_t y;       // line within the current plane
    uint32_t stripe;
    uint32_t plane;
    JbigPlane planes[JBIG_MAX_PLANES];
    JbigAtList pending;
    uint16_t current;  // the current line buffer
    JbigSink sink;
    void* sink_user;
    JbigSource source;
    void* source_user;
    uint8_t pushed[8];  // the decoder's push-back stack
    uint32_t pushed_count;
    uint8_t lines[JBIG_LINE_BUFFERS][JBIG_LINE_MARGIN + JBIG_LINE_BYTES + JBIG_LINE_TAIL];
};

// Initialisation: check values JBIG_CHECK_VERSION, JBIG_CHECK_KIND and sizeof(JbigCodec), else
// error 1 and nothing else done.
int jbig_init_encoder(JbigCodec* codec, int32_t mode, int32_t check1, int32_t check2, size_t check3);
int jbig_init_decoder(JbigCodec* codec, int32_t mode, int32_t check1, int32_t check2, size_t check3);

// Setters: before the header only (else error 3).
int jbig_set_size(JbigCodec* codec, uint32_t xd, uint32_t yd);
int jbig_set_l0(JbigCodec* codec, uint32_t l0);
int jbig_set_planes(JbigCodec* codec, uint32_t p);
int jbig_set_mx(JbigCodec* codec, uint32_t mx);
int jbig_set_order(JbigCodec* codec, uint32_t order);
int jbig_set_options(JbigCodec* codec, uint32_t options);
int jbig_set_output(JbigCodec* codec, JbigSink sink, void* user);
int jbig_set_input(JbigCodec* codec, JbigSource source, void* user);

// Encoder: validate and write the 20-byte BIH; start; code one line of (XD + 7) / 8 bytes of the
// plane the sequencing asks for (0 and nothing once the image is complete); finish.
int jbig_write_header(JbigCodec* codec);
int jbig_encode_line(JbigCodec* codec, const uint8_t* line);
// Decoder: read and validate the BIH; deliver the next line of the plane the sequencing gives
// (0 and the bytes untouched once complete or failed).
int jbig_read_header(JbigCodec* codec);
int jbig_decode_line(JbigCodec* codec, uint8_t* line);
// Both directions.
int jbig_start(JbigCodec* codec);
int jbig_finish(JbigCodec* codec);

// Records err unless an error is already recorded; returns the recorded error.
int jbig_fail(JbigCodec* codec, int32_t err);

// Accessors: 0 while an error is recorded.
uint32_t jbig_width(const JbigCodec* codec);
uint32_t jbig_height(const JbigCodec* codec);
uint32_t jbig_l0(const JbigCodec* codec);
uint32_t jbig_planes(const JbigCodec* codec);
uint32_t jbig_order(const JbigCodec* codec);
int32_t jbig_error(const JbigCodec* codec);
uint32_t jbig_plane(const JbigCodec* codec);
// The current line while one is due, else YD.
uint32_t jbig_line(const JbigCodec* codec);
// y mod L0 while a line is due, else L0.
uint32_t jbig_line_in_stripe(const JbigCodec* codec);

// The channel status of an error number: -3, -11 or -2, 0 outside 1 to 19.
int jbig_status(int32_t err);
// What a decoder channel's open reports for an error number: jbig_status's answer, except
// JBIG_STATUS_LAYERS for a stream coded in resolution layers (DL or D above 0), which is a kind
// of JBIG this codec does not decode rather than a damaged header.
enum : int { JBIG_STATUS_LAYERS = -14 };
int jbig_open_status(int32_t err);
