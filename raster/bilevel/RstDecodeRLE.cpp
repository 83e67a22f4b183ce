// RstDecodeRLE: run lists to raw 1-bit lines.
#include "RstDecodeRLE.h"

#include <bit>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDecodeCCITT.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstDecodeRLE* RstDecodeRLE::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDecodeRLE::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, "RstDecodeRLE::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDecodeRLE(source), guard);
}

void RstDecodeRLE::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_RAW;
}

bool RstDecodeRLE::initiate() {
    RstHeader h(first_input());
    line_size_ = rst_line_size(h.width, h.samples_per_pixel, h.bits_per_sample);
    runs_size_ = first_input()->read_size();
    // Room for at least a terminator, so that a short list from the source is still ended.
    runs_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(runs_size_ > 0 ? runs_size_ : 0) + 8]);
    if (!runs_) {
        rst_report(RST_ERROR_MEMORY, "RstDecodeRLE::initiate()");
        return false;
    }
    ccitt_ = dynamic_cast<RstDecodeCCITTBWToRLE*>(first_input());
    return true;
}

namespace {

// ORs the 64 pixels of word (the first one in the top bit) into the line, as far as it goes.
[[gnu::always_inline]] inline void or_word(unsigned char* line, uint32_t line_size, uint32_t word, uint64_t bits) {
    const uint32_t at = word * 8;
    if (at + 8 <= line_size) {
        uint64_t v;
        std::memcpy(&v, line + at, 8);
        if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
        v |= bits;
        std::memcpy(line + at, &v, 8);
        return;
    }
    for (uint32_t i = at; i < line_size; ++i, bits <<= 8) line[i] |= static_cast<uint8_t>(bits >> 56);
}

// Runs are gathered 64 pixels at a time in a word, which goes to the line when a run starts in
// another: a halftone's runs of a few pixels cost a few shifts each. A list that goes back
// only has a word ORed in more than once.
struct Gather {
    static constexpr uint64_t kAll = ~uint64_t{0};
    // A run from s to e inclusive, s <= e, e within the line.
    [[gnu::always_inline]] void run(uint32_t s, uint32_t e) {
        const uint32_t first = s >> 6, last = e >> 6;
        if (first != word) {
            if (acc != 0) or_word(line, size, word, acc);
            acc = 0;
            word = first;
        }
        const uint64_t head = kAll >> (s & 63), tail = kAll << (63 - (e & 63));
        if (first == last) {
            acc |= head & tail;
            return;
        }
        or_word(line, size, word, acc | head);
        // Whole words between lie before the last pixel, inside the line.
        if (last > first + 1) std::memset(line + (first + 1) * 8, 0xFF, (last - first - 1) * 8);
        word = last;
        acc = tail;
    }
    [[gnu::always_inline]] void end() {
        if (acc != 0) or_word(line, size, word, acc);
    }
    unsigned char* line;
    uint32_t size;
    uint64_t acc = 0;
    uint32_t word = 0;
};

}  // namespace

void RstDecodeRLE::paint(const unsigned char* runs, int run_bytes, unsigned char* line, int line_size) {
    std::memset(line, 0, static_cast<size_t>(line_size));
    const uint32_t size = static_cast<uint32_t>(line_size);
    const uint32_t pixels = size * 8;
    Gather g{line, size};
    for (int off = 0; off + 8 <= run_bytes; off += 8) {
        int32_t pair[2];
        std::memcpy(pair, runs + off, 8);
        if (pair[0] == -1) break;
        uint32_t s = static_cast<uint32_t>(pair[0]);
        uint32_t e = static_cast<uint32_t>(pair[1]);
        // A damaged list never paints outside the line.
        if (s >= pixels || e < s) continue;
        if (e >= pixels) e = pixels - 1;
        g.run(s, e);
    }
    g.end();
}

