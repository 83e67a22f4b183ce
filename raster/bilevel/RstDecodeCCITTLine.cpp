// The CCITT line decoders: ITU-T T.4 one- and two-dimensional decoding of one line, bounded
// by the width at every step, and the EOL search that resynchronises after damage.
#include "RstDecodeCCITTLine.h"

#include <cstring>

#include "RstContext.h"
#include "RstDecodeRLE.h"

int32_t RstRunWriter::finish() {
    int32_t end[2] = {-1, -1};
    std::memcpy(out_ + count_ * 8, end, 8);
    return bytes();
}

namespace {

// A code reader of a line's decoding loop: the table's slots and width and the last code's
// window and length as locals, which the loop's stores of runs and elements cannot touch; the
// stage's reader gets them back when a line fails.
struct LineReader {
    explicit LineReader(const RstCCITTCodeReader& r)
        : slots(r.table_.slots.data()), bits(static_cast<int>(r.table_.bits)), end_value(r.end_value_),
          invalid_value(r.invalid_value_) {}
    // The whole window held: one look-up and a shift, the common case.
    [[gnu::always_inline]] int32_t read(RstBitsGettableCodeBuffer::Local& in, bool& no_bits) {
        uint32_t v;
        if (__builtin_expect(in.peek(bits, v), 1)) {
            no_bits = false;
            window = v;
            const RstCCITTDecodeTable::Slot slot = slots[v];
            length = slot.length;
            in.skip(static_cast<int>(slot.length));
            return slot.value;
        }
        return read_short(in, no_bits);
    }
    // Near the end of the data, fewer bits than the window: the reader's own checks.
    [[gnu::always_inline]] int32_t read_short(RstBitsGettableCodeBuffer::Local& in, bool& no_bits) {
        length = 0;
        int held;
        const uint32_t v = in.look(bits, held);
        no_bits = held == 0;
        if (no_bits) return end_value;
        window = held < bits ? v << (bits - held) : v;
        const RstCCITTDecodeTable::Slot slot = slots[window];
        length = slot.length;
        if (held < bits && static_cast<int>(slot.length) > held) return invalid_value;
        in.consume(static_cast<int>(slot.length));
        return slot.value;
    }
    void give_back(RstCCITTCodeReader& r) const {
        r.window = window;
        r.length = length;
    }
    const RstCCITTDecodeTable::Slot* slots;
    int bits;
    int32_t end_value;
    int32_t invalid_value;
    uint32_t window = 0;
    uint32_t length = 0;
};

// A run of one colour: make-up codes add up until the terminating code. Negative on failure.
// A run that already leaves any line stops at once, so hostile data cannot overflow the sum.
// Inlined into each caller: it runs once per run of every line.
template <class Reader, class Bits>
[[gnu::always_inline]] inline int64_t read_run(Reader& reader, Bits& bits, uint32_t width, bool& no_bits) {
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

// What the usual loop below needs of each mode code and of the runs after a horizontal one,
// in one block, so that a single register reaches it all.
struct UsualTables {
    // A 7-bit window's pass or vertical code: a vertical mode keeps a1 = b1 + add. The loop
    // tells the kinds apart by the window's bits, not by a field here: the branches on them
    // then wait on the bits alone, not on this entry's load as well.
    struct Mode {
        uint8_t length;
        int8_t add;
    };
    Mode modes[128];
    // Pairs starting with a white run, then those starting with a black one.
    uint32_t pairs[2u << RstCCITTPairTable::kBits];
};

// The kinds of a 7-bit window: 001 horizontal, 0001 pass, 0000000 and 0000001 no pass,
// vertical or horizontal code (left to the code by code loop), any other a vertical mode.
constexpr bool window_horizontal(uint32_t w) { return (w >> 4) == 1; }
constexpr bool window_pass(uint32_t w) { return (w >> 3) == 1; }
constexpr bool window_other(uint32_t w) { return w < 2; }

const UsualTables& usual_tables() {
    static const UsualTables tables = [] {
        UsualTables t{};
        const RstCCITTDecodeTable& modes = RstCCITTBWTables::mode_huffman_table();
        for (uint32_t w = 0; w < 128; ++w) {
            const RstCCITTDecodeTable::Slot slot = modes.slots[w];
            UsualTables::Mode& m = t.modes[w];
            m.length = slot.length;
            const int32_t v = slot.value;
            if (v >= -3 && v <= 3) m.add = static_cast<int8_t>(v);
        }
        constexpr size_t n = size_t{1} << RstCCITTPairTable::kBits;
        std::memcpy(t.pairs, RstCCITTBWTables::white_pair_table().entries.data(), n * 4);
        std::memcpy(t.pairs + n, RstCCITTBWTables::black_pair_table().entries.data(), n * 4);
        return t;
    }();
    return tables;
}

// The state the usual loop takes and gives back.
struct UsualState {
    int32_t ri;
    int32_t a0;
    int32_t* e;
};

// The usual codes of a two-dimensional line once a0 is on it, in a loop of its own whose state
// stays in registers: pass and vertical modes, and horizontal modes whose two runs the pair
// table gives. It stops before any other code, before a code a check would fail on, at the
// line's end and where the chunk runs short of bytes; the code by code loop takes it from there
// as it would have. b1's search needs no bound: the reference ends with the width three times.
[[gnu::noinline]] void usual_codes(RstBitsGettableCodeBuffer::Local& bits, const int32_t* ref, UsualState& state,
                                   int32_t* room, int32_t W) {
    using P = RstCCITTPairTable;
    const UsualTables& t = usual_tables();
    uint64_t acc = bits.held_bits();
    int count = bits.held_count();
    // The chunk's place too: a top-up then reads no reader state through memory, which would
    // sit on the bits' chain.
    const unsigned char* const from = bits.held_data();
    const unsigned char* at = from;
    int left = bits.held_bytes();
    // b1 as a pointer: the loop does no sign extension of an index.
    const int32_t* b = ref + state.ri;
    int32_t a0 = state.a0;
    int32_t* e = state.e;
    for (;;) {
        // A mode code and a pair's window after it.
        if (count < 7 + static_cast<int>(P::kBits) && !bits.top_up(acc, count, at, left)) break;
        const uint32_t code = static_cast<uint32_t>(acc >> 57);
        const UsualTables::Mode& m = t.modes[code];
        while (*b <= a0) b += 2;
        if (__builtin_expect(window_horizontal(code), 0)) {
            constexpr int kLength = 3;
            const uint32_t window = static_cast<uint32_t>((acc << kLength) >> (64 - P::kBits));
            const uint32_t p = t.pairs[static_cast<uint32_t>((b - ref) & 1) << P::kBits | window];
            const int32_t a1 = a0 + static_cast<int32_t>(P::run(p, 0));
            const int32_t a2 = a1 + static_cast<int32_t>(P::run(p, 1));
            if (P::first_bits(p) == 0 || a2 >= W || room - e < 2) break;
            e[0] = a1;
            e[1] = a2;
            e += 2;
            const int n = kLength + static_cast<int>(P::first_bits(p));
            acc <<= n;
            count -= n;
            a0 = a2;
            continue;
        }
        // Branches between pass and the vertical modes and on b1's step, which the processor
        // predicts: as selects (timed slower), the next b1's search waits on the table's load.
        if (window_other(code)) break;
        const int32_t v = m.add;
        const bool vertical = !window_pass(code);
        const int32_t a1 = vertical ? *b + v : b[1];
        // With no room left even a pass goes to the code by code loop, which has it right.
        if (static_cast<uint32_t>(a1 - a0) > static_cast<uint32_t>(W - a0) || e == room) break;
        *e = a1;
        e += vertical ? 1 : 0;
        acc <<= m.length;
        count -= m.length;
        b += vertical ? (v < 0 && b > ref ? -1 : 1) : 2;
        a0 = a1;
        if (a0 >= W) break;
    }
    bits.take_bytes(static_cast<int>(at - from));
    bits.set_held(acc, count);
    state = UsualState{static_cast<int32_t>(b - ref), a0, e};
}

}  // namespace

RstDecodeCCITT1DLine::RstDecodeCCITT1DLine(uint32_t width)
    : black_(RstCCITTBWTables::black_huffman_table(), -1, -1),
      white_(RstCCITTBWTables::white_huffman_table(), -1, -1),
      width_(width) {}

RstCCITTResult RstDecodeCCITT1DLine::decode_line(RstBitsGettableCodeBuffer& in, RstRunWriter& runs_out,
                                                 RstElementWriter* coded_out, RstPackedLine* packed) {
    if (packed && coded_out) return decode<true>(in, runs_out, coded_out, packed);
    return decode<false>(in, runs_out, coded_out, nullptr);
}

// As the two-dimensional loop, on local copies of the readers and writers.
template <bool kElements>
RstCCITTResult RstDecodeCCITT1DLine::decode(RstBitsGettableCodeBuffer& in, RstRunWriter& runs_out,
                                            RstElementWriter* coded_out, RstPackedLine* packed) {
    const int64_t w_all = width_;
    RstBitsGettableCodeBuffer::Local bits(in);
    RstRunWriter runs = runs_out;
    RstElementWriter coded = coded_out ? *coded_out : RstElementWriter(nullptr, 0);
    LineReader black(black_), white(white_);
    int64_t t = 0;
    bool no_bits = false;
    RstCCITTResult result{RST_CCITT_OK, 0};
    const auto bad = [&](const LineReader& r, RstCCITTCodeReader& member, int64_t position) __attribute__((always_inline)) {
        r.give_back(member);
        recorded = RstCCITTRecorded{r.window, r.length, static_cast<uint32_t>(r.bits)};
        result = {RST_CCITT_BAD_CODE, static_cast<int32_t>(position)};
    };
    const auto failed_run = [&](const LineReader& r, RstCCITTCodeReader& member, int64_t run) __attribute__((always_inline)) {
        if (run == -2) return bad(r, member, 0);
        r.give_back(member);
        result = {classify(member, -1, no_bits, false, recorded), 0};
    };
    const uint32_t* pairs = RstCCITTBWTables::white_pair_table().entries.data();
    // A pair of runs kept as the loop below keeps the pair it reads code by code.
    const auto take_pair = [&](uint32_t white_run, uint32_t black_run) __attribute__((always_inline)) {
        const int64_t w = t + white_run, d = w + black_run;
        if (coded_out && (white_run | black_run) != 0) {
            coded.add(static_cast<int32_t>(w));
            coded.add(static_cast<int32_t>(d));
        }
        if (!kElements && black_run != 0) runs.append_within(static_cast<int32_t>(w), static_cast<int32_t>(d - 1));
        t = d;
    };
    while (t < w_all) {
        // Short runs of both colours, a pair or two in one look-up, where no check of the
        // loop below could fail: within the line, with room for their elements.
        uint32_t window;
        if (bits.peek(static_cast<int>(RstCCITTPairTable::kBits), window)) {
            using P = RstCCITTPairTable;
            const uint32_t e = pairs[window];
            const uint32_t first = P::first_bits(e), second = P::second_bits(e);
            const int64_t end = t + P::run(e, 0) + P::run(e, 1) + P::run(e, 2) + P::run(e, 3);
            if (first != 0 && end < w_all && (!coded_out || coded.has_room(4))) {
                take_pair(P::run(e, 0), P::run(e, 1));
                if (second != 0) take_pair(P::run(e, 2), P::run(e, 3));
                bits.skip(static_cast<int>(second != 0 ? first + second : first));
                continue;
            }
        }
        int64_t white_run = read_run(white, bits, width_, no_bits);
        if (white_run < 0) {
            failed_run(white, white_, white_run);
            break;
        }
        int64_t w = t + white_run;
        if (w > w_all) {
            bad(white, white_, t);
            break;
        }
        if (w == w_all) {
            if (coded_out && !coded.add(static_cast<int32_t>(w))) bad(white, white_, t);
            break;
        }
        int64_t black_run = read_run(black, bits, width_, no_bits);
        if (black_run < 0) {
            failed_run(black, black_, black_run);
            break;
        }
        int64_t d = w + black_run;
        if (d > w_all) {
            bad(black, black_, t);
            break;
        }
        // A white and a black run of 0 change nothing, and the next line does not see them
        // (as libtiff reads such lines).
        if (coded_out && (white_run != 0 || black_run != 0) &&
            (!coded.add(static_cast<int32_t>(w)) || !coded.add(static_cast<int32_t>(d)))) {
            bad(black, black_, t);
            break;
        }
        if (!kElements && black_run != 0) runs.append(static_cast<int32_t>(w), static_cast<int32_t>(d - 1));
        t = d;
    }
    if constexpr (kElements) {
        // Each run the loop would have given is a pair of elements, an element left over the
        // white run that ends the line or a pair the line failed in.
        const uint32_t pairs = coded.count() / 2;
        if (result.status == RST_CCITT_OK) {
            RstDecodeRLE::paint_elements(coded.elements(), 2 * pairs, static_cast<int32_t>(width_), packed->bits,
                                         packed->size);
            packed->painted = true;
        } else {
            runs.append_pairs(coded.elements(), pairs);
        }
    }
    runs.finish();
    runs_out = runs;
    if (coded_out) {
        coded.finish();
        *coded_out = coded;
    }
    return result;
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

// The line's black runs are its element pairs: the loop only stores elements, and the runs
// are made from them once the line is done (the last pair closed by the width when the line
// ends black). A line that fails keeps the pairs it finished and the run its failing step had
// already given.
// The loop works on local copies of the bit reader, the code readers and the element writer,
// handed back at the end: nothing it keeps between codes is reloaded after each stored element.
RstCCITTResult RstDecodeCCITT2DLine::decode_line(RstBitsGettableCodeBuffer& in, RstRunWriter& runs,
                                                 const int32_t* ref, RstElementWriter& coded_out,
                                                 RstPackedLine* packed) {
    const int32_t W = static_cast<int32_t>(width_);
    RstBitsGettableCodeBuffer::Local bits(in);
    RstElementWriter coded = coded_out;
    LineReader mode(mode_), black(black_), white(white_);
    const uint32_t* white_pairs = RstCCITTBWTables::white_pair_table().entries.data();
    const uint32_t* black_pairs = RstCCITTBWTables::black_pair_table().entries.data();
    int32_t a0 = -1;
    // The index of b1, whose parity is a0's colour (0 white, 1 black): the colour is not kept
    // apart, so that the loop's chain through b1 stays in registers.
    int32_t ri = 0;
    bool no_bits = false;
    RstCCITTResult result{RST_CCITT_OK, 0};
    // A failing step: the elements before it, and the run it had given (none when start > end).
    uint32_t kept = 0;
    int32_t extra_start = 0, extra_end = -1;
    const auto fail = [&](int32_t status, const LineReader& r, RstCCITTCodeReader& member) __attribute__((always_inline)) {
        r.give_back(member);
        recorded = RstCCITTRecorded{r.window, r.length, static_cast<uint32_t>(r.bits)};
        result = {status, a0};
    };
    const bool usual = mode.bits == 7;
    while (a0 < W) {
        if (usual && a0 >= 0) {
            UsualState state{ri, a0, coded.cursor()};
            usual_codes(bits, ref, state, coded.room_end(), W);
            ri = state.ri;
            a0 = state.a0;
            coded.set_cursor(state.e);
            if (a0 >= W) break;
        }
        int32_t v = mode.read(bits, no_bits);
        if (v < -3) {
            kept = coded.count();
            mode.give_back(mode_);
            fail(classify(mode_, v, no_bits, true, recorded), mode, mode_);
            break;
        }
        // b1 is the first element right of a0 that changes to the other colour: the first one
        // right of a0 whose index has a0's colour as parity (elements never decrease, and may
        // be equal where the reference coded runs of 0). a0 never moves left either, so the
        // element two before the last b1 is not right of a0 and the search only steps forward
        // over pairs, from the last b1 or, where the colour turned, the element before it.
        while (ref[ri] <= a0) ri += 2;
        if (v == kRstModeHorizontal) {
            const int32_t colour = ri & 1;
            kept = coded.count();
            if (a0 < 0) a0 = 0;
            LineReader& first = colour ? black : white;
            LineReader& second = colour ? white : black;
            RstCCITTCodeReader& first_member = colour ? black_ : white_;
            RstCCITTCodeReader& second_member = colour ? white_ : black_;
            // Two short runs in one look-up where no check below can fail on them.
            uint32_t window;
            if (bits.peek(static_cast<int>(RstCCITTPairTable::kBits), window)) {
                using P = RstCCITTPairTable;
                const uint32_t e = (colour ? black_pairs : white_pairs)[window];
                const int64_t a2 = int64_t{a0} + P::run(e, 0) + P::run(e, 1);
                if (P::first_bits(e) != 0 && a2 < W && coded.has_room(2)) {
                    bits.skip(static_cast<int>(P::first_bits(e)));
                    coded.add(static_cast<int32_t>(a0 + P::run(e, 0)));
                    coded.add(static_cast<int32_t>(a2));
                    a0 = static_cast<int32_t>(a2);
                    continue;
                }
            }
            int64_t r1 = read_run(first, bits, width_, no_bits);
            if (r1 < 0) {
                first.give_back(first_member);
                fail(r1 == -2 ? RST_CCITT_BAD_CODE : classify(first_member, -1, no_bits, false, recorded), first,
                     first_member);
                break;
            }
            int64_t r2 = read_run(second, bits, width_, no_bits);
            if (r2 < 0) {
                second.give_back(second_member);
                fail(r2 == -2 ? RST_CCITT_BAD_CODE : classify(second_member, -1, no_bits, false, recorded), second,
                     second_member);
                break;
            }
            int64_t a1 = a0 + r1, a2 = a1 + r2;
            if (colour == 0) {
                if (a1 >= W) {
                    a0 = W;
                    break;
                }
                if (a2 > W) {
                    fail(RST_CCITT_BAD_CODE, second, second_member);
                    break;
                }
            } else {
                if (a1 > W) {
                    fail(RST_CCITT_BAD_CODE, second, second_member);
                    break;
                }
                if (a2 > W) {
                    // The black run ends within the line: a line that fails in its white run keeps it.
                    extra_start = coded.elements()[kept - 1];
                    extra_end = static_cast<int32_t>(a1 - 1);
                    fail(RST_CCITT_BAD_CODE, second, second_member);
                    break;
                }
            }
            if (!coded.add(static_cast<int32_t>(a1)) || !coded.add(static_cast<int32_t>(a2))) {
                extra_start = colour ? coded.elements()[kept - 1] : static_cast<int32_t>(a1);
                extra_end = static_cast<int32_t>(colour ? a1 - 1 : a2 - 1);
                fail(RST_CCITT_BAD_CODE, second, second_member);
                break;
            }
            a0 = static_cast<int32_t>(a2);
        } else {
            // Pass (b2, no element, the colour stays) and the vertical modes (b1 + v, an
            // element, the colour turns) without a branch between them.
            const bool vertical = v != kRstModePass;
            const int32_t a1 = vertical ? ref[ri] + v : ref[ri + 1];
            // The checks of the mode as one test: only damaged data fails them. Every a1 but
            // VL's lies right of a0 and b1 never leaves the line, so the test is a1 within the
            // line from a0 on.
            const int32_t from = a0 < 0 ? 0 : a0;
            const bool outside = static_cast<uint32_t>(a1 - from) > static_cast<uint32_t>(W - from);
            if (__builtin_expect(outside, 0) || !coded.add_if(a1, vertical)) {
                kept = coded.count();
                fail(RST_CCITT_BAD_CODE, mode, mode_);
                break;
            }
            // Where the next b1's search starts. Vertical modes turn the colour: the index goes
            // to the other parity, the element before b1 after VL (or the first black one when
            // b1 was the line's first element), the one after b1 otherwise, as a1 is not left
            // of b1 then. Pass keeps the colour, and b1 is not right of a1 = b2.
            ri += vertical ? (v < 0 && ri > 0 ? -1 : 1) : 2;
            a0 = a1;
        }
    }
    if (result.status == RST_CCITT_OK) {
        // A black run still open at the end of the line reaches its last pixel.
        const uint32_t n = coded.count();
        if (packed) {
            RstDecodeRLE::paint_elements(coded.elements(), n, W, packed->bits, packed->size);
            packed->painted = true;
        } else {
            runs.append_pairs(coded.elements(), n / 2);
            if (n & 1) runs.append(coded.elements()[n - 1], W - 1);
        }
        result.position = a0;
    } else {
        runs.append_pairs(coded.elements(), kept / 2);
        if (extra_start <= extra_end) runs.append(extra_start, extra_end);
    }
    runs.finish();
    coded.finish();
    coded_out = coded;
    return result;
}
