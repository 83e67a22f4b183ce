// Entropy decoding of the JPEG decoder: every store into the coefficient grid or the planes is
// inside what was allocated for the frame, whatever the stream says.
#include "jpeg_decode_entropy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "JpegAnnexK.h"
#include "jpeg_decode_markers.h"
#include "jpeg_decode_reconstruct.h"

namespace jpeg_decode {

namespace {

// What a block decoder found beside its coefficients: nothing (kBlockClean), or either or both of
// a code no table has or a run past the block's end (decoded as libjpeg decodes them), and bits
// taken past the data (zeros, once a marker or the end of the data is reached).
constexpr int kBlockClean = 0;
constexpr int kBlockCorrupt = 1;
constexpr int kBlockStarved = 2;
// No MCU of the scan took bits past the data.
constexpr uint32_t kNotStarved = UINT32_MAX;

// The natural position of zigzag index i, where a run past the block's end takes the last one,
// as libjpeg's decoder stores such a coefficient.
inline int natural_at(int i) { return i < 64 ? kJpegZigzag[i] : 63; }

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

// What a block's decoding came to: bits past the data were taken where fewer bits are left than
// the zeros the fill supplied.
inline int block_outcome(int nbits, const D& d, int found) { return found | (nbits < d.virt ? kBlockStarved : 0); }

// The bit buffer copied for one block's decoding, where the compiler can keep it in registers,
// and put back for the byte-by-byte fill and at the end.
struct BitCopy {
    D& d;
    JpegCodecContext* c;
    uint64_t acc;
    int nbits;
    int found = kBlockClean;  // kBlockCorrupt once the block's codes went astray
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
    // A symbol, 17 bits or more in acc. A code no table has takes the 17 bits libjpeg's decoder
    // reads before it gives up on one, and is the symbol 0 it takes for it.
    int symbol_filled(const HuffDecode& h) {
        const int s = decode_filled(*this, h);
        if (s >= 0) [[likely]] return s;
        nbits -= 17;
        found = kBlockCorrupt;
        return 0;
    }
    int symbol(const HuffDecode& h) {
        need(17);
        return symbol_filled(h);
    }
    // The block's outcome, with the buffer put back.
    int done(int outcome) {
        d.acc = acc;
        d.nbits = nbits;
        return outcome;
    }
    int finish() { return done(block_outcome(nbits, d, found)); }
};

// The MCUs of the scan: blocks of its component where it has one.
uint32_t scan_mcus(const D& d) {
    if (d.ns != 1) return d.mcux * d.mcuy;
    const Component& k = d.comp[d.scan[0]];
    return k.cover_w * k.cover_h;
}

// Damage found at MCU at, spanning MCUs first..last of the scan (last may lie past its end): the
// output rows they cover join those of the next warning.
void note_damage(D& d, uint32_t at, uint64_t first, uint64_t last) {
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
    d.scan_damaged = true;
    if (per_row == 0 || unit_rows == 0 || d.out_height == 0) return;
    const uint64_t units = per_row * unit_rows;
    const uint64_t r0 = std::min(first, units - 1) / per_row;
    const uint64_t r1 = std::min(last, units - 1) / per_row;
    if (r0 > r1) return;
    const uint32_t out0 = uint32_t(std::min<uint64_t>(r0 * num / den, d.out_height - 1));
    const uint32_t out1 = uint32_t(std::min<uint64_t>(((r1 + 1) * num + den - 1) / den, d.out_height) - 1);
    if (!d.damage_pending) {
        d.damage_pending = true;
        d.lost_to_end = d.data_ended = false;
        d.damage_mcu = at;
        d.damage_first = out0;
        d.damage_last = out1;
    } else {
        d.damage_first = std::min(d.damage_first, out0);
        d.damage_last = std::max(d.damage_last, out1);
    }
}

// The MCUs of intervals first..last (the whole scan where it has no restart intervals).
void note_intervals(D& d, uint32_t at, uint64_t first, uint64_t last) {
    if (!d.restart_interval) return note_damage(d, at, 0, UINT64_MAX);
    const uint64_t r = d.restart_interval;
    note_damage(d, at, first * r, last == UINT64_MAX ? UINT64_MAX : (last + 1) * r - 1);
}

// Damage a block decoder found in MCU at. What comes after a code no table has or a run past a
// block's end is decoded on as it comes, as libjpeg decodes it, so the damage may run to the
// interval's end (to the scan's, without restart intervals); a block that took bits past the data
// leaves the interval's later MCUs with zero coefficients.
[[gnu::noinline]] void block_damaged(D& d, int outcome, uint32_t at) {
    const bool starved = (outcome & kBlockStarved) != 0;
    if (starved) {
        if (d.starved_at != kNotStarved) return;  // told at the block that first did
        d.starved_at = at;
    }
    if (d.restart_interval) {
        note_intervals(d, at, d.interval, d.interval);
    } else {
        note_damage(d, at, at, UINT64_MAX);
        if (starved) d.lost_to_end = true;
    }
    if (starved && d.marker < 0) d.data_ended = true;
}

// The marker after an interval's or a scan's entropy data: the one the decoding reached, else
// the next one in the stream, or a negative status where the data ends first; the bit buffer is
// emptied. damaged says bytes were passed over: whole bytes the codes did not reach, or bytes
// before the marker.
int marker_after_data(JpegCodecContext* c, bool& damaged) {
    D& d = *c->decoder;
    damaged = d.nbits - d.virt >= 8;
    int m = d.marker;
    if (m == 0) {
        m = read_marker_code(c);
        if (m == kJpegMalformed) {
            damaged = true;
            m = next_marker(c);
        }
    }
    d.acc = 0;
    d.nbits = d.virt = 0;
    d.marker = 0;
    return m;
}

// The end of an interval and the start of the next. Until damage is found in the scan, an
// interval whose codes end right at a restart marker goes on after it, whatever its number.
// Otherwise the stream is resynchronised as libjpeg resynchronises: the bits left are dropped;
// the marker the decoding reached, or else the next one in the stream (the bytes before it passed
// over), decides: the expected restart marker, or one too far from it to tell, is taken and
// decoding resumes; one of the next two is left standing, so the intervals before its turn are
// decoded from no data; an earlier one, and a code no marker has, are passed over and the search
// goes on; any other marker, and the end of the data, are left standing for the rest of the
// scan. Bytes passed over and a marker out of turn are damage.
[[gnu::noinline]] void restart(JpegCodecContext* c) {
    D& d = *c->decoder;
    const uint32_t ended = d.interval;
    const uint32_t at = ended * d.restart_interval;  // damage is told from the ended interval on
    bool damaged;
    int m = marker_after_data(c, damaged);
    const bool clean = !damaged && !d.scan_damaged;
    d.eobrun = 0;
    for (auto& k : d.comp) k.pred = 0;
    d.restart_todo = d.restart_interval;
    ++d.interval;
    const int expected = kRST0 + d.next_rst;
    d.next_rst = (d.next_rst + 1) & 7;
    if (clean && m >= kRST0 && m <= kRST7) return;
    for (;;) {
        if (m > 0 && m < kSOF0) {
            damaged = true;
            m = next_marker(c);
            continue;
        }
        if (m < kRST0 || m > kRST7) {
            // Another marker, or the end of the data (m < 0).
            d.marker = m < 0 ? -1 : m;
            note_intervals(d, at, ended, UINT64_MAX);
            d.lost_to_end = true;
            if (m < 0) d.data_ended = true;
            return;
        }
        const int ahead = (m - expected) & 7;
        if (ahead == 1 || ahead == 2) {
            d.marker = m;
            note_intervals(d, at, ended, uint64_t(d.interval) + uint64_t(ahead - 1));
            return;
        }
        if (ahead >= 6) {
            damaged = true;
            m = next_marker(c);
            continue;
        }
        d.starved_at = kNotStarved;
        if (damaged || ahead != 0) note_intervals(d, at, ended, ended);
        return;
    }
}

// The AC codes of a block whose transform reads its DC alone, passed over as one at a time would
// take them. A code no table has or a run past the block's end ends the block, as it would end
// one whose coefficients are kept.
[[gnu::always_inline]] inline void pass_over_ac(const HuffDecode& ac, BitCopy& b) {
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
                return;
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
            if (fast & kFastEnd) return;
            i += (fast >> 8) & 15;
            if (i > 63) b.found = kBlockCorrupt;
            continue;
        }
        const int rs = b.symbol_filled(ac);
        const int r = rs >> 4, sz = rs & 15;
        if (sz == 0) {
            if (r != 15) return;
            i += 15;
            continue;
        }
        i += r;
        b.nbits -= sz;
        if (i > 63) b.found = kBlockCorrupt;
    }
}