namespace {

// The pixels of a word from x's place in it on.
[[gnu::always_inline]] inline uint64_t from_pixel(int32_t x) { return ~uint64_t{0} >> (static_cast<uint32_t>(x) & 63); }

[[gnu::always_inline]] inline uint64_t load_word(const unsigned char* line, uint32_t w) {
    uint64_t v;
    std::memcpy(&v, line + size_t{w} * 8, 8);
    return v;
}
[[gnu::always_inline]] inline void store_word(unsigned char* line, uint32_t w, uint64_t v) {
    std::memcpy(line + size_t{w} * 8, &v, 8);
}

// A line dense with changes, a halftone's. Each element turns the colour from its pixel on,
// which within its word is the word's pixels from that place on: the XOR of the masks of every
// element up to a word's end, kept in the word, gives its pixels once a last pass takes out the
// sum before it. Eight elements within one word then cost eight shifts and XORs and one branch
// that goes the same way most of the time; a group that reaches another word goes element by
// element. No store leaves the whole words, even for elements out of order.
void paint_dense(const int32_t* e, uint32_t n, int32_t width, unsigned char* line, uint32_t size) {
    const uint32_t whole = size / 8;
    const uint32_t inside = whole * 64;
    // The elements past the whole words fall in the part word at the end, or past the line.
    uint32_t m = n;
    while (m > 0 && static_cast<uint32_t>(e[m - 1]) >= inside) --m;
    uint64_t sum = 0;   // the masks of every element so far
    uint32_t word = 0;  // the last one's word: the words before it hold their sums
    const auto add = [&](int32_t x) __attribute__((always_inline)) {
        const uint32_t w = static_cast<uint32_t>(x) >> 6;
        for (; word < w; ++word) store_word(line, word, sum);
        sum ^= from_pixel(x);
    };
    uint32_t k = 0;
    for (; k + 8 <= m; k += 8) {
        const int32_t* g = e + k;
        const uint64_t masks = ((from_pixel(g[0]) ^ from_pixel(g[1])) ^ (from_pixel(g[2]) ^ from_pixel(g[3]))) ^
                               ((from_pixel(g[4]) ^ from_pixel(g[5])) ^ (from_pixel(g[6]) ^ from_pixel(g[7])));
        if (__builtin_expect(static_cast<uint32_t>(g[7]) >> 6 == word, 1)) {
            sum ^= masks;
            continue;
        }
        for (int j = 0; j < 8; ++j) add(g[j]);
    }
    for (; k < m; ++k) add(e[k]);
    uint64_t part = 0;
    for (k = m; k < n; ++k) part ^= from_pixel(e[k]);
    // An odd last element's run ends at the width: turned back there, the pixels past it stay white.
    if ((n & 1) != 0) {
        if (static_cast<uint32_t>(width) < inside) add(width);
        else part ^= from_pixel(width);
    }
    for (; word < whole; ++word) store_word(line, word, sum);
    // A word's pixels: its sum without the one before it, turned over where the word before ends black.
    uint64_t before = 0;
    for (uint32_t w = 0; w < whole; ++w) {
        const uint64_t s = load_word(line, w);
        uint64_t pixels = s ^ before ^ (0 - (before & 1));
        if constexpr (std::endian::native == std::endian::little) pixels = __builtin_bswap64(pixels);
        store_word(line, w, pixels);
        before = s;
    }
    part ^= 0 - (before & 1);
    for (uint32_t i = whole * 8; i < size; ++i, part <<= 8) line[i] = static_cast<uint8_t>(part >> 56);
}

}  // namespace

// Elements that never decrease need none of a list's checks: a pair of equal ones is the only
// run to leave out. Lines with few changes (text) go run by run, their long runs as memsets;
// from about eight changes a word, summing the masks, with no branch a run, is faster.
void RstDecodeRLE::paint_elements(const int32_t* e, uint32_t n, int32_t width, unsigned char* line, int line_size) {
    const uint32_t size = static_cast<uint32_t>(line_size);
    if (n > size) return paint_dense(e, n, width, line, size);
    std::memset(line, 0, size);
    Gather g{line, size};
    for (uint32_t k = 0; k + 1 < n; k += 2) {
        const uint32_t s = static_cast<uint32_t>(e[k]), t = static_cast<uint32_t>(e[k + 1]);
        if (s < t) g.run(s, t - 1);
    }
    if ((n & 1) != 0 && e[n - 1] < width) g.run(static_cast<uint32_t>(e[n - 1]), static_cast<uint32_t>(width - 1));
    g.end();
}

int RstDecodeRLE::read(unsigned char* buffer) {
    RstRead* src = source();
    if (!src) return 0;
    if (ccitt_ && src == ccitt_) return ccitt_->read_packed(buffer, line_size_, runs_.get()) > 0 ? line_size_ : 0;
    int n = src->read(runs_.get());
    if (n <= 0) return 0;
    if (n > runs_size_) n = runs_size_;
    paint(runs_.get(), n, buffer, line_size_);
    return line_size_;
}

int RstDecodeRLE::skip(int count) { return count == 0 ? 0 : source_skip(count); }
void RstDecodeRLE::reset() { source_reset(); }
int RstDecodeRLE::read_size() { return line_size_; }
