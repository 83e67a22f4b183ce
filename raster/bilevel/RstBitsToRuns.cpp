// RstBitsToRuns: whole words at once where uniform, mixed words a run at a time.
#include "RstBitsToRuns.h"

#include <bit>
#include <cstring>

void RstBitsToRuns::set_width(uint32_t width) {
    width_ = width;
    word_limit_ = (width + 7) & ~31u;
    last_bits_ = width & 7;
    tail_bytes_ = ((width + 7) >> 3) % 4;
    last_mask_ = last_bits_ ? static_cast<uint8_t>(0xFF << (8 - last_bits_)) : 0xFF;
    last_byte_ = width ? ((width + 7) >> 3) - 1 : 0;
}

namespace {

struct RunSink {
    unsigned char* out;
    int32_t count = 0;
    int32_t start = -1;
    int32_t end = -1;
    void write(int32_t s, int32_t e) {
        int32_t pair[2] = {s, e};
        std::memcpy(out + count * 8, pair, 8);
        ++count;
    }
    void close() {
        if (start >= 0) write(start, end);
        start = -1;
    }
    void extend(int32_t from, int32_t n) {
        if (start >= 0) {
            end += n;
        } else {
            start = from;
            end = from + n - 1;
        }
    }
    // A mixed word goes run by run: the leading ones or zeros of what is left of it.
    void word(const unsigned char* w, int32_t p) {
        uint32_t v;
        std::memcpy(&v, w, 4);
        if (v == 0) {
            close();
            return;
        }
        if (v == 0xFFFFFFFFu) {
            extend(p, 32);
            return;
        }
        if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
        int pos = 0;
        while (pos < 32) {
            const uint32_t rest = v << pos;
            if (rest & 0x80000000u) {
                const int n = std::countl_one(rest);  // the zeros shifted in end it in time
                extend(p + pos, n);
                pos += n;
            } else {
                close();
                if (rest == 0) return;
                pos += std::countl_zero(rest);
            }
        }
    }
};

}  // namespace

int RstBitsToRuns::convert(const unsigned char* line, unsigned char* runs) const {
    RunSink sink{runs};
    if (width_ == 0) {
        sink.write(-1, -1);
        return 8;
    }
    // The masked last byte stands in for the line's own, which stays untouched.
    const uint32_t last_word_byte = word_limit_ / 8;  // bytes covered by whole words
    uint32_t p = 0;
    for (; p < word_limit_; p += 32) {
        const unsigned char* w = line + p / 8;
        if (last_bits_ != 0 && last_byte_ <= p / 8 + 3) {
            unsigned char copy[4];
            std::memcpy(copy, w, 4);
            copy[last_byte_ - p / 8] &= last_mask_;
            sink.word(copy, static_cast<int32_t>(p));
        } else {
            sink.word(w, static_cast<int32_t>(p));
        }
    }
    if (tail_bytes_) {
        unsigned char tail[4] = {0, 0, 0, 0};
        std::memcpy(tail, line + last_word_byte, tail_bytes_);
        tail[last_byte_ - last_word_byte] &= last_mask_;
        sink.word(tail, static_cast<int32_t>(p));
    }
    sink.close();
    sink.write(-1, -1);
    return sink.count * 8;
}
