// The JPEG decoder's buffered input, marker segments and tables: every count and length read
// from the stream is checked against the segment that holds it. The table sets a decoder may
// start from are here too.
#include "jpeg_decode_markers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "JpegAnnexK.h"

namespace jpeg_decode {

namespace {

constexpr size_t kMaxComment = 65536;

}  // namespace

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

int refuse(JpegCodecContext* c, int status, const char* text) {
    std::snprintf(c->decoder->message, sizeof c->decoder->message, "%s", text);
    return status;
}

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
    // Only what this build reads or leaves unwritten is cleared: a TIFF page builds its tables
    // again for every strip, and the pass-over table, the largest, is filled whole by
    // build_ac_skip before anything reads it.
    h.present = false;
    std::memset(h.look, 0, sizeof(h.look));
    if (!dc) std::memset(h.fast, 0, sizeof(h.fast));
    std::memset(h.values, 0, sizeof(h.values));
    h.maxcode[0] = h.valoffset[0] = 0;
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
                // The codes are a prefix code, so each fills the look-ups its own bits begin:
                // the end of block all of them, a code with a value each value's, where both fit.
                const int rs = values[at], size = rs & 15;
                if (!dc && rs == 0) {
                    const uint32_t from = code << (kFastBits - l);
                    for (uint32_t k = 0; k < (1u << (kFastBits - l)); ++k) h.fast[from + k] = kFastEnd | l;
                } else if (!dc && size != 0 && l + size <= kFastBits) {
                    const int spare = kFastBits - l - size;
                    for (uint32_t bits = 0; bits < (1u << size); ++bits) {
                        const int32_t entry = int32_t(uint32_t(extend(bits, size)) << 16) | (rs >> 4) << 8 | (l + size);
                        const uint32_t from = (code << size | bits) << spare;
                        for (uint32_t k = 0; k < (1u << spare); ++k) h.fast[from + k] = entry;
                    }
                }
            }
        }
        if (code > (1u << l)) return kJpegMalformed;
        code <<= 1;
    }
    h.maxcode[17] = 0x7FFFFFFF;
    h.present = true;
    return kJpegOk;
}

void build_ac_skip(HuffDecode& h) {
    for (uint32_t window = 0; window < (1u << kSkipBits); ++window) {
        int used = 0, advance = 0;
        bool end = false;
        while (!end) {
            const int held = kSkipBits - used;
            const uint32_t top = window & ((1u << held) - 1);
            const int e = h.look[(held >= 9 ? top >> (held - 9) : top << (9 - held)) & 511];
            const int length = e >> 8, rs = e & 255, size = rs & 15, run = rs >> 4;
            if (!e || length + size > held) break;
            used += length + size;
            // A size of 0 but for the run of 16 ends the block, as the decoder reads it.
            if (size == 0 && run != 15) end = true;
            else advance += run + 1;
        }
        h.skip[window] = used ? uint16_t(used | advance << 5 | int(end) << 12) : 0;
    }
}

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

int finish_segment(Segment& s, int result) {
    s.skip();
    return s.ok ? result : kJpegIo;
}

namespace {

// The tables of a DQT or DHT segment one after another, each opened by a byte of two halves (the
// precision or class, and the table number), which `table` is handed to read the rest with:
// its first failure ends the segment.
template <class ReadTable>
int read_tables(JpegCodecContext* c, ReadTable table) {
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    while (s.left > 0) {
        const int halves = s.byte();
        st = table(s, halves >> 4, halves & 15);
        if (st != kJpegOk) return st;
    }
    return s.ok ? kJpegOk : kJpegIo;
}

}  // namespace

int read_dqt(JpegCodecContext* c) {
    D& d = *c->decoder;
    return read_tables(c, [&](Segment& s, int pq, int tq) -> int {
        if (pq == 1) return refuse(c, kJpegMalformed, "16-bit quantisation tables are not supported");
        if (pq != 0 || tq > 3) return kJpegMalformed;
        if (s.left < 64) return kJpegMalformed;
        for (int k = 0; k < 64; ++k) d.quant[tq][kJpegZigzag[k]] = uint16_t(s.byte());
        d.quant_present[tq] = true;
        return kJpegOk;
    });
}

int read_dht(JpegCodecContext* c) {
    D& d = *c->decoder;
    return read_tables(c, [&](Segment& s, int tc, int th) -> int {
        if (tc > 1 || th > 3) return kJpegMalformed;
        uint8_t counts[16];
        int total = 0;
        if (s.left < 16) return kJpegMalformed;
        for (auto& n : counts) total += (n = uint8_t(s.byte()));
        if (total > 256 || total > s.left) return kJpegMalformed;
        uint8_t values[256];
        for (int i = 0; i < total; ++i) values[i] = uint8_t(s.byte());
        if (!s.ok) return kJpegIo;
        return build_huffman(tc ? d.ac[th] : d.dc[th], counts, values, total, tc == 0);
    });
}

int read_dri(JpegCodecContext* c) {
    Segment s;
    int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    if (s.left != 2) return kJpegMalformed;
    c->decoder->restart_interval = uint32_t(s.word());
    return s.ok ? kJpegOk : kJpegIo;
}

namespace {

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
    return finish_segment(s, kJpegOk);
}

}  // namespace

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
    return finish_segment(s, kJpegOk);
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
    return finish_segment(s, kJpegOk);
}

namespace {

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

}  // namespace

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
    // Two components have no colour here; four are CMYK or YCCK, taken only by a caller that
    // asks for CMYK (the TIFF reader's separated pages).
    if (d.nf == 4 && d.output_mode != kJpegModeCMYK)
        return refuse(c, kJpegMalformed, "four-component (CMYK or YCCK) JPEG is not supported");
    if (d.nf == 2) return refuse(c, kJpegMalformed, "two-component JPEG is not supported");
    if (d.nf != 1 && d.nf != 3 && d.nf != 4) return kJpegMalformed;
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
    d.scan_damaged = false;
    d.starved_at = UINT32_MAX;
    d.planes_flat = false;
    for (auto& k : d.comp) k.pred = 0;
    return kJpegOk;
}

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

}  // namespace jpeg_decode

using namespace jpeg_decode;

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
