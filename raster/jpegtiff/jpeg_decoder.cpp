// The JPEG decoder: buffered input, marker segments, Huffman decoding of sequential and
// progressive scans, the inverse DCT (full and reduced), chroma replication, YCbCr to RGB and
// row output. Every count and length read from the stream is checked against the segment that
// holds it, and every store into the coefficient grid or the planes is inside what was
// allocated for the frame, whatever the stream says.
#include "jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "JpegAnnexK.h"
#include "RstByteStream.h"
#include "jpeg_codec_context.h"
#include "jpeg_decode_kernels.h"

namespace {

constexpr size_t kInputBufferSize = 8192;
constexpr size_t kMaxComment = 65536;
constexpr int kBlockMarker = -9999;

enum Marker : int {
    kSOF0 = 0xC0, kSOF1 = 0xC1, kSOF2 = 0xC2, kDHT = 0xC4, kDAC = 0xCC, kRST0 = 0xD0, kRST7 = 0xD7,
    kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kDQT = 0xDB, kDNL = 0xDC, kDRI = 0xDD, kAPP0 = 0xE0,
    kAPP1 = 0xE1, kAPP14 = 0xEE, kAPP15 = 0xEF, kCOM = 0xFE,
};

constexpr int kFastBits = 10;
constexpr int32_t kFastEnd = 0x80;

struct HuffDecode {
    // 9-bit look-ahead: length << 8 | value, 0 for codes longer than 9 bits.
    uint16_t look[512];
    // AC tables: 10-bit look-ahead of a code with its value bits where both fit: value << 16 |
    // run << 8 | bits taken, or kFastEnd | bits taken for the end of block; 0 where they do not
    // fit, and for the run of 16.
    int32_t fast[1 << kFastBits];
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

}  // namespace

struct JpegDecoderState {
    // Input.
    uint8_t buffer[kInputBufferSize];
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
    Component comp[4];
    int hmax, vmax;
    uint32_t mcux, mcuy;
    uint32_t restart_interval;
    uint16_t quant[4][64];  // natural order
    bool quant_present[4];
    HuffDecode dc[4], ac[4];
    // Scan.
    int ns;
    int scan[4];
    int ss, se, ah, al;
    uint32_t eobrun;
    uint32_t restart_todo;
    // Damage in a scan with restart intervals: the interval being decoded, the number of the
    // restart marker due at its end, whether the rest of it is fill, and whether a marker a
    // search found is pending still to be matched.
    uint32_t interval;
    int next_rst;
    bool lost;
    bool resyncing;
    bool rest_lost;  // a marker of another kind ended the scan's data
    // Output rows damaged since the last warning, and how decoding went on after them.
    bool damage_pending;
    bool lost_to_end;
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
    uint8_t* line[3];  // one row per component, full output width
    const JpegDecodeKernels* kernels;
};

namespace {

using D = JpegDecoderState;

// Input, bounded by the data length. -1 at the end.
int refill(JpegCodecContext* c) {
    D& d = *c->decoder;
    if (d.left <= 0) return 0;
    const int32_t want = int32_t(std::min<int64_t>(d.left, int64_t(kInputBufferSize)));
    int32_t got = 0;
    if (c->input.read_block) {
        got = c->input.read_block(c->user, d.buffer, want);
        if (got < 0) got = 0;
        if (got > want) got = want;
    } else {
        while (got < want) {
            const int b = c->input.get_byte(c->user);
            if (b < 0) break;
            d.buffer[got++] = uint8_t(b);
        }
    }
    if (got == 0) d.left = 0;
    d.left -= got;
    d.fill = size_t(got);
    d.pos = 0;
    return got;
}

inline int next_byte(JpegCodecContext* c) {
    D& d = *c->decoder;
    if (d.pos >= d.fill && refill(c) <= 0) return -1;
    return d.buffer[d.pos++];
}

// The eight-byte step of fill_bits on a copy of the bit buffer: false where it does not apply.
inline bool fill_word(D& d, uint64_t& acc, int& nbits) {
    if (d.marker != 0 || d.fill - d.pos < 8 || nbits > 56) return false;
    uint64_t word;
    std::memcpy(&word, d.buffer + d.pos, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    const int take = (64 - nbits) >> 3;
    // A byte of ones among the first take bytes: those bytes of ~word are zero.
    const uint64_t inverted = ~word;
    const uint64_t zero_bytes = (inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u;
    if ((zero_bytes >> (64 - 8 * take)) != 0) return false;
    acc = take == 8 ? word : (acc << (8 * take)) | (word >> (64 - 8 * take));
    nbits += 8 * take;
    d.pos += size_t(take);
    return true;
}

// Bits: bytes go into acc until 57 or more are there; a marker or the end of the data supplies
// zero bits from then on and remembers why. Where eight bytes are buffered and those taken hold
// no 0xFF, they go in at once.
void fill_bits(D& d, JpegCodecContext* c) {
    if (fill_word(d, d.acc, d.nbits)) return;
    while (d.nbits <= 56) {
        int b = 0;
        if (d.marker != 0) {
            d.virt += 8;
        } else {
            b = next_byte(c);
            if (b < 0) {
                d.marker = -1;
                b = 0;
                d.virt += 8;
            } else if (b == 0xFF) {
                int n;
                do n = next_byte(c);
                while (n == 0xFF);
                if (n == 0) {
                    b = 0xFF;
                } else {
                    d.marker = n < 0 ? -1 : n;
                    b = 0;
                    d.virt += 8;
                }
            }
        }
        d.acc = (d.acc << 8) | uint64_t(b);
        d.nbits += 8;
    }
}

inline int extend(uint32_t v, int s) {
    return v < (1u << (s - 1)) ? int(v) - int((1u << s) - 1) : int(v);
}

// A symbol, or -1 for a code no table entry has; 16 bits or more in acc. Bits is the decoder
// state or a copy of its bit buffer (acc and nbits).
template <class Bits>
inline int decode_filled(Bits& d, const HuffDecode& h) {
    const uint32_t look = uint32_t(d.acc >> (d.nbits - 9)) & 511;
    const int e = h.look[look];
    if (e) {
        d.nbits -= e >> 8;
        return e & 255;
    }
    for (int l = 10; l <= 16; ++l) {
        const int32_t code = int32_t(uint32_t(d.acc >> (d.nbits - l)) & ((1u << l) - 1));
        if (code <= h.maxcode[l]) {
            d.nbits -= l;
            const int32_t index = h.valoffset[l] + code;
            return (index >= 0 && index < 256) ? h.values[index] : -1;
        }
    }
    return -1;
}

// s bits (1..16) as the signed value they code; that many bits in acc.
template <class Bits>
inline int take_value(Bits& d, int s) {
    d.nbits -= s;
    const int32_t v = int32_t(uint32_t(d.acc >> d.nbits) & ((1u << s) - 1));
    return v + (((v - (1 << (s - 1))) >> 31) & (1 - (1 << s)));
}

// The block's status after decoding: bits beyond the data were used.
inline int block_status(int nbits, const D& d) {
    if (nbits >= d.virt) return kJpegOk;
    return d.marker > 0 ? kBlockMarker : kJpegMalformed;
}

// The bit buffer copied for one block's decoding, where the compiler can keep it in registers,
// and put back for the byte-by-byte fill and at the end.
struct BitCopy {
    D& d;
    JpegCodecContext* c;
    uint64_t acc;
    int nbits;
    BitCopy(D& state, JpegCodecContext* context) : d(state), c(context), acc(state.acc), nbits(state.nbits) {}
    void fill() {
        if (fill_word(d, acc, nbits)) return;
        d.acc = acc;
        d.nbits = nbits;
        fill_bits(d, c);
        acc = d.acc;
        nbits = d.nbits;
    }
    void need(int n) {
        if (nbits < n) fill();
    }
    // n bits (0..16), as get_bits gives them.
    uint32_t bits(int n) {
        if (n == 0) return 0;
        need(n);
        nbits -= n;
        return uint32_t(acc >> nbits) & ((1u << n) - 1);
    }
    int symbol(const HuffDecode& h) {
        need(16);
        return decode_filled(*this, h);
    }
    // The block's status, with the buffer put back.
    int done(int status) {
        d.acc = acc;
        d.nbits = nbits;
        return status;
    }
    int finish() { return done(block_status(nbits, d)); }
};

// A status for a feature the decoder does not have, with the words that name it.
int refuse(JpegCodecContext* c, int status, const char* text) {
    std::snprintf(c->decoder->message, sizeof c->decoder->message, "%s", text);
    return status;
}

// The coding process of a frame marker other than SOF0 and SOF2, in words.
int refuse_frame(JpegCodecContext* c, int marker) {
    const char* process = marker == kSOF1                   ? "extended sequential JPEG (SOF1)"
                          : marker == 0xC3                  ? "lossless JPEG (SOF3)"
                          : marker >= 0xC5 && marker <= 0xC7 ? "hierarchical JPEG (SOF5 to SOF7)"
                          : marker >= 0xC9 && marker <= 0xCB ? "arithmetic-coded JPEG (SOF9 to SOF11)"
                                                             : "hierarchical arithmetic-coded JPEG (SOF13 to SOF15)";
    char text[96];
    std::snprintf(text, sizeof text, "%s is not supported", process);
    return refuse(c, kJpegUnsupported, text);
}

int build_huffman(HuffDecode& h, const uint8_t* counts, const uint8_t* values, int total, bool dc) {
    std::memset(&h, 0, sizeof(h));
    if (total > 256) return kJpegMalformed;
    for (int i = 0; i < total; ++i)
        if (dc && values[i] > 15) return kJpegMalformed;
    std::memcpy(h.values, values, size_t(total));
    uint32_t code = 0;
    int at = 0;
    for (int l = 1; l <= 16; ++l) {
        const int n = counts[l - 1];
        h.valoffset[l] = at - int32_t(code);
        h.maxcode[l] = n ? int32_t(code + n - 1) : -1;
        for (int i = 0; i < n; ++i, ++at, ++code) {
            if (code >= (1u << l)) return kJpegMalformed;  // not a prefix code
            if (l <= 9) {
                const uint32_t first = code << (9 - l);
                for (uint32_t k = 0; k < (1u << (9 - l)); ++k) h.look[first + k] = uint16_t(l << 8 | values[at]);
            }
        }
        if (code > (1u << l)) return kJpegMalformed;
        code <<= 1;
    }
    h.maxcode[17] = 0x7FFFFFFF;
    if (!dc) {
        for (uint32_t look = 0; look < (1u << kFastBits); ++look) {
            const int e = h.look[look >> (kFastBits - 9)];
            const int length = e >> 8, rs = e & 255, size = rs & 15;
            if (e && rs == 0) h.fast[look] = kFastEnd | length;
            if (!e || size == 0 || length + size > kFastBits) continue;
            const uint32_t bits = (look >> (kFastBits - length - size)) & ((1u << size) - 1);
            const int32_t value = extend(bits, size);
            h.fast[look] = int32_t(uint32_t(value) << 16) | (rs >> 4) << 8 | (length + size);
        }
    }
    h.present = true;
    return kJpegOk;
}

// Segment reading. Every read is counted against the segment's length.
struct Segment {
    JpegCodecContext* c;
    int32_t left;
    bool ok = true;
    int byte() {
        if (left <= 0) {
            ok = false;
            return 0;
        }
        --left;
        const int b = next_byte(c);
        if (b < 0) {
            ok = false;
            return 0;
        }
        return b;
    }
    int word() {
        const int h = byte();
        return h << 8 | byte();
    }
    void skip() {
        while (left > 0 && ok) byte();
    }
};

int begin_segment(JpegCodecContext* c, Segment& s) {
    const int h = next_byte(c);
    const int l = h < 0 ? -1 : next_byte(c);
    if (l < 0) return kJpegIo;
    const int length = h << 8 | l;
    if (length < 2) return kJpegMalformed;
    s.c = c;
    s.left = length - 2;
    return kJpegOk;
}

int read_dqt(JpegCodecContext* c) {
    D& d = *c->decoder;
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    while (s.left > 0) {
        const int pq_tq = s.byte();
        const int pq = pq_tq >> 4, tq = pq_tq & 15;
        if (pq == 1) return refuse(c, kJpegMalformed, "16-bit quantisation tables are not supported");
        if (pq != 0 || tq > 3) return kJpegMalformed;
        if (s.left < 64) return kJpegMalformed;
        for (int k = 0; k < 64; ++k) d.quant[tq][kJpegZigzag[k]] = uint16_t(s.byte());
        d.quant_present[tq] = true;
    }
    return s.ok ? kJpegOk : kJpegIo;
}

int read_dht(JpegCodecContext* c) {
    D& d = *c->decoder;
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    while (s.left > 0) {
        const int tc_th = s.byte();
        const int tc = tc_th >> 4, th = tc_th & 15;
        if (tc > 1 || th > 3) return kJpegMalformed;
        uint8_t counts[16];
        int total = 0;
        if (s.left < 16) return kJpegMalformed;
        for (auto& n : counts) total += (n = uint8_t(s.byte()));
        if (total > 256 || total > s.left) return kJpegMalformed;
        uint8_t values[256];
        for (int i = 0; i < total; ++i) values[i] = uint8_t(s.byte());
        if (!s.ok) return kJpegIo;
        st = build_huffman(tc ? d.ac[th] : d.dc[th], counts, values, total, tc == 0);
        if (st != kJpegOk) return st;
    }
    return s.ok ? kJpegOk : kJpegIo;
}

int read_dri(JpegCodecContext* c) {
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    if (s.left != 2) return kJpegMalformed;
    c->decoder->restart_interval = uint32_t(s.word());
    return s.ok ? kJpegOk : kJpegIo;
}

// The colour transform of an Adobe APP14 segment ("Adobe", version, two flag words, transform);
// a segment of another kind leaves the decoder as it was.
int read_adobe(JpegCodecContext* c) {
    Segment s;
    const int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    if (s.left >= 12) {
        char name[5];
        for (char& ch : name) ch = static_cast<char>(s.byte());
        if (std::memcmp(name, "Adobe", 5) == 0) {
            for (int i = 0; i < 6; ++i) s.byte();
            c->decoder->adobe = true;
            c->decoder->adobe_transform = s.byte();
        }
    }
    s.skip();
    return s.ok ? kJpegOk : kJpegIo;
}

// What three components hold when no conversion is asked: YCbCr for a JFIF stream, as an Adobe
// segment says, RGB for components identified 'R', 'G', 'B', else YCbCr (libjpeg's reading).
int three_component_mode(const D& d) {
    if (d.jfif) return kJpegModeYCbCr;
    if (d.adobe) return d.adobe_transform == 0 ? kJpegModeRGB : kJpegModeYCbCr;
    if (d.comp[0].id == 'R' && d.comp[1].id == 'G' && d.comp[2].id == 'B') return kJpegModeRGB;
    return kJpegModeYCbCr;
}

// APP0 and APP1 go to the marker callback, which reads them through the decoder; without one
// the decoder reads them itself. APP14 is read for its colour transform; other APPn segments are
// passed over.
int read_app(JpegCodecContext* c, int marker) {
    ++c->decoder->app_count;
    if (marker == kAPP0 || marker == kAPP1) {
        if (c->markers) {
            const int st = c->markers(c->user, marker - kAPP0);
            return st == 0 ? kJpegMalformed : st;
        }
        return marker == kAPP0 ? JpegCodec_ReadAPP0(c, nullptr) : JpegCodec_ReadAPP1(c, nullptr);
    }
    if (marker == kAPP14) return read_adobe(c);
    Segment s;
    const int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    s.skip();
    return s.ok ? kJpegOk : kJpegIo;
}

int read_com(JpegCodecContext* c) {
    D& d = *c->decoder;
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    const size_t n = size_t(s.left);
    const size_t sep = d.comment ? 1 : 0;
    if (d.comment_size + sep + n + 1 <= kMaxComment) {
        auto* grown = static_cast<char*>(JpegCodec_Calloc(c, d.comment_size + sep + n + 1, 1));
        if (!grown) return kJpegMemory;
        if (d.comment) std::memcpy(grown, d.comment, d.comment_size);
        if (sep) grown[d.comment_size] = '\n';
        for (size_t i = 0; i < n; ++i) grown[d.comment_size + sep + i] = char(s.byte());
        JpegCodec_Free(c, d.comment);
        d.comment = grown;
        d.comment_size += sep + n;
    }
    s.skip();
    return s.ok ? kJpegOk : kJpegIo;
}

// A frame whose height is 0 has it in the DNL segment after its first scan: the stream is
// searched for it and put back exactly as it was, buffer included. Without a seekable input
// such a frame cannot be decoded here.
int find_dnl(JpegCodecContext* c, uint32_t& height) {
    D& d = *c->decoder;
    if (!c->input.tell || !c->input.seek) return kJpegUnsupported;
    const int64_t at = c->input.tell(c->user);
    if (at < 0) return kJpegUnsupported;
    auto* saved = static_cast<uint8_t*>(JpegCodec_Calloc(c, kInputBufferSize, 1));
    if (!saved) return kJpegMemory;
    std::memcpy(saved, d.buffer, d.fill);
    const size_t fill = d.fill, pos = d.pos;
    const int64_t left = d.left;
    int status = kJpegMalformed;
    for (;;) {
        int b = next_byte(c);
        if (b < 0) break;
        if (b != 0xFF) continue;
        do b = next_byte(c);
        while (b == 0xFF);
        if (b < 0 || b == kEOI) break;
        if (b != kDNL) continue;
        const int l0 = next_byte(c), l1 = next_byte(c), n0 = next_byte(c), n1 = next_byte(c);
        if (n1 < 0) break;
        height = uint32_t(n0 << 8 | n1);
        status = (l0 << 8 | l1) == 4 && height > 0 ? kJpegOk : kJpegMalformed;
        break;
    }
    const int back = c->input.seek(c->user, at);
    std::memcpy(d.buffer, saved, fill);
    JpegCodec_Free(c, saved);
    d.fill = fill;
    d.pos = pos;
    d.left = left;
    if (back < 0) return kJpegIo;
    return status;
}

int read_sof(JpegCodecContext* c, int marker) {
    D& d = *c->decoder;
    if (d.sof) return kJpegMalformed;
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    const int precision = s.byte();
    d.height = uint32_t(s.word());
    d.width = uint32_t(s.word());
    d.nf = s.byte();
    if (!s.ok) return kJpegIo;
    if (precision == 12) return refuse(c, kJpegMalformed, "12-bit samples are not supported");
    if (precision != 8) return kJpegMalformed;
    // 2 and 4 have no reconstruction here.
    if (d.nf == 4) return refuse(c, kJpegMalformed, "four-component (CMYK or YCCK) JPEG is not supported");
    if (d.nf == 2) return refuse(c, kJpegMalformed, "two-component JPEG is not supported");
    if (d.nf != 1 && d.nf != 3) return kJpegMalformed;
    if (s.left != 3 * d.nf) return kJpegMalformed;
    if (d.width == 0) return kJpegMalformed;
    if (d.height == 0) {
        st = find_dnl(c, d.height);
        if (st != kJpegOk) return st;
    }
    d.hmax = d.vmax = 1;
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        k.id = s.byte();
        const int hv = s.byte();
        k.h = hv >> 4;
        k.v = hv & 15;
        k.tq = s.byte();
        if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4 || k.tq > 3) return kJpegMalformed;
        for (int j = 0; j < i; ++j)
            if (d.comp[j].id == k.id) return kJpegMalformed;
        d.hmax = std::max(d.hmax, k.h);
        d.vmax = std::max(d.vmax, k.v);
    }
    if (!s.ok) return kJpegIo;
    d.sof = marker;
    d.progressive = marker == kSOF2;
    return kJpegOk;
}

int read_sos(JpegCodecContext* c) {
    D& d = *c->decoder;
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    d.ns = s.byte();
    if (!s.ok) return kJpegIo;
    if (d.ns < 1 || d.ns > d.nf || s.left != 2 * d.ns + 3) return kJpegMalformed;
    for (int i = 0; i < d.ns; ++i) {
        const int id = s.byte();
        const int t = s.byte();
        int found = -1;
        for (int j = 0; j < d.nf; ++j)
            if (d.comp[j].id == id) found = j;
        if (found < 0) return kJpegMalformed;
        for (int j = 0; j < i; ++j)
            if (d.scan[j] == found) return kJpegMalformed;
        d.scan[i] = found;
        d.comp[found].dc = t >> 4;
        d.comp[found].ac = t & 15;
        if (d.comp[found].dc > 3 || d.comp[found].ac > 3) return kJpegMalformed;
    }
    d.ss = s.byte();
    d.se = s.byte();
    const int a = s.byte();
    d.ah = a >> 4;
    d.al = a & 15;
    if (!s.ok) return kJpegIo;
    if (d.progressive) {
        if (d.ss > d.se || d.se > 63 || d.ah > 13 || d.al > 13) return kJpegMalformed;
        if ((d.ss == 0) != (d.se == 0) || (d.ss > 0 && d.ns != 1)) return kJpegMalformed;
    } else {
        d.ss = 0;
        d.se = 63;
        d.ah = d.al = 0;
    }
    // The tables this scan uses must be there.
    for (int i = 0; i < d.ns; ++i) {
        const Component& k = d.comp[d.scan[i]];
        const bool needs_dc = !d.progressive || (d.ss == 0 && d.ah == 0);
        const bool needs_ac = !d.progressive || d.ss > 0;
        if (needs_dc && !d.dc[k.dc].present) return kJpegMalformed;
        if (needs_ac && !d.ac[k.ac].present) return kJpegMalformed;
    }
    d.acc = 0;
    d.nbits = d.virt = 0;
    d.marker = 0;
    d.eobrun = 0;
    d.restart_todo = d.restart_interval;
    d.interval = 0;
    d.next_rst = 0;
    d.lost = d.resyncing = d.rest_lost = false;
    for (auto& k : d.comp) k.pred = 0;
    return kJpegOk;
}

// A marker starting at the current byte; fill bytes are skipped.
int read_marker_code(JpegCodecContext* c) {
    int b = next_byte(c);
    if (b < 0) return kJpegIo;
    if (b != 0xFF) return kJpegMalformed;
    do b = next_byte(c);
    while (b == 0xFF);
    if (b < 0) return kJpegIo;
    if (b == 0) return kJpegMalformed;
    return b;
}

// The next marker after entropy data or between scans: pending first, else the stream is
// searched (bytes that are not markers are passed over).
int next_marker(JpegCodecContext* c) {
    D& d = *c->decoder;
    if (d.marker > 0) {
        const int m = d.marker;
        d.marker = 0;
        return m;
    }
    if (d.marker < 0) return kJpegIo;
    for (;;) {
        int b = next_byte(c);
        if (b < 0) return kJpegIo;
        if (b != 0xFF) continue;
        do b = next_byte(c);
        while (b == 0xFF);
        if (b < 0) return kJpegIo;
        if (b != 0) return b;
    }
}

// The output rows that intervals first..last of the scan cover (last may lie past its end).
void note_damage(D& d, uint32_t first, uint32_t last) {
    uint64_t per_row, unit_rows, num, den;
    if (d.ns == 1) {
        const Component& k = d.comp[d.scan[0]];
        per_row = k.cover_w;
        unit_rows = k.cover_h;
        num = uint64_t(8) * d.vmax;
        den = uint64_t(k.v) * d.scale;
    } else {
        per_row = d.mcux;
        unit_rows = d.mcuy;
        num = d.rows_in_mcu_row;
        den = 1;
    }
    if (per_row == 0 || unit_rows == 0 || d.out_height == 0) return;
    const uint64_t r0 = uint64_t(first) * d.restart_interval / per_row;
    const uint64_t r1 = std::min((uint64_t(last) + 1) * d.restart_interval - 1, per_row * unit_rows - 1) / per_row;
    if (r0 > r1) return;
    const uint32_t out0 = uint32_t(std::min<uint64_t>(r0 * num / den, d.out_height - 1));
    const uint32_t out1 = uint32_t(std::min<uint64_t>(((r1 + 1) * num + den - 1) / den, d.out_height) - 1);
    if (!d.damage_pending) {
        d.damage_pending = true;
        d.lost_to_end = false;
        d.damage_first = out0;
        d.damage_last = out1;
    } else {
        d.damage_first = std::min(d.damage_first, out0);
        d.damage_last = std::max(d.damage_last, out1);
    }
}

// The end of an interval and the start of the next. A clean interval ends on a marker at the
// current byte, whatever its number. After damage (a block that failed, whole bytes the
// interval left unused, no marker at the current byte, or a marker that is no RSTn) the stream
// is searched forward as libjpeg does: the expected restart marker, or one too far from it to
// tell, resumes decoding; one of the next two leaves the intervals before it lost and is taken
// when its turn comes; an earlier one is passed over; any other marker leaves the rest of the
// scan lost and stays for whatever follows the scan.
int restart(JpegCodecContext* c) {
    D& d = *c->decoder;
    const uint32_t ended = d.interval;
    const bool unused_bytes = d.nbits - d.virt >= 8;
    bool damaged = d.lost || d.resyncing || unused_bytes;
    int m = d.marker;
    if (m < 0) return kJpegIo;  // the data ended before the interval's marker: nothing to resume at
    if (m == 0 && !damaged) {
        m = read_marker_code(c);
        if (m == kJpegMalformed) {
            damaged = true;
            m = 0;
        } else if (m < 0) {
            return m;
        }
    }
    d.acc = 0;
    d.nbits = d.virt = 0;
    d.marker = 0;
    d.eobrun = 0;
    for (auto& k : d.comp) k.pred = 0;
    d.restart_todo = d.restart_interval;
    ++d.interval;
    const int expected = kRST0 + d.next_rst;
    d.next_rst = (d.next_rst + 1) & 7;
    if (!damaged && m >= kRST0 && m <= kRST7) return kJpegOk;
    // Bytes before the marker that the interval did not decode: what it holds is suspect.
    if (!d.lost && !d.resyncing && (unused_bytes || m < kSOF0)) note_damage(d, ended, ended);
    for (;;) {
        if (m == 0) {
            m = next_marker(c);
            if (m < 0) return m;
        }
        if (m < kSOF0) {  // no marker a stream holds: searched past
            m = 0;
            continue;
        }
        if (m < kRST0 || m > kRST7) {
            d.marker = m;
            d.lost = d.resyncing = true;
            if (!d.rest_lost) {
                note_damage(d, d.interval, UINT32_MAX);
                d.lost_to_end = d.rest_lost = true;
            }
            return kJpegOk;
        }
        const int ahead = (m - expected) & 7;
        if (ahead == 1 || ahead == 2) {
            d.marker = m;
            d.lost = d.resyncing = true;
            note_damage(d, d.interval, d.interval);
            return kJpegOk;
        }
        if (ahead >= 6) {
            m = 0;
            continue;
        }
        d.lost = d.resyncing = false;
        return kJpegOk;
    }
}

// Block decoders into int16 coefficients in natural order.
//
// Sequential: a code and its value take at most 31 bits, so one fill before each pair serves
// both. Where the block's transform reads only its DC (an eighth-size component, or chroma of a
// luminance-only output), the AC codes are decoded only to be passed over, with the same checks
// and statuses, and nothing but the DC is stored.
template <bool kKeepAc>
int decode_sequential_as(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    BitCopy b(d, c);
    int written = 0;
    auto done = [&](int status) {
        d.written_count = written;
        return b.done(status);
    };
    if (d.whole_frame) d.kernels->clear_block(block);
    b.need(32);
    const int s = decode_filled(b, d.dc[k.dc]);
    if (s < 0) return done(kJpegMalformed);
    if (s) k.pred = int16_t(uint16_t(k.pred + take_value(b, s)));
    block[0] = int16_t(k.pred);
    d.written[written++] = 0;
    const HuffDecode& ac = d.ac[k.ac];
    for (int i = 1; i < 64; ++i) {
        b.need(32);
        const int32_t fast = ac.fast[uint32_t(b.acc >> (b.nbits - kFastBits)) & ((1u << kFastBits) - 1)];
        if (fast) {
            b.nbits -= fast & 31;
            if (fast & kFastEnd) break;
            i += (fast >> 8) & 15;
            if (i > 63) return done(kJpegMalformed);
            if constexpr (kKeepAc) {
                block[kJpegZigzag[i]] = int16_t(fast >> 16);
                d.written[written++] = kJpegZigzag[i];
            }
            continue;
        }
        const int rs = decode_filled(b, ac);
        if (rs < 0) return done(kJpegMalformed);
        const int r = rs >> 4, sz = rs & 15;
        if (sz == 0) {
            if (r != 15) break;
            i += 15;
            continue;
        }
        i += r;
        if (i > 63) return done(kJpegMalformed);
        if constexpr (kKeepAc) {
            block[kJpegZigzag[i]] = int16_t(take_value(b, sz));
            d.written[written++] = kJpegZigzag[i];
        } else {
            b.nbits -= sz;
        }
    }
    return done(block_status(b.nbits, d));
}

int decode_sequential(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    return decode_sequential_as<true>(d, c, k, block);
}

int decode_dc_first(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    BitCopy b(d, c);
    const int s = b.symbol(d.dc[k.dc]);
    if (s < 0) return b.done(kJpegMalformed);
    if (s) k.pred = int16_t(uint16_t(k.pred + extend(b.bits(s), s)));
    block[0] = int16_t(uint16_t(uint32_t(k.pred) << d.al));
    return b.finish();
}

int decode_dc_refine(D& d, JpegCodecContext* c, Component&, int16_t* block) {
    BitCopy b(d, c);
    if (b.bits(1)) block[0] = int16_t(block[0] | (1 << d.al));
    return b.finish();
}

int decode_ac_first(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    if (d.eobrun > 0) {
        --d.eobrun;
        return kJpegOk;
    }
    BitCopy b(d, c);
    const HuffDecode& ac = d.ac[k.ac];
    for (int i = d.ss; i <= d.se; ++i) {
        const int rs = b.symbol(ac);
        if (rs < 0) return b.done(kJpegMalformed);
        const int r = rs >> 4, s = rs & 15;
        if (s == 0) {
            if (r == 15) {
                i += 15;
                continue;
            }
            d.eobrun = (1u << r) + b.bits(r) - 1;
            break;
        }
        i += r;
        if (i > d.se) return b.done(kJpegMalformed);
        block[kJpegZigzag[i]] = int16_t(uint16_t(uint32_t(extend(b.bits(s), s)) << d.al));
    }
    return b.finish();
}

// Whether a block's 64 coefficients are all zero, eight bytes at a time.
inline bool all_zero(const int16_t* block) {
    uint64_t any = 0;
    for (int i = 0; i < 64; i += 4) {
        uint64_t word;
        std::memcpy(&word, block + i, sizeof word);
        any |= word;
    }
    return any == 0;
}

int decode_ac_refine(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    const int p1 = 1 << d.al;
    const int m1 = -p1;
    int i = d.ss;
    BitCopy b(d, c);
    auto correct = [&](int16_t& coef) {
        if (b.bits(1) && (coef & p1) == 0) coef = int16_t(coef >= 0 ? coef + p1 : coef + m1);
    };
    if (d.eobrun == 0) {
        const HuffDecode& ac = d.ac[k.ac];
        for (; i <= d.se; ++i) {
            const int rs = b.symbol(ac);
            if (rs < 0) return b.done(kJpegMalformed);
            int r = rs >> 4;
            const int s = rs & 15;
            int value = 0;
            if (s) {
                if (s != 1) return b.done(kJpegMalformed);
                value = b.bits(1) ? p1 : m1;
            } else if (r != 15) {
                d.eobrun = (1u << r) + b.bits(r);
                break;
            }
            while (i <= d.se) {
                int16_t& coef = block[kJpegZigzag[i]];
                if (coef != 0) {
                    correct(coef);
                } else if (--r < 0) {
                    break;
                }
                ++i;
            }
            if (value) {
                if (i > d.se) return b.done(kJpegMalformed);
                block[kJpegZigzag[i]] = int16_t(value);
            }
        }
    }
    if (d.eobrun > 0) {
        // Most blocks of a run of ends of band hold no coefficient yet: nothing to correct.
        if (i > d.ss || !all_zero(block))
            for (; i <= d.se; ++i) {
                int16_t& coef = block[kJpegZigzag[i]];
                if (coef != 0) correct(coef);
            }
        --d.eobrun;
    }
    return b.finish();
}

using BlockDecoder = int (*)(D&, JpegCodecContext*, Component&, int16_t*);

BlockDecoder block_decoder(const D& d) {
    if (!d.progressive) return decode_sequential;
    if (d.ss == 0) return d.ah == 0 ? decode_dc_first : decode_dc_refine;
    return d.ah == 0 ? decode_ac_first : decode_ac_refine;
}

// Worse of two statuses: a failure stays, else the latest.
inline int worse(int a, int b) { return a < b ? a : b; }

// One block, or its fill when the rest of its interval is lost. A block that fails in a scan
// with restart intervals loses the rest of the interval, to be resumed at a restart marker,
// unless the data has ended; elsewhere the failure is the scan's.
inline int decode_block(D& d, JpegCodecContext* c, BlockDecoder decode, Component& k, int16_t* block) {
    if (!d.lost) {
        const int st = decode == decode_sequential && k.dc_only ? decode_sequential_as<false>(d, c, k, block)
                                                                 : decode(d, c, k, block);
        if (st == kJpegOk) return st;
        if (!d.restart_interval || d.marker < 0) return st;
        d.lost = true;
        note_damage(d, d.interval, d.interval);
    }
    // Sequential blocks are whole in one scan: a lost one is flat. Progressive blocks keep what
    // earlier scans gave them.
    if (!d.progressive) std::memset(block, 0, 64 * sizeof(int16_t));
    return kJpegOk;
}

int next_unit(JpegCodecContext* c) {
    D& d = *c->decoder;
    if (!d.restart_interval) return kJpegOk;
    if (d.restart_todo == 0) {
        const int st = restart(c);
        if (st != kJpegOk) return st;
    }
    --d.restart_todo;
    return kJpegOk;
}

void reconstruct_block(D& d, int ci, const int16_t* block, uint32_t bx, uint32_t v, bool dc_alone = false);

// A single scan's block back to zeros once transformed: a block passed over as lost was zeroed
// whole, any other holds coefficients only where its decoding wrote them.
inline void clear_written(D& d, int16_t* block) {
    for (int i = 0; i < d.written_count; ++i) block[d.written[i]] = 0;
    d.written_count = 0;
}

// One scan's MCUs of MCU rows [first, last) into the grid; rows of the grid are counted from
// grid_row0 (0 for the whole frame, first for one MCU row). A frame of one sequential scan
// keeps no grid: each block is decoded into one block of store and goes into the planes while
// it is in the cache, so the planes always hold the transform of the last blocks decoded at
// each place, as a whole MCU row's store would give them.
template <BlockDecoder decode>
int decode_scan_rows_with(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0) {
    D& d = *c->decoder;
    int status = kJpegOk;
    if (d.ns == 1) {
        // A non-interleaved scan: one block per MCU over the blocks that cover the component.
        const int ci = d.scan[0];
        Component& k = d.comp[ci];
        int16_t* grid = d.coefs[ci];
        const uint32_t rows_end = std::min(k.cover_h, last * uint32_t(k.v));
        for (uint32_t by = first * uint32_t(k.v); by < rows_end; ++by)
            for (uint32_t bx = 0; bx < k.cover_w; ++bx) {
                const int unit = next_unit(c);
                if (unit != kJpegOk) return unit;
                int16_t* block = d.whole_frame ? grid + (size_t(by - grid_row0 * k.v) * k.bw + bx) * 64 : grid;
                const int st = decode_block(d, c, decode, k, block);
                if (!d.whole_frame) {
                    reconstruct_block(d, ci, block, bx, by - first * uint32_t(k.v), d.written_count <= 1);
                    clear_written(d, block);
                }
                if (st == kBlockMarker) return kJpegMalformed;
                status = worse(status, st);
            }
        return status;
    }
    for (uint32_t my = first; my < last; ++my)
        for (uint32_t mx = 0; mx < d.mcux; ++mx) {
            const int unit = next_unit(c);
            if (unit != kJpegOk) return unit;
            for (int i = 0; i < d.ns; ++i) {
                const int ci = d.scan[i];
                Component& k = d.comp[ci];
                int16_t* grid = d.coefs[ci];
                // Full-size blocks side by side in the MCU are decoded both, then transformed as a
                // pair, into the two blocks of store a single scan keeps.
                const bool pairs = decode == decode_sequential && !d.whole_frame && k.factor == 1 &&
                                   !(d.luma_only && ci > 0);
                for (int v = 0; v < k.v; ++v)
                    for (int h = 0; h < k.h; ++h) {
                        const size_t by = size_t(my - grid_row0) * k.v + v;
                        const size_t bx = size_t(mx) * k.h + h;
                        int16_t* block = d.whole_frame ? grid + (by * k.bw + bx) * 64 : grid;
                        if (pairs && h + 1 < k.h) {
                            const int first_status = decode_block(d, c, decode, k, block);
                            if (first_status == kBlockMarker) {
                                reconstruct_block(d, ci, block, uint32_t(bx), uint32_t(v));
                                clear_written(d, block);
                                return kJpegMalformed;
                            }
                            status = worse(status, first_status);
                            const int st = decode_block(d, c, decode, k, block + 64);
                            d.kernels->idct_fast_pair(block, k.idct, k.plane + size_t(v) * 8 * k.stride + bx * 8, k.stride);
                            d.kernels->clear_block(block);
                            d.kernels->clear_block(block + 64);
                            d.written_count = 0;
                            if (st == kBlockMarker) return kJpegMalformed;
                            status = worse(status, st);
                            ++h;
                            continue;
                        }
                        const int st = decode_block(d, c, decode, k, block);
                        if (!d.whole_frame) {
                            reconstruct_block(d, ci, block, uint32_t(bx), uint32_t(v), d.written_count <= 1);
                            clear_written(d, block);
                        }
                        if (st == kBlockMarker) return kJpegMalformed;
                        status = worse(status, st);
                    }
            }
        }
    return status;
}

// The block decoder is a template argument, so the sequential one is inlined in the loops.
int decode_scan_rows(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0) {
    const BlockDecoder decode = block_decoder(*c->decoder);
    if (decode == decode_sequential) return decode_scan_rows_with<decode_sequential>(c, first, last, grid_row0);
    if (decode == decode_dc_first) return decode_scan_rows_with<decode_dc_first>(c, first, last, grid_row0);
    if (decode == decode_dc_refine) return decode_scan_rows_with<decode_dc_refine>(c, first, last, grid_row0);
    if (decode == decode_ac_first) return decode_scan_rows_with<decode_ac_first>(c, first, last, grid_row0);
    return decode_scan_rows_with<decode_ac_refine>(c, first, last, grid_row0);
}

inline uint8_t clamp255(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Reduced transforms for scaled output, from the low-frequency coefficients with plain
// quantisers in 13-bit fixed point. 64-bit sums: a hostile coefficient times its quantiser and
// the transform's gain does not fit 32 bits.
int64_t descale(int64_t x, int n) { return (x + (int64_t(1) << (n - 1))) >> n; }

void idct_4x4(const int16_t* in, const uint16_t* q, uint8_t* out, size_t stride) {
    int64_t ws[32];
    for (int col = 0; col < 8; ++col) {
        if (col == 4) continue;
        auto x = [&](int r) { return int64_t(in[r * 8 + col]) * q[r * 8 + col]; };
        int64_t* w = ws + (col < 4 ? col : col - 1);
        if (!in[8 + col] && !in[16 + col] && !in[24 + col] && !in[40 + col] && !in[48 + col] && !in[56 + col]) {
            const int64_t dc = x(0) * 4;
            for (int r = 0; r < 4; ++r) w[r * 7] = dc;
            continue;
        }
        const int64_t t0 = x(0) << 14;
        const int64_t t2 = x(2) * 15137 - x(6) * 6270;
        const int64_t t10 = t0 + t2, t12 = t0 - t2;
        const int64_t z1 = x(7), z2 = x(5), z3 = x(3), z4 = x(1);
        const int64_t o0 = -z1 * 1730 + z2 * 11893 - z3 * 17799 + z4 * 8697;
        const int64_t o2 = -z1 * 4176 - z2 * 4926 + z3 * 7373 + z4 * 20995;
        w[0] = descale(t10 + o2, 12);
        w[3 * 7] = descale(t10 - o2, 12);
        w[1 * 7] = descale(t12 + o0, 12);
        w[2 * 7] = descale(t12 - o0, 12);
    }
    for (int r = 0; r < 4; ++r) {
        const int64_t* w = ws + r * 7;  // columns 0, 1, 2, 3, 5, 6, 7
        uint8_t* o = out + size_t(r) * stride;
        if (!w[1] && !w[2] && !w[3] && !w[4] && !w[5] && !w[6]) {
            const uint8_t v = clamp255(int32_t(std::clamp<int64_t>(descale(w[0], 5), -1024, 1024)) + 128);
            for (int i = 0; i < 4; ++i) o[i] = v;
            continue;
        }
        const int64_t t0 = w[0] << 14;
        const int64_t t2 = w[2] * 15137 - w[5] * 6270;
        const int64_t t10 = t0 + t2, t12 = t0 - t2;
        const int64_t z1 = w[6], z2 = w[4], z3 = w[3], z4 = w[1];
        const int64_t o0 = -z1 * 1730 + z2 * 11893 - z3 * 17799 + z4 * 8697;
        const int64_t o2 = -z1 * 4176 - z2 * 4926 + z3 * 7373 + z4 * 20995;
        auto put = [](int64_t v) { return clamp255(int32_t(std::clamp<int64_t>(descale(v, 19), -1024, 1024)) + 128); };
        o[0] = put(t10 + o2);
        o[3] = put(t10 - o2);
        o[1] = put(t12 + o0);
        o[2] = put(t12 - o0);
    }
}

void idct_2x2(const int16_t* in, const uint16_t* q, uint8_t* out, size_t stride) {
    static constexpr int kCols[5] = {0, 1, 3, 5, 7};
    int64_t ws[10];
    for (int i = 0; i < 5; ++i) {
        const int col = kCols[i];
        auto x = [&](int r) { return int64_t(in[r * 8 + col]) * q[r * 8 + col]; };
        if (!in[8 + col] && !in[24 + col] && !in[40 + col] && !in[56 + col]) {
            ws[i] = ws[5 + i] = x(0) * 4;
            continue;
        }
        const int64_t t10 = x(0) << 15;
        const int64_t t0 = -x(7) * 5906 + x(5) * 6967 - x(3) * 10426 + x(1) * 29692;
        ws[i] = descale(t10 + t0, 13);
        ws[5 + i] = descale(t10 - t0, 13);
    }
    for (int r = 0; r < 2; ++r) {
        const int64_t* w = ws + r * 5;
        uint8_t* o = out + size_t(r) * stride;
        auto put = [](int64_t v, int n) { return clamp255(int32_t(std::clamp<int64_t>(descale(v, n), -1024, 1024)) + 128); };
        if (!w[1] && !w[2] && !w[3] && !w[4]) {
            o[0] = o[1] = put(w[0], 5);
            continue;
        }
        const int64_t t10 = w[0] << 15;
        const int64_t t0 = -w[4] * 5906 + w[3] * 6967 - w[2] * 10426 + w[1] * 29692;
        o[0] = put(t10 + t0, 20);
        o[1] = put(t10 - t0, 20);
    }
}

void idct_reduced(const int16_t* in, const uint16_t* quant, int factor, uint8_t* out, size_t stride) {
    if (factor == 2) return idct_4x4(in, quant, out, stride);
    if (factor == 4) return idct_2x2(in, quant, out, stride);
    const int64_t dc = int64_t(in[0]) * quant[0];
    out[0] = clamp255(int32_t(std::clamp<int64_t>(descale(dc, 3), -1024, 1024)) + 128);
}

// 2^14 · s(u) · s(v), s(0) = 1, s(k) = √2 cos(kπ/16).
constexpr int32_t kAan[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725, 17855, 12299, 6270,
    21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722, 25172, 22654, 19266, 15137, 10426, 5315,
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,
    8867,  12299, 11585, 10426, 8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

// Block bx of block row v (inside the MCU row) of component ci into its plane. dc_alone says
// the block holds no AC coefficient (a single scan's decoding wrote none): a reduced transform
// of it is the flat value each of them gives for its DC alone.
inline void reconstruct_block(D& d, int ci, const int16_t* block, uint32_t bx, uint32_t v, bool dc_alone) {
    if (d.luma_only && ci > 0) return;
    Component& k = d.comp[ci];
    const int n = 8 / k.factor;
    uint8_t* out = k.plane + size_t(v) * n * k.stride + size_t(bx) * n;
    if (k.factor == 1) {
        d.kernels->idct_fast(block, k.idct, out, k.stride);
    } else if (dc_alone || k.factor == 8) {
        idct_reduced(block, d.quant[k.tq], 8, out, k.stride);
        for (int r = 0; r < n; ++r)
            for (int i = r == 0; i < n; ++i) out[size_t(r) * k.stride + i] = out[0];
    } else {
        idct_reduced(block, d.quant[k.tq], k.factor, out, k.stride);
    }
}

// The MCU row in the whole frame's grid into the planes.
void reconstruct_row(D& d, uint32_t grid_row) {
    for (int ci = 0; ci < d.nf; ++ci) {
        const Component& k = d.comp[ci];
        // A row's full-size blocks follow each other in the grid and in the plane: two at a time.
        const bool pairs = k.factor == 1 && !(d.luma_only && ci > 0);
        for (uint32_t v = 0; v < uint32_t(k.v); ++v)
            for (uint32_t bx = 0; bx < k.bw; ++bx) {
                const int16_t* block = d.coefs[ci] + ((size_t(grid_row) * k.v + v) * k.bw + bx) * 64;
                if (pairs && bx + 1 < k.bw) {
                    d.kernels->idct_fast_pair(block, k.idct, k.plane + size_t(v) * 8 * k.stride + size_t(bx) * 8, k.stride);
                    ++bx;
                    continue;
                }
                reconstruct_block(d, ci, block, bx, v);
            }
    }
}

// The row of component ci's plane that output row r (inside the MCU row) takes.
const uint8_t* plane_row(const D& d, int ci, uint32_t r) {
    const Component& k = d.comp[ci];
    const uint32_t pr = k.vshift >= 0 ? r >> k.vshift : uint32_t(uint64_t(r) * k.v * (8 / k.factor) / (d.vmax * 8 / d.scale));
    return k.plane + size_t(pr) * k.stride;
}

// Component ci's samples of output row r (inside the MCU row): the plane row itself when it
// needs no widening, else widened into line[ci].
const uint8_t* gather(D& d, int ci, uint32_t r) {
    Component& k = d.comp[ci];
    const uint8_t* src = plane_row(d, ci, r);
    uint8_t* dst = d.line[ci];
    const uint32_t w = d.out_width;
    if (k.hshift == 0) return src;
    if (k.hshift == 1) {
        d.kernels->double_samples(src, dst, (w + 1) / 2);
    } else if (k.hshift > 0) {
        for (uint32_t x = 0; x < w; ++x) dst[x] = src[x >> k.hshift];
    } else {
        for (uint32_t x = 0; x < w; ++x) dst[x] = src[k.xmap[x]];
    }
    return dst;
}

void output_row(D& d, uint8_t* row) {
    const uint32_t r = d.row_in_mcu;
    const uint32_t w = d.out_width;
    if (d.out_components == 1) {
        std::memcpy(row, gather(d, 0, r), w);
        return;
    }
    const bool convert = d.output_mode == kJpegModeRGB && d.source_mode == kJpegModeYCbCr;
    if (convert && d.comp[0].hshift == 0 && d.comp[1].hshift == 1 && d.comp[2].hshift == 1) {
        // Chroma at half the width converts as it is, each sample's terms serving two pixels.
        d.kernels->ycc_to_rgb_half(plane_row(d, 0, r), plane_row(d, 1, r), plane_row(d, 2, r), row, w);
        return;
    }
    const uint8_t* y = gather(d, 0, r);
    const uint8_t* cb = gather(d, 1, r);
    const uint8_t* cr = gather(d, 2, r);
    if (convert) {
        d.kernels->ycc_to_rgb(y, cb, cr, row, w);
    } else {
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = y[x];
            row[3 * x + 1] = cb[x];
            row[3 * x + 2] = cr[x];
        }
    }
}

int log2_exact(uint32_t v) {
    for (int s = 0; s < 8; ++s)
        if (v == (1u << s)) return s;
    return -1;
}

// Frame set-up after the first SOS: geometry, output, planes and coefficient store.
int setup_frame(JpegCodecContext* c) {
    D& d = *c->decoder;
    const bool fax = d.marker_kind == kJpegKindFax;
    if (!(d.kinds_mask & d.marker_kind)) return kJpegNotJpeg;
    d.source_mode = d.nf == 1 ? (fax ? kJpegModeLstar : kJpegModeGray) : (fax ? kJpegModeITULab : three_component_mode(d));
    if (d.progressive && d.scale != 1) return kJpegArgument;
    int mode = d.output_mode;
    if (d.nf == 1 || d.luma_only) {
        // One sample per pixel: gray unless the caller asked for a fax stream's L* as such.
        mode = (fax && mode != kJpegModeNotSet && mode != kJpegModeGray) ? kJpegModeLstar : kJpegModeGray;
        d.out_components = 1;
    } else {
        mode = (mode == kJpegModeRGB && d.source_mode == kJpegModeYCbCr) ? kJpegModeRGB : d.source_mode;
        d.out_components = 3;
    }
    d.output_mode = mode;
    d.mcux = uint32_t((uint64_t(d.width) + 8 * d.hmax - 1) / (8 * d.hmax));
    d.mcuy = uint32_t((uint64_t(d.height) + 8 * d.vmax - 1) / (8 * d.vmax));
    if (d.nf == 1) {
        // One component is never interleaved: its MCU is one block whatever its factors say.
        d.comp[0].h = d.comp[0].v = d.hmax = d.vmax = 1;
        d.mcux = (d.width + 7) / 8;
        d.mcuy = (d.height + 7) / 8;
    }
    d.out_width = d.scale == 1 ? d.width : std::max<uint32_t>(1, (d.width + d.scale / 2) / d.scale);
    d.out_height = d.scale == 1 ? d.height : std::max<uint32_t>(1, (d.height + d.scale / 2) / d.scale);
    d.rows_in_mcu_row = uint32_t(8 * d.vmax / d.scale);
    if (d.probe_only) return kJpegOk;

    // A single sequential scan over every component decodes one MCU row at a time.
    d.whole_frame = d.progressive || d.ns != d.nf;
    uint64_t total = 0;
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        k.bw = d.mcux * uint32_t(k.h);
        k.bh = d.mcuy * uint32_t(k.v);
        k.cover_w = uint32_t((uint64_t(d.width) * k.h + 8 * d.hmax - 1) / (8 * d.hmax));
        k.cover_h = uint32_t((uint64_t(d.height) * k.v + 8 * d.vmax - 1) / (8 * d.vmax));
        total += uint64_t(k.bw) * (d.whole_frame ? k.bh : uint32_t(k.v)) * 128;
    }
    if (total > d.coefficient_bound) return kJpegTooLarge;
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        d.coefs[i] = static_cast<int16_t*>(
            JpegCodec_Calloc(c, d.whole_frame ? size_t(k.bw) * k.bh : 2, 64 * sizeof(int16_t)));
        if (!d.coefs[i]) return kJpegMemory;
        if (!d.quant_present[k.tq] && !d.progressive) return kJpegMalformed;
        // Reduction: a subsampled component keeps up to twice the luminance's block size where
        // both of its ratios are even, and is replicated the rest of the way.
        int grow = 1;
        while ((8 / d.scale) * grow <= 4 && d.hmax % (k.h * grow * 2) == 0 && d.vmax % (k.v * grow * 2) == 0) grow *= 2;
        const int f = d.scale / grow;
        k.factor = f;
        k.dc_only = !d.whole_frame && (f == 8 || (d.luma_only && i > 0));
        const int n = 8 / f;
        k.stride = size_t(k.bw) * n + 8;
        k.plane = static_cast<uint8_t*>(JpegCodec_Calloc(c, k.stride, size_t(k.v) * n));
        if (!k.plane) return kJpegMemory;
        // What a block of zeros gives, for the places no block has reached yet.
        std::memset(k.plane, 128, k.stride * size_t(k.v) * n);
        // Output pixels per plane sample: (hmax / h) · (factor / scale) as a power of two.
        const uint32_t hnum = uint32_t(d.hmax * f), hden = uint32_t(k.h * d.scale);
        const uint32_t vnum = uint32_t(d.vmax * f), vden = uint32_t(k.v * d.scale);
        k.hshift = hnum % hden == 0 ? log2_exact(hnum / hden) : -1;
        k.vshift = vnum % vden == 0 ? log2_exact(vnum / vden) : -1;
        if (k.hshift < 0) {
            k.xmap = static_cast<uint32_t*>(JpegCodec_Calloc(c, d.out_width, sizeof(uint32_t)));
            if (!k.xmap) return kJpegMemory;
            for (uint32_t x = 0; x < d.out_width; ++x) k.xmap[x] = uint32_t(uint64_t(x) * hden / hnum);
        }
    }
    for (int i = 0; i < 3; ++i) {
        d.line[i] = static_cast<uint8_t*>(JpegCodec_Calloc(c, size_t(d.out_width) + 16, 1));
        if (!d.line[i]) return kJpegMemory;
    }
    return kJpegOk;
}

void prepare_multipliers(D& d) {
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        for (int j = 0; j < 64; ++j) k.idct.mult[j] = (int32_t(d.quant[k.tq][j]) * kAan[j] + 2048) >> 12;
        jpeg_idct_table_narrow(k.idct);
    }
}

