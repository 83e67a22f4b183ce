// The CCITT line decoders: ITU-T T.4 one- and two-dimensional decoding of one line, bounded
// by the width at every step, and the EOL search that resynchronises after damage.
#include "RstDecodeCCITTLine.h"

#include <cstring>

#include "RstContext.h"

int32_t RstRunWriter::finish() {
    int32_t end[2] = {-1, -1};
    std::memcpy(out_ + count_ * 8, end, 8);
    return bytes();
}

namespace {

// A run of one colour: make-up codes add up until the terminating code. Negative on failure.
// A run that already leaves any line stops at once, so hostile data cannot overflow the sum.
// Inlined into each caller: it runs once per run of every line.
[[gnu::always_inline]] inline int64_t read_run(RstCCITTCodeReader& reader, RstBitsGettableCodeBuffer& bits, uint32_t width, bool& no_bits) {
    int64_t sum = 0;
    for (;;) {
        int32_t v = reader.read(bits, no_bits);
        if (v < 0) return -1;
        sum += v;
        if (v <= 63) return sum;
        if (sum > int64_t{width} + 2560) return -2;
    }
}

int32_t classify(const RstCCITTCodeReader& r, int32_t v, bool no_bits, bool mode, RstCCITTRecorded& rec) {
    rec.window = r.window;
    rec.length = r.length;
    rec.bits = r.table_.bits;
    if (no_bits) return RST_CCITT_END_OF_DATA;
    const bool eol_like = mode ? r.window == 0 : (r.window >> (r.table_.bits - 11)) == 0;
    if (eol_like) return RST_CCITT_UNEXPECTED_EOL;
    if (v == r.end_value_ || (!mode && v == r.invalid_value_)) return RST_CCITT_END_OF_DATA;
    return RST_CCITT_BAD_CODE;
}

}  // namespace

RstDecodeCCITT1DLine::RstDecodeCCITT1DLine(uint32_t width)
    : black_(RstCCITTBWTables::black_huffman_table(), -1, -1),
      white_(RstCCITTBWTables::white_huffman_table(), -1, -1),
      width_(width) {}

RstCCITTResult RstDecodeCCITT1DLine::decode_line(RstBitsGettableCodeBuffer& bits, RstRunWriter& runs,
                                                 RstElementWriter* coded) {
    const int64_t w_all = width_;
    int64_t t = 0;
    bool no_bits = false;
    auto end = [&](int32_t status, int64_t position) -> RstCCITTResult {
        runs.finish();
        if (coded) coded->finish();
        return {status, static_cast<int32_t>(position)};
    };
    auto bad = [&](const RstCCITTCodeReader& r, int64_t position) -> RstCCITTResult {
        recorded = RstCCITTRecorded{r.window, r.length, r.table_.bits};
        return end(RST_CCITT_BAD_CODE, position);
    };
    while (t < w_all) {
        int64_t white = read_run(white_, bits, width_, no_bits);
        if (white < 0) {
            if (white == -2) return bad(white_, 0);
            return end(classify(white_, -1, no_bits, false, recorded), 0);
        }
        int64_t w = t + white;
        if (w > w_all) return bad(white_, t);
        if (w == w_all) {
            if (coded && !coded->add(static_cast<int32_t>(w))) return bad(white_, t);
            break;
        }
        int64_t black = read_run(black_, bits, width_, no_bits);
        if (black < 0) {
            if (black == -2) return bad(black_, 0);
            return end(classify(black_, -1, no_bits, false, recorded), 0);
        }
        int64_t d = w + black;
        if (d > w_all) return bad(black_, t);
        // A white and a black run of 0 change nothing, and the next line does not see them
        // (as libtiff reads such lines).
        if (coded && (white != 0 || black != 0) &&
            (!coded->add(static_cast<int32_t>(w)) || !coded->add(static_cast<int32_t>(d)))) {
            return bad(black_, t);
        }
        if (black != 0) runs.append(static_cast<int32_t>(w), static_cast<int32_t>(d - 1));
        t = d;
    }
    return end(RST_CCITT_OK, 0);
}

