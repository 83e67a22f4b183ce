// The coding proper of one CCITT line, ITU-T T.4 one- and two-dimensional coding (T.6 uses the
// same two-dimensional procedure).
#include "RstCCITTLineCoding.h"

#include <cstring>

#include "RstCCITTBWTables.h"

namespace rst_ccitt {

int32_t runs_to_elements(const unsigned char* runs, uint32_t run_bytes, int32_t width, int32_t* elements) {
    int32_t n = 0;
    int32_t last_end = -2;  // end of the run written last
    const uint32_t max_runs = (static_cast<uint32_t>(width) + 1) >> 1;
    for (uint32_t off = 0; off + 8 <= run_bytes; off += 8) {
        int32_t pair[2];
        std::memcpy(pair, runs + off, 8);
        int32_t s = pair[0], e = pair[1];
        if (s == -1) break;
        if (s < 0) s = 0;
        if (e >= width) e = width - 1;
        if (s <= last_end + 1) s = last_end + 1;
        if (s > e) continue;
        if (n > 0 && s == last_end + 1) {
            elements[n - 1] = e + 1;  // touching: one run
        } else {
            if (static_cast<uint32_t>(n / 2) >= max_runs) break;
            elements[n++] = s;
            elements[n++] = e + 1;
        }
        last_end = e;
    }
    elements[n] = elements[n + 1] = elements[n + 2] = width;
    return n;
}

void empty_elements(int32_t width, int32_t* elements) { elements[0] = elements[1] = elements[2] = width; }

namespace {
const RstCCITTCodeTable::Entry& entry_of(const RstCCITTCodeTable& t, int32_t v) { return *t.find(v); }
}  // namespace

namespace {

// The codes of one colour by run length, taken from the tables once: terminating codes by
// length, make-up codes by length / 64.
struct RunCodes {
    struct Code {
        uint32_t code;
        uint32_t length;
    };
    Code term[64];
    Code makeup[41];
    explicit RunCodes(const RstCCITTCodeTable& t) {
        for (int32_t i = 0; i < 64; ++i) term[i] = {entry_of(t, i).code, entry_of(t, i).length};
        makeup[0] = {0, 0};
        for (int32_t i = 1; i <= 40; ++i) makeup[i] = {entry_of(t, i * 64).code, entry_of(t, i * 64).length};
    }
};

const RunCodes& run_codes(bool black) {
    static const RunCodes white_codes(RstCCITTBWTables::mh_white_table());
    static const RunCodes black_codes(RstCCITTBWTables::mh_black_table());
    return black ? black_codes : white_codes;
}

bool put_run_codes(RstBitsPuttableEncodeBuffer& w, const RunCodes& t, uint32_t length) {
    if (length >= 64) {
        for (uint32_t i = length / 2560; i > 0; --i)
            if (!w.put(t.makeup[40].code, t.makeup[40].length)) return false;
        uint32_t rest = length % 2560;
        if (rest >= 64 && !w.put(t.makeup[rest >> 6].code, t.makeup[rest >> 6].length)) return false;
        length %= 64;
    }
    return w.put(t.term[length].code, t.term[length].length) != 0;
}

}  // namespace

bool put_run(RstBitsPuttableEncodeBuffer& w, bool black, uint32_t length) {
    return put_run_codes(w, run_codes(black), length);
}

bool put_eol(RstBitsPuttableEncodeBuffer& w) { return w.put(1, 12) != 0; }

bool encode_1d(RstBitsPuttableEncodeBuffer& w, const int32_t* line, int32_t width) {
    const RunCodes& white = run_codes(false);
    const RunCodes& black = run_codes(true);
    int32_t p = 0;
    for (int32_t i = 0; line[i] < width; i += 2) {
        int32_t s = line[i], e = line[i + 1];
        if (!put_run_codes(w, white, static_cast<uint32_t>(s - p))) return false;
        if (!put_run_codes(w, black, static_cast<uint32_t>(e - s))) return false;
        p = e;
    }
    if (p < width) return put_run_codes(w, white, static_cast<uint32_t>(width - p));
    return true;
}

namespace {
bool put_mode(RstBitsPuttableEncodeBuffer& w, const RstCCITTCodeTable& modes, int32_t value) {
    const auto& e = modes.entries[static_cast<size_t>(value <= 3 ? value + 3 : (value == kRstModeHorizontal ? 7 : 8))];
    return w.put(e.code, e.length) != 0;
}
}  // namespace

bool encode_2d(RstBitsPuttableEncodeBuffer& w, const int32_t* line, const int32_t* ref, int32_t width) {
    const RstCCITTCodeTable& modes = RstCCITTBWTables::mr_mode_table();
    const RunCodes* runs[2] = {&run_codes(false), &run_codes(true)};
    int32_t a0 = -1;
    int32_t colour = 0;  // 0 white, 1 black: the colour of a0
    int32_t ci = 0, ri = 0;
    while (a0 < width) {
        while (line[ci] <= a0) ++ci;
        const int32_t a1 = line[ci];
        const int32_t a2 = line[ci + 1];
        // b1: first reference change right of a0 towards the colour opposite to a0's; the
        // cursor steps back only as far as a0 moved left of it.
        while (ri > 0 && ref[ri - 1] > a0) --ri;
        while (ref[ri] <= a0) ++ri;
        if ((ri & 1) != colour) ++ri;
        const int32_t b1 = ref[ri];
        const int32_t b2 = ref[ri + 1];
        if (b2 < a1) {
            if (!put_mode(w, modes, kRstModePass)) return false;
            a0 = b2;
        } else if (a1 - b1 <= 3 && b1 - a1 <= 3) {
            if (!put_mode(w, modes, a1 - b1)) return false;
            a0 = a1;
            colour ^= 1;
        } else {
            int32_t from = a0 < 0 ? 0 : a0;
            if (!put_mode(w, modes, kRstModeHorizontal)) return false;
            if (!put_run_codes(w, *runs[colour], static_cast<uint32_t>(a1 - from))) return false;
            if (!put_run_codes(w, *runs[colour ^ 1], static_cast<uint32_t>(a2 - a1))) return false;
            a0 = a2;
        }
    }
    return true;
}

}  // namespace rst_ccitt