// Progressive and multi-scan frames: every scan into the store, tables between scans read.
int decode_all_scans(JpegCodecContext* c) {
    D& d = *c->decoder;
    int status = kJpegOk;
    for (;;) {
        status = decode_scan_rows(c, 0, d.mcuy, 0);
        // Between scans: tables are read, other segments passed over, until SOS or EOI.
        for (;;) {
            const int m = next_marker(c);
            if (m < 0) return m;
            if (m == kEOI) return kJpegOk;
            if (m >= kRST0 && m <= kRST7) continue;
            int st;
            if (m == kSOS) {
                st = read_sos(c);
                if (st != kJpegOk) return st;
                break;
            }
            if (m == kDHT) {
                st = read_dht(c);
            } else if (m == kDRI) {
                st = read_dri(c);
            } else {
                Segment s;
                st = begin_segment(c, s);
                if (st == kJpegOk) {
                    s.skip();
                    if (!s.ok) st = kJpegIo;
                }
            }
            if (st != kJpegOk) return st;
        }
        (void)status;
    }
}

int fail(D& d, int status) {
    d.failure = status;
    return status;
}

}  // namespace

int jpeg_decoder_get_byte(JpegCodecContext* c) { return next_byte(c); }

int32_t jpeg_decoder_get_bytes(JpegCodecContext* c, uint8_t* buffer, int32_t count) {
    int32_t n = 0;
    while (n < count) {
        const int b = next_byte(c);
        if (b < 0) break;
        buffer[n++] = uint8_t(b);
    }
    return n;
}