RstCCITTResult RstDecodeCCITT1DLine::get_eol(RstBitsGettableCodeBuffer& bits) {
    int held;
    uint32_t v = bits.look(12, held);
    if (held < 12) return {RST_CCITT_END_OF_DATA, static_cast<int32_t>(width_)};
    if (v == 1) {
        bits.consume(12);
        return {RST_CCITT_OK, 0};
    }
    recorded = RstCCITTRecorded{};
    RstCCITTResult r;
    if (v != 0) {
        rst_report(RST_CCITT_EOL_SEARCHED, "RstDecodeCCITT1DLine::get_eol() - can't find eol, but try to search eol.");
        r = search_eol(bits);
        if (r.status == RST_CCITT_OK) return {RST_CCITT_EOL_SEARCHED, static_cast<int32_t>(width_)};
        return r;
    }
    return search_eol_1d(bits);
}

RstCCITTResult RstDecodeCCITT1DLine::search_eol(RstBitsGettableCodeBuffer& bits) { return search_eol_1d(bits); }

RstCCITTResult RstDecodeCCITT1DLine::search_eol_1d(RstBitsGettableCodeBuffer& bits) {
    RstCCITTRecorded rec = recorded;
    recorded = RstCCITTRecorded{};
    if (rec.length == 12 && rec.bits >= 12 && (rec.window >> (rec.bits - 12)) == 1) return {RST_CCITT_OK, 0};
    if (rec.length >= 11) {
        for (;;) {
            int b = bits.get_bit();
            if (b < 0) return {RST_CCITT_END_OF_DATA, 0};
            if (b == 1) return {RST_CCITT_OK, 0};
        }
    }
    int zeros = 0;
    for (;;) {
        int b = bits.get_bit();
        if (b < 0) return {RST_CCITT_BAD_CODE, 0};
        if (b == 0) {
            if (++zeros >= 11) {
                for (;;) {
                    b = bits.get_bit();
                    if (b < 0) return {RST_CCITT_BAD_CODE, 0};
                    if (b == 1) return {RST_CCITT_OK, 0};
                }
            }
        } else {
            do {
                b = bits.get_bit();
            } while (b == 1);
            if (b < 0) return {RST_CCITT_END_OF_DATA, 0};
            zeros = 1;
        }
    }
}

RstCCITTResult RstDecodeCCITT1DLineMR::search_eol(RstBitsGettableCodeBuffer& bits) {
    for (;;) {
        RstCCITTResult r = search_eol_1d(bits);
        if (r.status != RST_CCITT_OK) return r;
        int held;
        uint32_t tag = bits.look(1, held);
        if (!held) return {RST_CCITT_END_OF_DATA, 0};
        if (tag == 1) return {RST_CCITT_OK, 0};
    }
}

bool RstDecodeCCITT1DLineMH::read_eols(RstBitsGettableCodeBuffer& bits, int n) {
    for (int i = 0; i < n; ++i) {
        int held;
        if (bits.look(12, held) != 1 || held < 12) return false;
        bits.consume(12);
    }
    return true;
}

bool RstDecodeCCITT1DLineMR::read_eols(RstBitsGettableCodeBuffer& bits, int n) {
    for (int i = 0; i < n; ++i) {
        int held;
        if (bits.look(13, held) != 3 || held < 13) return false;
        bits.consume(13);
    }
    return true;
}

RstDecodeCCITT2DLine::RstDecodeCCITT2DLine(uint32_t width)
    : width_(width),
      mode_(RstCCITTBWTables::mode_huffman_table(), -9998, -9999),
      black_(RstCCITTBWTables::black_huffman_table(), -1, -1),
      white_(RstCCITTBWTables::white_huffman_table(), -1, -1) {}

