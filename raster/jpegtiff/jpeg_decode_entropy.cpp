// Entropy decoding of the JPEG decoder: every store into the coefficient grid or the planes is
// inside what was allocated for the frame, whatever the stream says.
#include "jpeg_decode_entropy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "JpegAnnexK.h"
#include "jpeg_decode_markers.h"
#include "jpeg_decode_reconstruct.h"

namespace jpeg_decode {

namespace {

constexpr int kBlockMarker = -9999;

// Per byte of word, 0x80 where the byte is 0xFF, else 0; exact for every byte (no borrow runs
// from one byte into the next).
inline uint64_t ff_bytes(uint64_t word) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    const uint64_t inverted = ~word;
    return ~(((inverted & kLow7) + kLow7) | inverted | kLow7);
}

// The eight-byte step of the fill on a copy of the bit buffer, where no 0xFF is among the bytes
// it takes: false, with nothing taken, where it does not apply.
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

// Bytes into d.acc one at a time until 57 or more bits are there; a marker or the end of the
// data supplies zero bits from then on and remembers why.
void fill_bytes(D& d, JpegCodecContext* c) {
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

struct Filled {
    uint64_t acc;
    int nbits;
};

// The fill where fill_word does not apply. While eight bytes are buffered, the bytes before an
// 0xFF go in at once and a stuffed 0xFF 0x00 goes in as the data byte 0xFF; an 0xFF before
// anything else (a marker, fill bytes), the end of the buffer and a pending marker are left to
// fill_bytes. The buffer comes and goes by value and the call is out of line, so a block
// decoder's copy of it stays in registers.
[[gnu::noinline]] Filled fill_rest(D& d, JpegCodecContext* c, uint64_t acc, int nbits) {
    while (d.marker == 0 && nbits <= 56 && d.fill - d.pos >= 8) {
        uint64_t word;
        std::memcpy(&word, d.buffer + d.pos, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        const int take = (64 - nbits) >> 3;
        const uint64_t ff = ff_bytes(word);
        const int clean = ff ? std::countl_zero(ff) >> 3 : 8;  // bytes before the first 0xFF
        if (clean >= take) {
            acc = take == 8 ? word : (acc << (8 * take)) | (word >> (64 - 8 * take));
            nbits += 8 * take;
            d.pos += size_t(take);
            break;
        }
        if (clean > 0) {
            acc = (acc << (8 * clean)) | (word >> (64 - 8 * clean));
            nbits += 8 * clean;
            d.pos += size_t(clean);
        }
        // The 0xFF is at pos; the byte after it may lie past what is buffered.
        if (d.fill - d.pos < 2 || d.buffer[d.pos + 1] != 0) break;
        acc = (acc << 8) | 0xFF;
        nbits += 8;
        d.pos += 2;
    }
    if (nbits > 56) return {acc, nbits};
    d.acc = acc;
    d.nbits = nbits;
    fill_bytes(d, c);
    return {d.acc, d.nbits};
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
    [[gnu::always_inline]] void fill() {
        if (fill_word(d, acc, nbits)) return;
        const Filled f = fill_rest(d, c, acc, nbits);
        acc = f.acc;
        nbits = f.nbits;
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

// The AC codes of a block whose transform reads its DC alone, passed over with the checks one
// at a time would make: false for a code no table has or a run past the block's end.
[[gnu::always_inline]] inline bool pass_over_ac(const HuffDecode& ac, BitCopy& b) {
    for (int i = 1; i < 64; ++i) {
        b.need(32);
        // Codes passed over several at a look-up, where they leave the block within its 64
        // coefficients and before its end, as one at a time would take them. The window is kept
        // left-aligned in a copy, so a look-up waits on one shift of the last one's length and
        // not on the count of bits as well.
        uint64_t window = b.acc << (64 - b.nbits);
        int left = b.nbits;
        bool refill = false;
        for (;;) {
            // The end of block stays one short of the last coefficient.
            const SkipEntry e = skip_entry(ac.skip[window >> (64 - kSkipBits)]);
            if (e.bits == 0 || i + e.advance + int(e.end) > 64) break;
            window <<= e.bits;
            left -= e.bits;
            if (e.end) {
                b.nbits = left;
                return true;
            }
            i += e.advance;
            if (i >= 64 || left < 32) {
                refill = true;
                break;
            }
        }
        b.nbits = left;
        if (refill) {
            --i;
            continue;
        }
        const int32_t fast = ac.fast[uint32_t(b.acc >> (b.nbits - kFastBits)) & ((1u << kFastBits) - 1)];
        if (fast) {
            b.nbits -= fast & 31;
            if (fast & kFastEnd) break;
            i += (fast >> 8) & 15;
            if (i > 63) return false;
            continue;
        }
        const int rs = decode_filled(b, ac);
        if (rs < 0) return false;
        const int r = rs >> 4, sz = rs & 15;
        if (sz == 0) {
            if (r != 15) break;
            i += 15;
            continue;
        }
        i += r;
        if (i > 63) return false;
        b.nbits -= sz;
    }
    return true;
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
    if constexpr (!kKeepAc) {
        if (!pass_over_ac(ac, b)) return done(kJpegMalformed);
        return done(block_status(b.nbits, d));
    }
    for (int i = 1; i < 64; ++i) {
        b.need(32);
        // Codes with their values whole in the look-up, one after another on the same
        // left-aligned copy of the window, until one is not or the window needs filling.
        uint64_t window = b.acc << (64 - b.nbits);
        int left = b.nbits;
        int32_t fast;
        bool ended = false;
        while ((fast = ac.fast[window >> (64 - kFastBits)]) != 0) {
            window <<= fast & 31;
            left -= fast & 31;
            if (fast & kFastEnd) {
                ended = true;
                break;
            }
            i += (fast >> 8) & 15;
            if (i > 63) {
                b.nbits = left;
                return done(kJpegMalformed);
            }
            block[kJpegZigzag[i]] = int16_t(fast >> 16);
            d.written[written++] = kJpegZigzag[i];
            if (++i >= 64 || left < 32) break;
        }
        b.nbits = left;
        if (ended) break;
        if (fast) {
            --i;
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
        block[kJpegZigzag[i]] = int16_t(take_value(b, sz));
        d.written[written++] = kJpegZigzag[i];
    }
    return done(block_status(b.nbits, d));
}

// An MCU's blocks first..count-1 of a component whose transform reads their DC alone, with the
// bit buffer and the DC prediction held in registers across them; an eighth-size block's one
// sample goes straight into the plane (at column x0 of the MCU row's planes) where kKeep says
// the output takes it. Decoding stops at a block that fails: its index and status, left to the
// caller's damage handling, with the prediction as the block's DC left it.
struct DcAloneRun {
    int next;
    int status;  // kDcCodeFailed: malformed, the block's DC never read
};
constexpr int kDcCodeFailed = -9998;

template <bool kKeep>
[[gnu::noinline]] DcAloneRun pass_over_dc_alone(D& d, JpegCodecContext* c, Component& k, int first, int count,
                                                 size_t x0) {
    BitCopy b(d, c);
    const HuffDecode& dc = d.dc[k.dc];
    const HuffDecode& ac = d.ac[k.ac];
    int32_t pred = k.pred;
    int v = 0, h = first;
    if (first >= k.h) {
        v = first / k.h;
        h = first - v * k.h;
    }
    uint8_t* row = k.plane + size_t(v) * k.stride + x0;
    for (int j = first; j < count; ++j) {
        b.need(32);
        const int s = decode_filled(b, dc);
        if (s < 0) {
            k.pred = pred;
            return {j, b.done(kDcCodeFailed)};
        }
        if (s) pred = int16_t(uint16_t(pred + take_value(b, s)));
        const int st = pass_over_ac(ac, b) ? block_status(b.nbits, d) : kJpegMalformed;
        if (st != kJpegOk) {
            k.pred = pred;
            return {j, b.done(st)};
        }
        if constexpr (kKeep) row[h] = idct_dc_of(int16_t(pred), d.quant[k.tq][0]);
        if (++h == k.h) {
            h = 0;
            row += k.stride;
        }
    }
    k.pred = pred;
    return {count, b.done(kJpegOk)};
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

// A single scan's block back to zeros once transformed: a block passed over as lost was zeroed
// whole, any other holds coefficients only where its decoding wrote them.
inline void clear_written(D& d, int16_t* block) {
    // Most blocks of a scaled output wrote their DC alone.
    if (d.written_count == 1) {
        block[0] = 0;
        d.written_count = 0;
        return;
    }
    for (int i = 0; i < d.written_count; ++i) block[d.written[i]] = 0;
    d.written_count = 0;
}

// A single scan's block that ends its decoding with a marker: transformed as decoded so far,
// cleared, and the scan ends.
[[gnu::always_inline]] inline int end_at_marker(D& d, int ci, int16_t* block, uint32_t bx, uint32_t v) {
    reconstruct_block(d, ci, block, bx, v);
    clear_written(d, block);
    return kJpegMalformed;
}

// The second block of a pair that follow each other in a plane's row, decoded into the store
// after the first, then both transformed side by side and cleared; the second's status.
[[gnu::always_inline]] inline int decode_second_of_pair(D& d, JpegCodecContext* c, BlockDecoder decode,
                                                       Component& k, int16_t* block, uint8_t* out) {
    const int st = decode_block(d, c, decode, k, block + 64);
    d.kernels->idct_fast_pair(block, k.idct, out, k.stride);
    d.kernels->clear_block(block);
    d.kernels->clear_block(block + 64);
    d.written_count = 0;
    return st;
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
        // A single scan of one component (a frame's only one): full-size blocks that follow each
        // other in the row are decoded into the two blocks of store and transformed as a pair.
        const bool pairs = decode == decode_sequential && !d.whole_frame && k.factor == 1;
        for (uint32_t by = first * uint32_t(k.v); by < rows_end; ++by)
            for (uint32_t bx = 0; bx < k.cover_w; ++bx) {
                const int unit = next_unit(c);
                if (unit != kJpegOk) return unit;
                int16_t* block = d.whole_frame ? grid + (size_t(by - grid_row0 * k.v) * k.bw + bx) * 64 : grid;
                const uint32_t v = by - first * uint32_t(k.v);
                if (pairs && bx + 1 < k.cover_w) {
                    // Each block is its own MCU, so a restart marker may come between the two:
                    // where the second's unit fails, the first goes alone, as it would have.
                    const int first_status = decode_block(d, c, decode, k, block);
                    if (first_status == kBlockMarker) return end_at_marker(d, ci, block, bx, v);
                    status = worse(status, first_status);
                    const int second_unit = next_unit(c);
                    if (second_unit != kJpegOk) {
                        reconstruct_block(d, ci, block, bx, v);
                        clear_written(d, block);
                        return second_unit;
                    }
                    const int st =
                        decode_second_of_pair(d, c, decode, k, block, k.plane + size_t(v) * 8 * k.stride + bx * 8);
                    if (st == kBlockMarker) return kJpegMalformed;
                    status = worse(status, st);
                    ++bx;
                    continue;
                }
                const int st = decode_block(d, c, decode, k, block);
                if (!d.whole_frame) {
                    reconstruct_block(d, ci, block, bx, v, d.written_count <= 1);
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
                if (decode == decode_sequential && k.dc_only) {
                    // Blocks whose transform reads their DC alone: passed over in one call an MCU,
                    // an eighth-size one's sample straight into the plane and nothing into the
                    // block of store, so the general step's tests and clearing are left out. A
                    // component no output takes keeps nothing. A block that fails stops the call
                    // and takes decode_block's damage handling here; a lost one is flat, its DC
                    // zero.
                    const bool keep = k.factor == 8 && !(d.luma_only && ci > 0);
                    const size_t x0 = size_t(mx) * k.h;
                    const int count = k.h * k.v;
                    for (int j = 0; j < count; ++j) {
                        int st = kJpegOk;
                        int16_t dc = 0;
                        if (!d.lost) {
                            const DcAloneRun run = keep ? pass_over_dc_alone<true>(d, c, k, j, count, x0)
                                                        : pass_over_dc_alone<false>(d, c, k, j, count, x0);
                            j = run.next;
                            if (j == count) break;
                            st = run.status == kDcCodeFailed ? kJpegMalformed : run.status;
                            dc = run.status == kDcCodeFailed ? 0 : int16_t(k.pred);
                            if (d.restart_interval && d.marker >= 0) {
                                d.lost = true;
                                note_damage(d, d.interval, d.interval);
                                st = kJpegOk;
                                dc = 0;
                            }
                        }
                        if (keep) k.plane[size_t(j / k.h) * k.stride + x0 + size_t(j % k.h)] = idct_dc_of(dc, d.quant[k.tq][0]);
                        if (st == kBlockMarker) return kJpegMalformed;
                        status = worse(status, st);
                    }
                    d.written_count = 0;
                    continue;
                }
                for (int v = 0; v < k.v; ++v)
                    for (int h = 0; h < k.h; ++h) {
                        const size_t by = size_t(my - grid_row0) * k.v + v;
                        const size_t bx = size_t(mx) * k.h + h;
                        int16_t* block = d.whole_frame ? grid + (by * k.bw + bx) * 64 : grid;
                        if (pairs && h + 1 < k.h) {
                            const int first_status = decode_block(d, c, decode, k, block);
                            if (first_status == kBlockMarker)
                                return end_at_marker(d, ci, block, uint32_t(bx), uint32_t(v));
                            status = worse(status, first_status);
                            const int st = decode_second_of_pair(d, c, decode, k, block,
                                                                 k.plane + size_t(v) * 8 * k.stride + bx * 8);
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

}  // namespace

// The block decoder is a template argument, so the sequential one is inlined in the loops.
int decode_scan_rows(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0) {
    const BlockDecoder decode = block_decoder(*c->decoder);
    if (decode == decode_sequential) return decode_scan_rows_with<decode_sequential>(c, first, last, grid_row0);
    if (decode == decode_dc_first) return decode_scan_rows_with<decode_dc_first>(c, first, last, grid_row0);
    if (decode == decode_dc_refine) return decode_scan_rows_with<decode_dc_refine>(c, first, last, grid_row0);
    if (decode == decode_ac_first) return decode_scan_rows_with<decode_ac_first>(c, first, last, grid_row0);
    return decode_scan_rows_with<decode_ac_refine>(c, first, last, grid_row0);
}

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
                if (st == kJpegOk) st = finish_segment(s, kJpegOk);
            }
            if (st != kJpegOk) return st;
        }
        (void)status;
    }
}

}  // namespace jpeg_decode