int JpegCodec_ColourModeFromCode(uint32_t frame_code) {
    switch (frame_code & 0xFFFF) {
    case 8: return kJpegModeRGB;
    case 40: return kJpegModeYCbCr;
    case 39: return kJpegModeITULab;
    case 72: return kJpegModeGray;
    case 73: return kJpegModeReversedGray;
    case 71: return kJpegModeLstar;
    case 96: return kJpegModeCMYK;
    default: return kJpegModeNotSet;
    }
}

uint32_t JpegCodec_ColourCode(int mode) {
    static const uint32_t codes[8] = {0xFFFF, 8, 40, 39, 72, 73, 71, 96};
    return mode >= 0 && mode < 8 ? codes[mode] : 0xFFFF;
}

JpegCodecContext* JpegCodec_CreateDecoder(const JpegCodecInputOps* input, const JpegCodecAllocator* allocator,
                                          JpegMarkerCallback markers, void* user, int output_mode, int kinds_mask,
                                          int luminance_only, int64_t data_length, int scale, uint32_t rows_per_band,
                                          int* status_out) {
    int dummy;
    int& status = status_out ? *status_out : dummy;
    if (!input || !input->get_byte || data_length <= 0) {
        status = kJpegArgument;
        return nullptr;
    }
    JpegCodecContext* c = JpegCodec_NewContext(allocator, user);
    if (!c) {
        status = kJpegMemory;
        return nullptr;
    }
    c->input = *input;
    c->markers = markers;
    auto* d = static_cast<D*>(JpegCodec_Calloc(c, 1, sizeof(D)));
    if (!d) {
        c->allocator.release(c->user, c);
        status = kJpegMemory;
        return nullptr;
    }
    c->decoder = d;
    d->left = data_length;
    d->output_mode = output_mode;
    d->kinds_mask = kinds_mask;
    d->marker_kind = kJpegKindJFIF;
    d->luma_only = luminance_only;
    d->scale = scale;
    d->rows_per_band = rows_per_band;
    d->coefficient_bound = kJpegCoefficientBoundDefault;
    d->kernels = &jpeg_decode_kernels();
    status = kJpegOk;
    return c;
}