// Block decoders into int16 coefficients in natural order; each returns its outcome.
//
// Sequential: a code and its value take at most 31 bits, so one fill before each pair serves
// both. Where the block's transform reads only its DC (an eighth-size component, or chroma of a
// luminance-only output), the AC codes are decoded only to be passed over, taking the same bits,
// and nothing but the DC is stored.
template <bool kKeepAc>
int decode_sequential_as(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    BitCopy b(d, c);
    int written = 0;
    auto done = [&] {
        d.written_count = written;
        return b.finish();
    };
    if (d.whole_frame) d.kernels->clear_block(block);
    b.need(32);
    const int s = b.symbol_filled(d.dc[k.dc]);
    if (s) k.pred = int16_t(uint16_t(k.pred + take_value(b, s)));
    block[0] = int16_t(k.pred);
    d.written[written++] = 0;
    const HuffDecode& ac = d.ac[k.ac];
    if constexpr (!kKeepAc) {
        pass_over_ac(ac, b);
        return done();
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
            if (i > 63) [[unlikely]] {
                // A run past the block's end: the value takes the last place and ends the block.
                block[63] = int16_t(fast >> 16);
                d.written[written++] = 63;
                b.found = kBlockCorrupt;
                ended = true;
                break;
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
        const int rs = b.symbol_filled(ac);
        const int r = rs >> 4, sz = rs & 15;
        if (sz == 0) {
            if (r != 15) break;
            i += 15;
            continue;
        }
        i += r;
        const int value = take_value(b, sz);
        if (i > 63) {
            block[63] = int16_t(value);
            d.written[written++] = 63;
            b.found = kBlockCorrupt;
            break;
        }
        block[kJpegZigzag[i]] = int16_t(value);
        d.written[written++] = kJpegZigzag[i];
    }
    return done();
}

// An MCU's count blocks of a component whose transform reads their DC alone, with the bit
// buffer and the DC prediction held in registers across them; an eighth-size block's one sample
// goes straight into the plane (at column x0 of the MCU row's planes) where kKeep says the output
// takes it. Damage does not stop the run: the blocks after it are one MCU's with it, decoded on as
// they come. Their outcome together.
template <bool kKeep>
[[gnu::noinline]] int pass_over_dc_alone(D& d, JpegCodecContext* c, Component& k, int count, size_t x0) {
    BitCopy b(d, c);
    const HuffDecode& dc = d.dc[k.dc];
    const HuffDecode& ac = d.ac[k.ac];
    int32_t pred = k.pred;
    int h = 0;
    uint8_t* row = k.plane + x0;
    for (int j = 0; j < count; ++j) {
        b.need(32);
        const int s = b.symbol_filled(dc);
        if (s) pred = int16_t(uint16_t(pred + take_value(b, s)));
        pass_over_ac(ac, b);
        if constexpr (kKeep) row[h] = idct_dc_of(int16_t(pred), d.quant[k.tq][0]);
        if (++h == k.h) {
            h = 0;
            row += k.stride;
        }
    }
    k.pred = pred;
    return b.finish();
}

int decode_sequential(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    return decode_sequential_as<true>(d, c, k, block);
}

int decode_dc_first(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    BitCopy b(d, c);
    const int s = b.symbol(d.dc[k.dc]);
    if (s) k.pred = int16_t(uint16_t(k.pred + extend(b.bits(s), s)));
    block[0] = int16_t(uint16_t(uint32_t(k.pred) << d.al));
    return b.finish();
}

int decode_dc_refine(D& d, JpegCodecContext* c, Component&, int16_t* block) {
    BitCopy b(d, c);
    if (b.bits(1)) block[0] = int16_t(block[0] | (1 << d.al));
    return b.finish();
}

// A run past the band's end puts the value where the run ends, past the band (the last
// coefficient past the block's end), as libjpeg's decoder does.
int decode_ac_first(D& d, JpegCodecContext* c, Component& k, int16_t* block) {
    if (d.eobrun > 0) {
        --d.eobrun;
        return kBlockClean;
    }
    BitCopy b(d, c);
    const HuffDecode& ac = d.ac[k.ac];
    for (int i = d.ss; i <= d.se; ++i) {
        const int rs = b.symbol(ac);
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
        if (i > d.se) b.found = kBlockCorrupt;
        block[natural_at(i)] = int16_t(uint16_t(uint32_t(extend(b.bits(s), s)) << d.al));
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

// A new coefficient's size other than 1 is taken as 1, and one whose run passes the band's end
// goes where the run ends, as libjpeg's decoder takes them.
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
            int r = rs >> 4;
            const int s = rs & 15;
            int value = 0;
            if (s) {
                if (s != 1) b.found = kBlockCorrupt;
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
                if (i > d.se) b.found = kBlockCorrupt;
                block[natural_at(i)] = int16_t(value);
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

// The start of an MCU: at the end of an interval the next is started.
[[gnu::always_inline]] inline void next_unit(JpegCodecContext* c) {
    D& d = *c->decoder;
    if (d.restart_interval) {
        if (d.restart_todo == 0) restart(c);
        --d.restart_todo;
    }
}

// Whether MCU mcu keeps zero coefficients: an MCU after one that took bits past the data, in
// the same interval (or after a marker left standing), as libjpeg's decoder leaves it.
inline bool lost(const D& d, uint32_t mcu) { return mcu > d.starved_at; }

// Whether MCU mcu and every one after it keep zero coefficients to the end of the scan: the
// data ended, or a marker stands that no restart marker can follow, before it.
inline bool lost_for_good(const D& d, uint32_t mcu) {
    if (!lost(d, mcu)) return false;
    if (!d.restart_interval || d.marker < 0) return true;
    return d.marker >= kSOF0 && (d.marker < kRST0 || d.marker > kRST7);
}

// An MCU row of a single sequential scan lost for good: every block of it is flat, so each plane
// is set to the flat sample once, instead of a transform of zeros a block (a few bytes may
// declare billions of them); the MCUs are still counted through the restart intervals, which
// tell the damage as before.
[[gnu::noinline]] void pass_lost_row(JpegCodecContext* c, uint32_t mcus) {
    D& d = *c->decoder;
    if (!d.planes_flat) {
        for (int i = 0; i < d.ns; ++i) {
            Component& k = d.comp[d.scan[i]];
            std::memset(k.plane, idct_dc_of(0, 0), k.stride * size_t(k.v) * size_t(8 / k.factor));
        }
        d.planes_flat = true;
    }
    d.written_count = 0;
    if (d.restart_interval)
        for (uint32_t i = 0; i < mcus; ++i) next_unit(c);
}

// One block of MCU mcu, or its zeros in an MCU that keeps them. Sequential blocks are whole in
// one scan: a lost one is flat. Progressive blocks keep what earlier scans gave them.
[[gnu::always_inline]] inline void decode_block(D& d, JpegCodecContext* c, BlockDecoder decode, Component& k,
                                                int16_t* block, uint32_t mcu) {
    if (!lost(d, mcu)) [[likely]] {
        const int outcome = decode == decode_sequential && k.dc_only ? decode_sequential_as<false>(d, c, k, block)
                                                                     : decode(d, c, k, block);
        if (outcome != kBlockClean) [[unlikely]] block_damaged(d, outcome, mcu);
        return;
    }
    if (!d.progressive) d.kernels->clear_block(block);
    d.written_count = 0;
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

// The second block of a pair that follow each other in a plane's row, decoded into the store
// after the first, then both transformed side by side and cleared.
[[gnu::always_inline]] inline void decode_second_of_pair(D& d, JpegCodecContext* c, BlockDecoder decode,
                                                        Component& k, int16_t* block, uint8_t* out, uint32_t mcu) {
    decode_block(d, c, decode, k, block + 64, mcu);
    d.kernels->idct_fast_pair(block, k.idct, out, k.stride);
    d.kernels->clear_block(block);
    d.kernels->clear_block(block + 64);
    d.written_count = 0;
}

template <BlockDecoder decode>
void decode_scan_rows_with(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0) {
    D& d = *c->decoder;
    if (d.ns == 1) {
        // A non-interleaved scan: one block per MCU over the blocks that cover the component.
        const int ci = d.scan[0];
        Component& k = d.comp[ci];
        int16_t* grid = d.coefs[ci];
        const uint32_t rows_end = std::min(k.cover_h, last * uint32_t(k.v));
        // A single scan of one component (a frame's only one): full-size blocks that follow each
        // other in the row are decoded into the two blocks of store and transformed as a pair.
        const bool pairs = decode == decode_sequential && !d.whole_frame && k.factor == 1;
        for (uint32_t by = first * uint32_t(k.v); by < rows_end; ++by) {
            if (decode == decode_sequential && !d.whole_frame && lost_for_good(d, by * k.cover_w)) {
                pass_lost_row(c, k.cover_w);
                continue;
            }
            d.planes_flat = false;
            for (uint32_t bx = 0; bx < k.cover_w; ++bx) {
                next_unit(c);
                const uint32_t mcu = by * k.cover_w + bx;
                int16_t* block = d.whole_frame ? grid + (size_t(by - grid_row0 * k.v) * k.bw + bx) * 64 : grid;
                const uint32_t v = by - first * uint32_t(k.v);
                if (pairs && bx + 1 < k.cover_w) {
                    // Each block is its own MCU, so a restart marker may come between the two.
                    decode_block(d, c, decode, k, block, mcu);
                    next_unit(c);
                    decode_second_of_pair(d, c, decode, k, block, k.plane + size_t(v) * 8 * k.stride + bx * 8, mcu + 1);
                    ++bx;
                    continue;
                }
                decode_block(d, c, decode, k, block, mcu);
                if (!d.whole_frame) {
                    reconstruct_block(d, ci, block, bx, v, d.written_count <= 1);
                    clear_written(d, block);
                }
            }
        }
        return;
    }
    // Where every component has one full-size block an MCU (4:4:4), each keeps its blocks of
    // two MCUs side by side in its two blocks of store and transforms them as a pair. (The
    // chroma of 4:2:0 stays block by block: its many flat blocks clear faster alone.)
    bool across[std::extent_v<decltype(D::comp)>] = {};
    bool all_across = decode == decode_sequential && !d.whole_frame;
    for (int i = 0; i < d.ns && all_across; ++i) {
        const Component& k = d.comp[d.scan[i]];
        all_across = k.h == 1 && k.v == 1 && k.factor == 1 && !k.dc_only && !(d.luma_only && d.scan[i] > 0);
    }
    for (int i = 0; i < d.ns; ++i) across[i] = all_across;
    for (uint32_t my = first; my < last; ++my) {
        if (decode == decode_sequential && !d.whole_frame && lost_for_good(d, my * d.mcux)) {
            pass_lost_row(c, d.mcux);
            continue;
        }
        d.planes_flat = false;
        for (uint32_t mx = 0; mx < d.mcux; ++mx) {
            next_unit(c);
            const uint32_t mcu = my * d.mcux + mx;
            for (int i = 0; i < d.ns; ++i) {
                const int ci = d.scan[i];
                Component& k = d.comp[ci];
                int16_t* grid = d.coefs[ci];
                if (across[i]) {
                    const bool second = (mx & 1) != 0;
                    decode_block(d, c, decode, k, grid + (second ? 64 : 0), mcu);
                    d.written_count = 0;
                    if (second) {
                        d.kernels->idct_fast_pair(grid, k.idct, k.plane + size_t(mx - 1) * 8, k.stride);
                        d.kernels->clear_block(grid);
                        d.kernels->clear_block(grid + 64);
                    } else if (mx + 1 == d.mcux) {
                        reconstruct_block(d, ci, grid, mx, 0);
                        d.kernels->clear_block(grid);
                    }
                    continue;
                }
                // Full-size blocks side by side in the MCU are decoded both, then transformed as a
                // pair, into the two blocks of store a single scan keeps.
                const bool pairs = decode == decode_sequential && !d.whole_frame && k.factor == 1 &&
                                   !(d.luma_only && ci > 0);
                if (decode == decode_sequential && k.dc_only) {
                    // Blocks whose transform reads their DC alone: passed over in one call an MCU,
                    // an eighth-size one's sample straight into the plane and nothing into the
                    // block of store, so the general step's tests and clearing are left out. A
                    // component no output takes keeps nothing. A lost block is flat, its DC zero.
                    const bool keep = k.factor == 8 && !(d.luma_only && ci > 0);
                    const size_t x0 = size_t(mx) * k.h;
                    const int count = k.h * k.v;
                    d.written_count = 0;
                    if (lost(d, mcu)) {
                        if (keep)
                            for (int j = 0; j < count; ++j)
                                k.plane[size_t(j / k.h) * k.stride + x0 + size_t(j % k.h)] = idct_dc_of(0, 0);
                        continue;
                    }
                    const int outcome = keep ? pass_over_dc_alone<true>(d, c, k, count, x0)
                                             : pass_over_dc_alone<false>(d, c, k, count, x0);
                    if (outcome != kBlockClean) block_damaged(d, outcome, mcu);
                    continue;
                }
                for (int v = 0; v < k.v; ++v)
                    for (int h = 0; h < k.h; ++h) {
                        const size_t by = size_t(my - grid_row0) * k.v + v;
                        const size_t bx = size_t(mx) * k.h + h;
                        int16_t* block = d.whole_frame ? grid + (by * k.bw + bx) * 64 : grid;
                        if (pairs && h + 1 < k.h) {
                            decode_block(d, c, decode, k, block, mcu);
                            decode_second_of_pair(d, c, decode, k, block,
                                                  k.plane + size_t(v) * 8 * k.stride + bx * 8, mcu);
                            ++h;
                            continue;
                        }
                        decode_block(d, c, decode, k, block, mcu);
                        if (!d.whole_frame) {
                            reconstruct_block(d, ci, block, uint32_t(bx), uint32_t(v), d.written_count <= 1);
                            clear_written(d, block);
                        }
                    }
            }
        }
    }
}

}  // namespace

// The block decoder is a template argument, so the sequential one is inlined in the loops.
void decode_scan_rows(JpegCodecContext* c, uint32_t first, uint32_t last, uint32_t grid_row0) {
    const BlockDecoder decode = block_decoder(*c->decoder);
    if (decode == decode_sequential) return decode_scan_rows_with<decode_sequential>(c, first, last, grid_row0);
    if (decode == decode_dc_first) return decode_scan_rows_with<decode_dc_first>(c, first, last, grid_row0);
    if (decode == decode_dc_refine) return decode_scan_rows_with<decode_dc_refine>(c, first, last, grid_row0);
    if (decode == decode_ac_first) return decode_scan_rows_with<decode_ac_first>(c, first, last, grid_row0);
    return decode_scan_rows_with<decode_ac_refine>(c, first, last, grid_row0);
}

int marker_after_scan(JpegCodecContext* c) {
    D& d = *c->decoder;
    bool damaged;
    int m = marker_after_data(c, damaged);
    if (m < 0) m = kJpegIo;
    // Without restart intervals nothing tells where the codes went astray.
    if (damaged) note_intervals(d, scan_mcus(d) - 1, d.interval, d.interval);
    return m;
}

int decode_all_scans(JpegCodecContext* c) {
    D& d = *c->decoder;
    for (;;) {
        decode_scan_rows(c, 0, d.mcuy, 0);
        // Between scans: tables are read, other segments passed over, until SOS or EOI.
        int m = marker_after_scan(c);
        for (;; m = next_marker(c)) {
            if (m < 0) {
                // The data ends before EOI: the frame has what its scans so far gave it.
                note_damage(d, scan_mcus(d), 0, UINT64_MAX);
                d.lost_to_end = d.data_ended = true;
                return kJpegOk;
            }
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
    }
}

}  // namespace jpeg_decode
