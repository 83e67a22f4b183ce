// RstBitsGettableCodeBuffer: the bit reader over a coded source's bytes (most significant bit
// first, with look-ahead), on the core's RstCodeBuffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "RstCodeBuffer.h"

class RstBitsGettableCodeBuffer {
public:
    explicit RstBitsGettableCodeBuffer(RstRead* source) : buffer_(source) {}
    // The next n bits (n <= 32) without consuming them, in the low bits of the result; held
    // is set to how many there are (fewer than n only at the end of the data, then the
    // result holds those bits unpadded).
    [[gnu::always_inline]] uint32_t look(int n, int& held) {
        if (count_ < n) fill(n);
        held = count_ < n ? count_ : n;
        if (held == 0) return 0;
        return static_cast<uint32_t>(acc_ >> (64 - held));
    }
    // n <= the bits held.
    [[gnu::always_inline]] void consume(int n) {
        count_ -= n;
        acc_ = n < 64 ? acc_ << n : 0;
    }
    // The next bit, consumed; -1 when none is left.
    int get_bit() {
        int held;
        uint32_t b = look(1, held);
        if (!held) return -1;
        consume(1);
        return static_cast<int>(b);
    }
    // Drops the unread bits of the byte in progress; a whole unread byte stays.
    void align() {
        if (count_ < 8) {
            count_ = 0;
            acc_ = 0;
        } else {
            consume(count_ % 8);
        }
    }
    void clear() {
        acc_ = 0;
        count_ = 0;
        buffer_.clear();
    }

private:
    void fill(int n) {
        // Whole bytes the chunk already holds go in four to eight at a time; the source is
        // asked for more only where a byte at a time would have asked.
        if (buffer_.held() >= 8) {
            uint64_t v;
            std::memcpy(&v, buffer_.held_data(), 8);
            if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
            const int k = (64 - count_) >> 3;  // count_ < n <= 32: 4..8
            const int total = count_ + 8 * k;
            uint64_t add = v >> count_;
            if (total < 64) add &= ~uint64_t{0} << (64 - total);  // a part byte stays in the chunk
            acc_ |= add;
            count_ = total;
            buffer_.take(k);
            return;
        }
        while (count_ < n) {
            int b = buffer_.next();
            if (b < 0) break;
            acc_ |= static_cast<uint64_t>(b) << (56 - count_);
            count_ += 8;
        }
    }

    // The unread bits, most significant first, at the top; the bits below them are 0.
    uint64_t acc_ = 0;
    int count_ = 0;
    RstCodeBuffer buffer_;
};