int JpegCodec_SetCoefficientBound(JpegCodecContext* c, uint64_t bytes) {
    if (!c || !c->decoder) return kJpegArgument;
    c->decoder->coefficient_bound = bytes;
    return kJpegOk;
}

int JpegCodec_ReadHeaders(JpegCodecContext* c) {
    if (!c || !c->decoder) return kJpegArgument;
    D& d = *c->decoder;
    if (d.scale != 1 && d.scale != 2 && d.scale != 4 && d.scale != 8) return fail(d, kJpegArgument);
    const int b0 = next_byte(c);
    const int b1 = next_byte(c);
    if (b0 != 0xFF || b1 != kSOI) return fail(d, kJpegNotJpeg);
    int result = kJpegOk;
    for (;;) {
        int m = read_marker_code(c);
        // Bytes between segments that are no marker are passed over up to the next one.
        if (m == kJpegMalformed) m = next_marker(c);
        if (m < 0) return fail(d, m);
        int st;
        if (m == kSOF0 || m == kSOF2) {
            st = read_sof(c, m);
        } else if (m >= kSOF1 && m <= 0xCF && m != kDHT && m != kDAC && m != 0xC8) {
            st = refuse_frame(c, m);
        } else if (m == kDAC) {
            st = refuse(c, kJpegUnsupported, "arithmetic-coded JPEG (DAC segment) is not supported");
        } else if (m == kDHT) {
            st = read_dht(c);
        } else if (m == kDQT) {
            st = read_dqt(c);
        } else if (m == kDRI) {
            st = read_dri(c);
        } else if (m >= kAPP0 && m <= kAPP15) {
            st = read_app(c, m);
        } else if (m == kCOM) {
            st = read_com(c);
        } else if (m == kSOS) {
            if (!d.sof) return fail(d, kJpegMalformed);
            st = read_sos(c);
            if (st != kJpegOk) return fail(d, st);
            st = setup_frame(c);
            if (st != kJpegOk) return fail(d, st);
            prepare_multipliers(d);
            // One density without the other is no resolution either.
            if (d.x_density == 0 || d.y_density == 0) {
                d.x_density = d.y_density = 0;
                result = kJpegNoResolution;
            }
            return result;
        } else if (m == kEOI) {
            st = d.sof ? kJpegMalformed : kJpegNotJpeg;  // no scan to decode
        } else {
            // SOI, RSTn, DNL and DAC have no place before the first scan, and DHP, EXP, JPGn and
            // the reserved codes belong to coding processes this decoder does not have.
            st = kJpegUnsupported;
        }
        if (st <= 0) return fail(d, st == 0 ? kJpegMalformed : st);
        if (st != kJpegOk) result = st;
    }
}

