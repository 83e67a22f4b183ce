// The JPEG decoder's working record: buffered input, bit buffer, frame and scan, the damage
// notes of scans with restart intervals, the coefficient store and the output geometry. The
// decoder's own sources share it (marker segments, entropy decoding, reconstruction, colour and
// the row interface); nobody else includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg_codec_context.h"
#include "jpeg_decode_kernels.h"
#include "jpeg_decoder.h"

namespace jpeg_decode {

constexpr size_t kInputBufferSize = 8192;

enum Marker : int {
    kSOF0 = 0xC0, kSOF1 = 0xC1, kSOF2 = 0xC2, kDHT = 0xC4, kDAC = 0xCC, kRST0 = 0xD0, kRST7 = 0xD7,
    kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kDQT = 0xDB, kDNL = 0xDC, kDRI = 0xDD, kAPP0 = 0xE0,
    kAPP1 = 0xE1, kAPP14 = 0xEE, kAPP15 = 0xEF, kCOM = 0xFE,
};

constexpr int kFastBits = 10;
constexpr int32_t kFastEnd = 0x80;
constexpr int kSkipBits = 12;

struct SkipEntry {
    int bits, advance;
    bool end;
};
inline SkipEntry skip_entry(uint16_t e) { return {e & 31, e >> 5 & 127, (e >> 12) != 0}; }

struct HuffDecode {
    // 9-bit look-ahead: length << 8 | value, 0 for codes longer than 9 bits.
    uint16_t look[512];
    // AC tables: 10-bit look-ahead of a code with its value bits where both fit: value << 16 |
    // run << 8 | bits taken, or kFastEnd | bits taken for the end of block; 0 where they do not
    // fit, and for the run of 16.
    int32_t fast[1 << kFastBits];
    // AC tables of blocks whose coefficients are only passed over (build_ac_skip): for
    // kSkipBits of look-ahead, the codes and value bits it holds whole, up to and including an
    // end of block: the bits they take, the coefficients they advance over and whether the last
    // ends the block (skip_entry); 0 where not even one fits. Undefined until built.
    uint16_t skip[1 << kSkipBits];
    int32_t maxcode[18];
    int32_t valoffset[18];
    uint8_t values[256];
    bool present;
};

struct Component {
    int id, h, v, tq, dc, ac;
    uint32_t bw, bh;            // blocks in the coefficient grid per row and column (MCU padded)
    uint32_t cover_w, cover_h;  // blocks that cover the component's own samples
    int32_t pred;
    int factor;   // the block comes out 8 / factor samples a side
    int hshift, vshift;  // output pixels per sample, as shifts (or -1: mapped by table)
    uint8_t* plane;  // one MCU row at the reduced size
    size_t stride;
    uint32_t* xmap;  // per output column the plane column, where no shift does
    bool dc_only;    // a single scan's block whose transform reads its DC alone
    JpegIdctTable idct;
};

// The signed value that s bits (1..15) of a code's magnitude category give.
inline int extend(uint32_t v, int s) {
    return v < (1u << (s - 1)) ? int(v) - int((1u << s) - 1) : int(v);
}

}  // namespace jpeg_decode

struct JpegDecoderState {
    // Input.
    uint8_t buffer[jpeg_decode::kInputBufferSize];
    size_t fill, pos;
    int64_t left;
    // Bits.
    uint64_t acc;
    int nbits;
    int virt;    // zero bits at the bottom of acc that the data did not hold
    int marker;  // pending marker code, -1 at the end of the data, 0 none
    // Frame.
    int sof;
    int progressive;
    uint32_t width, height;
    int nf;
    jpeg_decode::Component comp[4];
    int hmax, vmax;
    uint32_t mcux, mcuy;
    uint32_t restart_interval;
    uint16_t quant[4][64];  // natural order
    bool quant_present[4];
    jpeg_decode::HuffDecode dc[4], ac[4];
    // Scan.
    int ns;
    int scan[4];
    int ss, se, ah, al;
    uint32_t eobrun;
    uint32_t restart_todo;
    // Damage, recovered from as libjpeg recovers: the interval being decoded and the number of
    // the restart marker due at its end; whether damage was found in the scan; the MCU whose
    // blocks first took bits past the data (zeros from then on; UINT32_MAX for none), after which
    // MCUs keep zero coefficients to the interval's end.
    uint32_t interval;
    int next_rst;
    bool scan_damaged;
    uint32_t starved_at;
    // Damage since the last warning: the MCU it was first found at, the output rows it spans,
    // whether no restart marker followed it (the rest of the scan is fill) and whether the data
    // ended inside the scan.
    bool damage_pending;
    bool lost_to_end;
    bool data_ended;
    uint32_t damage_mcu;
    uint32_t damage_first, damage_last;
    // The decoder's words on its last warning, or on a feature it refused.
    char message[128];
    // Coefficients: two blocks (single sequential scan) or the whole frame.
    int16_t* coefs[4];
    // Where the last sequential block decoded put its coefficients: a single scan's block
    // is cleared after its transform at those places only, not whole before each decode.
    uint8_t written[64];
    int written_count;
    // Progressive and multi-scan frames keep every coefficient: a frame that needs more bytes
    // than this is refused before any is allocated, however few bytes its file holds.
    uint64_t coefficient_bound;
    bool whole_frame;
    bool scans_done;
    // A single scan's planes hold the flat samples of blocks of zeros, written once for every
    // MCU row lost for the rest of the scan.
    bool planes_flat;
    // Output.
    int scale;
    int luma_only;
    int source_mode, output_mode;
    int out_components;
    uint32_t out_width, out_height;
    uint32_t rows_per_band;
    uint32_t mcu_row;          // next MCU row to decode
    uint32_t rows_in_mcu_row;  // output rows of one MCU row
    uint32_t row_in_mcu;       // next row inside the decoded MCU row
    uint32_t rows_out;
    int failure;
    int kinds_mask;
    int marker_kind;
    int app_count;
    JpegThumbnailRecord thumbnail;
    bool nested;      // a probe's decoder: probes no thumbnail of its own
    bool probe_only;  // headers and geometry, nothing allocated for decoding
    int32_t x_density, y_density;
    int units;
    bool jfif;
    bool adobe;           // an Adobe APP14 segment was read
    int adobe_transform;  // its colour transform: 0 none (RGB), 1 YCbCr
    char* comment;
    size_t comment_size;
    uint8_t* line[4];  // one row per component, full output width
    uint8_t* rgb;      // a YCCK frame's row as RGB, before its inversion to CMY
    const JpegDecodeKernels* kernels;
};

namespace jpeg_decode {
using D = JpegDecoderState;
}  // namespace jpeg_decode
