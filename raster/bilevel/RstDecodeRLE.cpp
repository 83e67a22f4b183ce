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

// Elements that never decrease need none of a list's checks: a pair of equal ones is the only
// run to leave out.
void RstDecodeRLE::paint_elements(const int32_t* e, uint32_t n, int32_t width, unsigned char* line, int line_size) {
    std::memset(line, 0, static_cast<size_t>(line_size));
    Gather g{line, static_cast<uint32_t>(line_size)};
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