int JpegCodec_ReadRow(JpegCodecContext* c, uint8_t* row) {
    if (!c || !c->decoder || !row) return kJpegArgument;
    D& d = *c->decoder;
    const size_t row_bytes = size_t(d.out_width) * d.out_components;
    if (!d.coefs[0]) {
        return d.failure ? d.failure : kJpegArgument;
    }
    if (d.failure) {
        std::memset(row, 128, row_bytes);
        return d.failure;
    }
    if (d.rows_out >= d.out_height) return kJpegArgument;
    int status = kJpegOk;
    if (d.rows_out == 0 || d.row_in_mcu >= d.rows_in_mcu_row) {
        if (d.whole_frame) {
            if (!d.scans_done) {
                d.scans_done = true;
                if (d.progressive) {
                    for (int i = 0; i < d.nf; ++i)
                        if (!d.quant_present[d.comp[i].tq]) return fail(d, kJpegMalformed);
                    prepare_multipliers(d);
                }
                status = decode_all_scans(c);
            }
            reconstruct_row(d, d.mcu_row);
        } else {
            if (d.rows_per_band && d.mcu_row > 0 &&
                (uint64_t(d.mcu_row) * 8 * d.vmax) % d.rows_per_band == 0) {
                d.nbits -= d.nbits & 7;
                for (auto& k : d.comp) k.pred = 0;
            }
            status = decode_scan_rows(c, d.mcu_row, d.mcu_row + 1, d.mcu_row);
        }
        ++d.mcu_row;
        d.row_in_mcu = 0;
    }
    if (d.damage_pending && status >= kJpegOk) {
        d.damage_pending = false;
        std::snprintf(d.message, sizeof d.message, "damaged JPEG data passed over: rows %u to %u lost%s",
                      unsigned(d.damage_first), unsigned(d.damage_last),
                      d.lost_to_end ? ", no restart marker after them" : "");
        status = kJpegDamaged;
    }
    output_row(d, row);
    ++d.row_in_mcu;
    ++d.rows_out;
    // A whole-frame decode that failed still holds every coefficient it got: its rows are
    // delivered, the failure told once. A failed MCU row of a sequential scan leaves the bit
    // position unknown, so what follows is fill.
    if (status < kJpegOk && !d.whole_frame) d.failure = status;
    return status < kJpegOk || status == kJpegDamaged ? status : kJpegOk;
}

