// Error diffusion: the creates' checks, the shared line handling and the two weight sets.
#include "RstConvertBits8To1ED.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr int kSetLevel = 128;
constexpr int kWhite = 255;

template <class Stage>
RstRead* create_stage(RstRead* source, const char* text) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample == 1) {
        guard.disarm();
        return source;
    }
    if (h.bits_per_sample != 8 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RAW || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(Stage::make(source), guard);
}

// Shares rounded half away from zero.
inline int32_t share16(int32_t k, int32_t e) { return e >= 0 ? (k * e + 8) >> 4 : (k * e - 8) / 16; }
// A pixel's value (its sample and the errors it was given) and what it hands on: the shares to
// the right, below left, below and below right of the error left once it is set or not.
struct Type1Shares {
    int16_t right, below_left, below, rest;
};

Type1Shares type1_shares(int32_t value) {
    const int32_t e = value >= kSetLevel ? value - kWhite : value;
    const int32_t right = share16(7, e), below_left = share16(3, e), below = share16(5, e);
    return {int16_t(right), int16_t(below_left), int16_t(below), int16_t(e - right - below_left - below)};
}

// The shares of every value from kLowestValue on, looked up so that the line's one serial chain,
// from a pixel's value to the next's, is an add and a load. Values stay within ±510 or so; one
// outside the table is worked out.
constexpr int32_t kLowestValue = -1024;
constexpr int32_t kValues = 2048 + 256;
const Type1Shares* type1_table() {
    static const std::vector<Type1Shares> table = [] {
        std::vector<Type1Shares> t(kValues);
        for (int32_t i = 0; i < kValues; ++i) t[size_t(i)] = type1_shares(i + kLowestValue);
        return t;
    }();
    return table.data();
}
inline int32_t share48(int32_t k, int32_t e) { return e >= 0 ? (k * e + 24) / 48 : (k * e - 24) / 48; }

}  // namespace

void RstConvertBits8To1ED::header(RstHeader& out) {
    source_header(out);
    out.bits_per_sample = 1;
}

bool RstConvertBits8To1ED::initiate() {
    const RstHeader h(first_input());
    width_ = h.width;
    height_ = h.height;
    source_size_ = first_input()->read_size();
    // The source writes its read size; the loop reads width samples.
    const size_t size = std::max<size_t>(size_t(source_size_ > 0 ? source_size_ : 0), width_);
    source_line_.reset(new (std::nothrow) unsigned char[size ? size : 1]);
    if (!source_line_) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits8To1ED::initiate()");
        return false;
    }
    return true;
}