RstCCITTResult RstDecodeCCITT2DLine::decode_line(RstBitsGettableCodeBuffer& bits, RstRunWriter& runs,
                                                 const int32_t* ref, RstElementWriter& coded) {
    const int32_t W = static_cast<int32_t>(width_);
    int32_t a0 = -1;
    int32_t colour = 0;  // of a0: 0 white, 1 black
    int32_t s = 0;       // start of the open black run
    int32_t ri = 0;
    bool no_bits = false;
    auto fail = [&](int32_t status, const RstCCITTCodeReader& r) -> RstCCITTResult {
        recorded = RstCCITTRecorded{r.window, r.length, r.table_.bits};
        runs.finish();
        coded.finish();
        return {status, a0};
    };
    while (a0 < W) {
        int32_t v = mode_.read(bits, no_bits);
        if (v < -3) return fail(classify(mode_, v, no_bits, true, recorded), mode_);
        // b1 is the first element right of a0 that changes to the other colour. Elements may
        // be equal (runs of 0 coded in the reference): the first one right of a0 is found, and
        // the next one if it changes the wrong way.
        while (ri > 0 && ref[ri - 1] > a0) --ri;
        while (ref[ri] <= a0) ++ri;
        if ((ri & 1) != colour) ++ri;
        const int32_t b1 = ref[ri];
        const int32_t b2 = ref[ri + 1];
        if (v == kRstModePass) {
            a0 = b2;
        } else if (v == kRstModeHorizontal) {
            if (a0 < 0) a0 = 0;
            RstCCITTCodeReader& first = colour ? black_ : white_;
            RstCCITTCodeReader& second = colour ? white_ : black_;
            int64_t r1 = read_run(first, bits, width_, no_bits);
            if (r1 < 0) return fail(r1 == -2 ? RST_CCITT_BAD_CODE : classify(first, -1, no_bits, false, recorded), first);
            int64_t r2 = read_run(second, bits, width_, no_bits);
            if (r2 < 0) return fail(r2 == -2 ? RST_CCITT_BAD_CODE : classify(second, -1, no_bits, false, recorded), second);
            int64_t a1 = a0 + r1, a2 = a1 + r2;
            if (colour == 0) {
                if (a1 >= W) {
                    a0 = W;
                    break;
                }
                if (a2 > W) return fail(RST_CCITT_BAD_CODE, second);
                if (r2 != 0) runs.append(static_cast<int32_t>(a1), static_cast<int32_t>(a2 - 1));
            } else {
                if (a1 > W) return fail(RST_CCITT_BAD_CODE, second);
                // The black run ends within the line: a line that fails in its white run keeps it.
                if (a1 - 1 >= s) runs.append(s, static_cast<int32_t>(a1 - 1));
                if (a2 > W) return fail(RST_CCITT_BAD_CODE, second);
                s = static_cast<int32_t>(a2);
            }
            if (!coded.add(static_cast<int32_t>(a1)) || !coded.add(static_cast<int32_t>(a2))) {
                return fail(RST_CCITT_BAD_CODE, second);
            }
            a0 = static_cast<int32_t>(a2);
        } else {
            int32_t a1 = b1 + v;
            if ((v > 0 && a1 > W) || (v < 0 && a1 < a0) || a1 < 0) return fail(RST_CCITT_BAD_CODE, mode_);
            if (!coded.add(a1)) return fail(RST_CCITT_BAD_CODE, mode_);
            if (colour == 0) {
                s = a1;
            } else if (a1 - 1 >= s) {
                runs.append(s, a1 - 1);
            }
            colour ^= 1;
            a0 = a1;
        }
    }
    // A black run still open at the end of the line reaches its last pixel.
    if (colour == 1 && s < W) runs.append(s, W - 1);
    runs.finish();
    coded.finish();
    return {RST_CCITT_OK, a0};
}