int JpegCodec_DestroyDecoder(JpegCodecContext* c) {
    if (!c) return kJpegOk;
    if (D* d = c->decoder) {
        for (auto* p : d->coefs) JpegCodec_Free(c, p);
        for (auto& k : d->comp) {
            JpegCodec_Free(c, k.plane);
            JpegCodec_Free(c, k.xmap);
        }
        for (auto* p : d->line) JpegCodec_Free(c, p);
        JpegCodec_Free(c, d->comment);
        c->decoder = nullptr;
        JpegCodec_Free(c, d);
    }
    const JpegCodecAllocator a = c->allocator;
    a.release(c->user, c);
    return kJpegOk;
}

void JpegCodec_DecoderInfo(const JpegCodecContext* c, JpegDecoderInfo* info) {
    *info = JpegDecoderInfo{};
    if (!c || !c->decoder) return;
    const D& d = *c->decoder;
    info->width = d.out_width;
    info->height = d.out_height;
    info->frame_width = d.width;
    info->frame_height = d.height;
    info->components = d.out_components;
    info->frame_components = d.nf;
    info->source_mode = d.source_mode;
    info->output_mode = d.output_mode;
    info->marker_kind = d.marker_kind;
    info->progressive = d.progressive;
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const int hr = i < d.nf && d.comp[i].h ? d.hmax / d.comp[i].h : 0;
        const int vr = i < d.nf && d.comp[i].v ? d.vmax / d.comp[i].v : 0;
        word |= uint32_t(hr & 15) << (28 - 4 * i);
        word |= uint32_t(vr & 15) << (12 - 4 * i);
    }
    info->sampling = word;
    info->x_density = d.x_density;
    info->y_density = d.y_density;
    info->density_units = d.units;
    info->comment = d.comment;
    info->thumbnail = d.thumbnail;
}