bool RstConvertBits8To1ED::allocate(std::vector<std::vector<int32_t>*> lines, uint32_t margin, const char* text) {
    try {
        for (std::vector<int32_t>* l : lines) l->assign(size_t(width_) + 2 * margin, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    return true;
}

void RstConvertBits8To1ED::reset() {
    source_reset();
    lines_read_ = 0;
    clear_errors();
}

bool RstConvertBits8To1ED::next_line() {
    if (++lines_read_ > height_) {
        lines_read_ = height_ + 1;  // stays past the end however often it is asked
        return false;
    }
    return first_input()->read(source_line_.get()) == source_size_;
}

RstRead* RstConvertBits8To1EDType1::create(RstRead* source) {
    struct Make {
        static RstConvertBits8To1EDType1* make(RstRead* s) { return new (std::nothrow) RstConvertBits8To1EDType1(s); }
    };
    return create_stage<Make>(source, "RstConvertBits8To1EDType1::create()");
}

bool RstConvertBits8To1EDType1::initiate() {
    return RstConvertBits8To1ED::initiate() &&
           allocate({&this_line_, &next_line_}, 1, "RstConvertBits8To1EDType1::initiate()");
}

void RstConvertBits8To1EDType1::clear_errors() {
    std::fill(this_line_.begin(), this_line_.end(), 0);
    std::fill(next_line_.begin(), next_line_.end(), 0);
}

int RstConvertBits8To1EDType1::read(unsigned char* line) {
    if (!next_line()) return 0;
    const int size = read_size();
    const unsigned char* s = source_line_.get();
    const int32_t* cur = this_line_.data() + 1;  // cur[x] is pixel x's error from the line above
    int32_t* nxt = next_line_.data() + 1;
    // The share to the right goes straight into the next pixel, and each entry of the next line
    // is written once, when its last share (from below right) is known: the line's one serial
    // chain is the pixel, its threshold and its share to the right. The spare entries left of
    // pixel 0 and right of the last take what falls outside.
    const Type1Shares* table = type1_table() - kLowestValue;
    int32_t right = 0;
    int32_t pending = 0;  // the next line's entry x - 1 without its share from pixel x
    int32_t rest = 0;     // pixel x - 1's share below right
    unsigned bits = 0;
    const ptrdiff_t width = ptrdiff_t(width_);
    for (ptrdiff_t x = 0; x < width; ++x) {
        const int32_t v = s[x] + cur[x] + right;
        bits = bits << 1 | unsigned(v >= kSetLevel);
        if ((x & 7) == 7) line[x >> 3] = static_cast<unsigned char>(bits);
        const Type1Shares h = uint32_t(v - kLowestValue) < uint32_t(kValues) ? table[v] : type1_shares(v);
        right = h.right;
        nxt[x - 1] = pending + h.below_left;
        pending = rest + h.below;
        rest = h.rest;
    }
    nxt[width - 1] = pending;
    nxt[width] = rest;
    const ptrdiff_t whole = width >> 3;
    if (width & 7) line[whole] = static_cast<unsigned char>(bits << (8 - (width & 7)));
    const ptrdiff_t written = whole + ((width & 7) ? 1 : 0);
    if (size > written) std::memset(line + written, 0, size_t(size - written));
    this_line_.swap(next_line_);
    return size;
}

RstRead* RstConvertBits8To1EDType2::create(RstRead* source) {
    struct Make {
        static RstConvertBits8To1EDType2* make(RstRead* s) { return new (std::nothrow) RstConvertBits8To1EDType2(s); }
    };
    return create_stage<Make>(source, "RstConvertBits8To1EDType2::create()");
}

bool RstConvertBits8To1EDType2::initiate() {
    return RstConvertBits8To1ED::initiate() &&
           allocate({&this_line_, &next_line_, &line_after_}, 2, "RstConvertBits8To1EDType2::initiate()");
}

void RstConvertBits8To1EDType2::clear_errors() {
    for (std::vector<int32_t>* l : {&this_line_, &next_line_, &line_after_}) std::fill(l->begin(), l->end(), 0);
}

int RstConvertBits8To1EDType2::read(unsigned char* line) {
    if (!next_line()) return 0;
    const int size = read_size();
    std::memset(line, 0, size_t(size));
    const unsigned char* s = source_line_.get();
    int32_t* cur = this_line_.data() + 2;
    int32_t* nxt = next_line_.data() + 2;
    int32_t* aft = line_after_.data() + 2;
    // Signed positions: the shares left of pixel 0 land in the spare entries before it.
    for (ptrdiff_t x = 0; x < ptrdiff_t(width_); ++x) {
        int32_t v = s[x] + cur[x];
        if (v >= kSetLevel) {
            line[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            v -= kWhite;
        }
        const int32_t s1 = share48(1, v), s3 = share48(3, v), s5 = share48(5, v), s7 = share48(7, v);
        cur[x + 1] += s7;
        cur[x + 2] += s5;
        nxt[x - 2] += s3;
        nxt[x - 1] += s5;
        nxt[x] += s7;
        nxt[x + 1] += s5;
        nxt[x + 2] += s3;
        aft[x - 2] += s1;
        aft[x - 1] += s3;
        aft[x] += s5;
        aft[x + 1] += s3;
        aft[x + 2] += s1;
    }
    // The zeroed line becomes the line after next.
    std::fill(this_line_.begin(), this_line_.end(), 0);
    this_line_.swap(next_line_);
    next_line_.swap(line_after_);
    return size;
}