const char* JpegCodec_LastMessage(const JpegCodecContext* c) {
    return c && c->decoder ? c->decoder->message : "";
}

uint32_t JpegCodec_FrameCode(const JpegCodecContext* c) {
    if (!c || !c->decoder) return 0;
    const D& d = *c->decoder;
    return uint32_t(d.out_components * 8) << 16 | JpegCodec_ColourCode(d.output_mode);
}

// The decoding codec stream.
namespace {

struct DecodeStream {
    CodecStream head;
    JpegCodecContext* decoder;
    RstByteStream* source;
};

// The decoder's input ops take the record (its marker callback's user data) and forward to the
// source.
RstByteStream* source_of(void* record) { return static_cast<DecodeStream*>(record)->source; }
int src_get(void* u) {
    RstByteStream* s = source_of(u);
    return s->get_byte(s->storage);
}
int32_t src_read(void* u, uint8_t* b, int32_t n) {
    RstByteStream* s = source_of(u);
    const int got = s->read(b, 1, n, s->storage);
    return got < 0 ? 0 : got;
}
int64_t src_tell(void* u) {
    RstByteStream* s = source_of(u);
    return s->tell(s->storage);
}
int src_seek(void* u, int64_t p) {
    RstByteStream* s = source_of(u);
    if (p < 0 || p > INT32_MAX) return -1;
    return s->seek(int(p), 0, s->storage);
}

int stream_describe(CodecStream* self, void* description) {
    auto* s = reinterpret_cast<DecodeStream*>(self);
    auto* p = static_cast<KestrinParams*>(description);
    JpegDecoderInfo info;
    JpegCodec_DecoderInfo(s->decoder, &info);
    p->width = info.width;
    p->height = info.height;
    p->format = JpegCodec_FrameCode(s->decoder);
    p->layout = info.output_mode == kJpegModeRGB ? kKestrinLayoutFromStage : 0;
    p->table = nullptr;
    return 1;
}

int stream_row(CodecStream* self, unsigned char* row) {
    auto* s = reinterpret_cast<DecodeStream*>(self);
    return JpegCodec_MapStatus(JpegCodec_ReadRow(s->decoder, row));
}

int stream_close(CodecStream* self) {
    auto* s = reinterpret_cast<DecodeStream*>(self);
    JpegCodec_DestroyDecoder(s->decoder);
    delete s;
    return 1;
}

}  // namespace

const char* JpegCodec_StreamMessage(const CodecStream* stream) {
    if (!stream || stream->row != stream_row) return "";
    return JpegCodec_LastMessage(reinterpret_cast<const DecodeStream*>(stream)->decoder);
}

// Application segments and the probe of JFXX JPEG thumbnails.
namespace {

// The stream position of the next byte the decoder hands out (its buffer reads ahead), -1
// when the input cannot tell.
int64_t input_position(JpegCodecContext* c) {
    const D& d = *c->decoder;
    if (!c->input.tell) return -1;
    const int64_t at = c->input.tell(c->user);
    return at < 0 ? -1 : at - int64_t(d.fill - d.pos);
}

int finish_segment(Segment& s, int result) {
    s.skip();
    return s.ok ? result : kJpegIo;
}

int read_jfif(JpegCodecContext* c, Segment& s) {
    D& d = *c->decoder;
    // Too short for its fields: not a JFIF segment this reader can use.
    if (s.left < 7) return finish_segment(s, kJpegOk);
    // Another major version may lay its fields out otherwise: nothing is taken from it.
    if (s.byte() != 1) return finish_segment(s, kJpegOk);
    s.byte();  // minor version: any
    const int units = s.byte();
    const int32_t x = s.word(), y = s.word();
    int result = kJpegOk;
    switch (units) {
    case 0:
        d.x_density = d.y_density = 0;
        result = kJpegNoResolution;
        break;
    case 1:
        d.x_density = x;
        d.y_density = y;
        break;
    case 2:
        d.x_density = int32_t(x * 2.54 + 0.5);
        d.y_density = int32_t(y * 2.54 + 0.5);
        break;
    default:
        return finish_segment(s, kJpegMalformed);
    }
    d.units = units;
    d.jfif = true;
    d.thumbnail = JpegThumbnailRecord{};
    if (s.left >= 2) {
        const int w = s.byte(), h = s.byte();
        // Kept only when the segment holds exactly its pixels.
        if (w > 0 && h > 0 && s.left == 3 * w * h)
            d.thumbnail = {uint32_t(w), uint32_t(h), 24u << 16 | 8, kKestrinLayoutFromStage, 0, input_position(c), -1};
    }
    d.marker_kind = kJpegKindJFIF;
    return finish_segment(s, result);
}

void fill_probe_record(const JpegCodecContext* decoder, int status, JpegProbeRecord& r) {
    const D& d = *decoder->decoder;
    r.status = status;
    r.width = d.width;
    r.height = d.height;
    r.frame_code = status >= kJpegOk ? JpegCodec_FrameCode(decoder) : 0;
    r.x_density = d.x_density;
    r.y_density = d.y_density;
}

// The headers of the length bytes at the input's position, through a decoder that allocates
// nothing for decoding and probes no thumbnail of its own.
void probe_over(const JpegCodecInputOps& ops, void* user, int64_t length, JpegProbeResult& out) {
    int status = 0;
    JpegCodecContext* p = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, user, kJpegModeNotSet, 0xFFFF, 0, length, 1,
                                                  0, &status);
    if (!p) {
        out.image.status = status;
        return;
    }
    p->decoder->nested = true;
    p->decoder->probe_only = true;
    status = JpegCodec_ReadHeaders(p);
    fill_probe_record(p, status, out.image);
    const JpegThumbnailRecord& t = p->decoder->thumbnail;
    if (status >= kJpegOk && t.width > 0) {
        out.has_thumbnail = 1;
        JpegProbeRecord& r = out.thumbnail;
        r.status = status;
        r.width = t.width;
        r.height = t.height;
        r.frame_code = t.frame_code;
        const D& d = *p->decoder;
        r.x_density = d.width ? int32_t(int64_t(d.x_density) * t.width / d.width) : 0;
        r.y_density = d.height ? int32_t(int64_t(d.y_density) * t.height / d.height) : 0;
    }
    JpegCodec_DestroyDecoder(p);
}

int stream_get(void* u) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    return s->get_byte(s->storage);
}
int32_t stream_read(void* u, uint8_t* b, int32_t n) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    const int got = s->read(b, 1, n, s->storage);
    return got < 0 ? 0 : got;
}
int64_t stream_tell(void* u) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    return s->tell(s->storage);
}
int stream_seek(void* u, int64_t p) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    if (p < 0 || p > INT32_MAX) return -1;
    return s->seek(int(p), 0, s->storage);
}
const JpegCodecInputOps kStreamOps = {stream_get, stream_read, stream_tell, stream_seek};

// The probe over a byte stream from its position, at most limit bytes (-1: to its end).
JpegProbeResult* probe_stream(RstByteStream* source, int64_t limit) {
    if (!source) return nullptr;
    auto* r = new (std::nothrow) JpegProbeResult{};
    if (!r) return nullptr;
    const int start = source->tell(source->storage);
    int end = -1;
    if (start >= 0 && source->seek(0, 2, source->storage) == 0) end = source->tell(source->storage);
    if (start < 0 || end < start || source->seek(start, 0, source->storage) != 0) {
        r->image.status = kJpegIo;
        return r;
    }
    const int64_t length = limit < 0 ? int64_t(end) - start : std::min<int64_t>(limit, int64_t(end) - start);
    probe_over(kStreamOps, source, length, *r);
    (void)source->seek(start, 0, source->storage);  // the probe's own failure is in the record
    return r;
}

// The size of the JPEG thumbnail that starts at the decoder's position, taken when its headers
// read (1 or 100) and left at 0 otherwise; -1 without memory for the probe. The probe reads
// no further than the segment (a thumbnail cut short must not be sized by the image's own
// frame after it). The input goes back to where the decoder's buffer left it.
int probe_thumbnail(JpegCodecContext* c, RstByteStream* source, int64_t segment_left, uint32_t& w, uint32_t& h) {
    D& d = *c->decoder;
    w = h = 0;
    if (d.nested) return kJpegOk;  // a thumbnail's own thumbnail is not probed
    const int64_t ahead = int64_t(d.fill - d.pos);
    JpegProbeResult* r = nullptr;
    if (source) {
        const int64_t at = source->tell(source->storage);
        if (at < ahead || source->seek(int(at - ahead), 0, source->storage) != 0) return kJpegOk;
        r = probe_stream(source, segment_left);
        if (source->seek(int(at), 0, source->storage) != 0) {
            JpegCodec_FreeProbe(r);
            return kJpegIo;
        }
    } else {
        if (!c->input.tell || !c->input.seek) return kJpegOk;
        const int64_t at = c->input.tell(c->user);
        if (at < ahead || c->input.seek(c->user, at - ahead) < 0) return kJpegOk;
        r = new (std::nothrow) JpegProbeResult{};
        if (r) probe_over(c->input, c->user, std::min<int64_t>(segment_left, d.left + ahead), *r);
        if (c->input.seek(c->user, at) < 0) {
            delete r;
            return kJpegIo;
        }
    }
    if (!r) return kJpegMemory;
    if (r->image.status == kJpegOk || r->image.status == kJpegNoResolution) {
        w = r->image.width;
        h = r->image.height;
    }
    JpegCodec_FreeProbe(r);
    return kJpegOk;
}

int read_jfxx(JpegCodecContext* c, Segment& s, RstByteStream* source) {
    D& d = *c->decoder;
    if (s.left < 1) return finish_segment(s, kJpegOk);
    const int code = s.byte();
    d.thumbnail = JpegThumbnailRecord{};
    JpegThumbnailRecord t{0, 0, 0, 0, 0, -1, -1};
    uint32_t w = 0, h = 0;
    bool sized = false;
    if (code == 0x10) {
        t.frame_code = 24u << 16 | 40;
        t.jpeg = 32;
        t.data_position = input_position(c);
        const int st = probe_thumbnail(c, source, s.left, w, h);
        if (st == kJpegMemory) {
            d.marker_kind = kJpegKindJFIF;
            (void)finish_segment(s, kJpegOk);  // the memory failure is what counts
            return kJpegMemory;
        }
        if (st != kJpegOk) return st;
        sized = true;
    } else if (code == 0x11 || code == 0x13) {
        const bool palette = code == 0x11;
        t.frame_code = palette ? 8u << 16 | 8 : 24u << 16 | 8;
        t.layout = palette ? 0 : kKestrinLayoutFromStage;
        if (s.left < (palette ? 770 : 2)) return finish_segment(s, kJpegOk);
        w = uint32_t(s.byte());
        h = uint32_t(s.byte());
        if (palette) {
            t.palette_position = input_position(c);
            for (int i = 0; i < 768; ++i) s.byte();
        }
        t.data_position = input_position(c);
        // Kept only when the segment holds exactly its pixels.
        sized = uint64_t(s.left) == uint64_t(w) * h * (palette ? 1 : 3);
    } else {
        return finish_segment(s, kJpegNotJpeg);
    }
    if (sized && w > 0 && h > 0) {
        t.width = w;
        t.height = h;
        d.thumbnail = t;
    }
    d.marker_kind = kJpegKindJFIF;
    return finish_segment(s, kJpegOk);
}

}  // namespace

int JpegCodec_ReadAPP0(JpegCodecContext* c, RstByteStream* source) {
    if (!c || !c->decoder) return kJpegArgument;
    Segment s;
    const int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    uint8_t id[5] = {};
    for (int i = 0; i < 5 && s.left > 0; ++i) id[i] = uint8_t(s.byte());
    if (!s.ok) return kJpegIo;
    if (std::memcmp(id, "JFIF", 4) == 0) return read_jfif(c, s);
    if (std::memcmp(id, "JFXX", 4) == 0) return read_jfxx(c, s, source);
    return finish_segment(s, kJpegOk);
}

int JpegCodec_ReadAPP1(JpegCodecContext* c, RstByteStream*) {
    if (!c || !c->decoder) return kJpegArgument;
    D& d = *c->decoder;
    Segment s;
    const int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    uint8_t id[6] = {};
    for (int i = 0; i < 6 && s.left > 0; ++i) id[i] = uint8_t(s.byte());
    if (!s.ok) return kJpegIo;
    // As the fax probe: only as the first application segment.
    if (d.app_count <= 1 && std::memcmp(id, "G3FAX", 5) == 0 && s.left >= 4) {
        const int version = s.word();
        const int resolution = s.word();
        if (version == 1994) {
            d.marker_kind = kJpegKindFax;
            d.units = 1;
            d.x_density = d.y_density = resolution;
        }
    }
    return finish_segment(s, kJpegOk);
}

JpegProbeResult* JpegCodec_ProbeStream(RstByteStream* source) { return probe_stream(source, -1); }

void JpegCodec_FreeProbe(JpegProbeResult* result) { delete result; }

void JpegCodec_FreeTableSetHuffman(JpegCodecContext* set) {
    if (!set) return;
    for (int k = 0; k < 2; ++k) {
        for (int32_t i = 0; i < set->set_huffman_count[k]; ++i) JpegCodec_FreeHuffmanTable(set, &set->set_huffman[k][i]);
        JpegCodec_Free(set, set->set_huffman[k]);
        set->set_huffman[k] = nullptr;
        set->set_huffman_count[k] = 0;
    }
}

void JpegCodec_SetTables(JpegCodecContext* set, uint32_t (*quant)[65], int32_t quant_count, JpegHuffmanRecord* dc,
                         int32_t dc_count, JpegHuffmanRecord* ac, int32_t ac_count) {
    if (!set) return;
    JpegCodec_FreeTableSetHuffman(set);
    JpegCodec_Free(set, set->set_quant);
    set->set_quant = quant;
    set->set_quant_count = quant ? quant_count : 0;
    set->set_huffman[0] = dc;
    set->set_huffman_count[0] = dc ? dc_count : 0;
    set->set_huffman[1] = ac;
    set->set_huffman_count[1] = ac ? ac_count : 0;
}

void JpegCodec_FreeTableSet(JpegCodecContext* set) {
    if (!set) return;
    JpegCodec_SetTables(set, nullptr, 0, nullptr, 0, nullptr, 0);
    const JpegCodecAllocator a = set->allocator;
    a.release(set->user, set);
}

int JpegCodec_AdoptTables(JpegCodecContext* c, const JpegCodecContext* set) {
    if (!c || !c->decoder) return kJpegArgument;
    if (!set) return kJpegOk;
    D& d = *c->decoder;
    for (int32_t t = 0; t < set->set_quant_count && t < 4; ++t) {
        uint32_t any = 0;
        for (int k = 0; k < 64; ++k) any |= set->set_quant[t][k];
        if (!any) continue;
        // The decoder's tables are 16-bit, as DQT can carry; a larger value saturates.
        for (int k = 0; k < 64; ++k) d.quant[t][k] = uint16_t(std::min<uint32_t>(set->set_quant[t][k], 0xFFFF));
        d.quant_present[t] = true;
    }
    for (int k = 0; k < 2; ++k) {
        for (int32_t t = 0; t < set->set_huffman_count[k] && t < 4; ++t) {
            const JpegHuffmanRecord& r = set->set_huffman[k][t];
            if (!r.counts || !r.values) continue;
            int total = 0;
            for (int l = 0; l < 16; ++l) total += r.counts[l];
            const int st = build_huffman(k ? d.ac[t] : d.dc[t], r.counts, r.values, total, k == 0);
            if (st != kJpegOk) return st;
        }
    }
    return kJpegOk;
}

int JpegCodec_StreamMarkerCallback(void* record, int index) {
    auto* s = static_cast<DecodeStream*>(record);
    if (index == 0) return JpegCodec_ReadAPP0(s->decoder, s->source);
    if (index == 1) return JpegCodec_ReadAPP1(s->decoder, s->source);
    return kJpegOk;
}

CodecStream* JpegCodec_OpenStream(RstByteStream* source, const JpegCodecContext* table_set,
                                  uint32_t requested_frame_code, int kinds_mask, int luminance_only,
                                  int64_t data_length, int scale, uint32_t rows_per_band,
                                  uint64_t coefficient_bound) {
    if (!source) return JpegCodec_ErrorStream(kJpegArgument);
    const int start = source->tell(source->storage);
    auto* s = new (std::nothrow) DecodeStream{};
    if (!s) return JpegCodec_ErrorStream(kJpegMemory);
    static const JpegCodecInputOps ops = {src_get, src_read, src_tell, src_seek};
    int status = 0;
    s->source = source;
    s->decoder = JpegCodec_CreateDecoder(&ops, nullptr, JpegCodec_StreamMarkerCallback, s,
                                         JpegCodec_ColourModeFromCode(requested_frame_code),
                                         kinds_mask, luminance_only, data_length, scale, rows_per_band, &status);
    if (!s->decoder) {
        delete s;
        source->seek(start, 0, source->storage);
        return JpegCodec_ErrorStream(status);
    }
    (void)JpegCodec_SetCoefficientBound(s->decoder, coefficient_bound);
    const int adopted = JpegCodec_AdoptTables(s->decoder, table_set);
    const int headers = adopted == kJpegOk ? JpegCodec_ReadHeaders(s->decoder) : adopted;
    s->head.status = headers == kJpegNoResolution ? kJpegOk : JpegCodec_MapStatus(headers);
    s->head.describe = stream_describe;
    s->head.row = stream_row;
    s->head.close = stream_close;
    return &s->head;
}
