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
    [[gnu::always_inline]] uint32_t look(int n, int& held) { return look_bits(buffer_, acc_, count_, n, held); }
    // n <= the bits held.
    [[gnu::always_inline]] void consume(int n) { consume_bits(acc_, count_, n); }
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

    // The same reader for one line's decoding loop: the unread bits are copied into the cursor,
    // whose address the loop never hands out, so that they stay in registers while the loop
    // stores its changing elements and runs; they go back to the reader when the cursor ends.
    class Local {
    public:
        explicit Local(RstBitsGettableCodeBuffer& reader) : reader_(reader), acc_(reader.acc_), count_(reader.count_) {}
        ~Local() {
            reader_.acc_ = acc_;
            reader_.count_ = count_;
        }
        Local(const Local&) = delete;
        Local& operator=(const Local&) = delete;
        [[gnu::always_inline]] uint32_t look(int n, int& held) {
            return look_bits(reader_.buffer_, acc_, count_, n, held);
        }
        [[gnu::always_inline]] void consume(int n) { consume_bits(acc_, count_, n); }
        // The next n bits (1 <= n <= 32) when at least n are held after topping up, without
        // the short-data checks of look; false (nothing read) near the end of the data.
        [[gnu::always_inline]] bool peek(int n, uint32_t& v) {
            if (count_ < n) fill(n);
            if (count_ < n) return false;
            v = static_cast<uint32_t>(acc_ >> (64 - n));
            return true;
        }
        // n < 64 bits of those held.
        [[gnu::always_inline]] void skip(int n) {
            count_ -= n;
            acc_ <<= n;
        }

        // For a loop that keeps the bits in its own locals: it takes them, tops them up with
        // top_up and sets them back when it ends.
        uint64_t held_bits() const { return acc_; }
        int held_count() const { return count_; }
        void set_held(uint64_t acc, int count) {
            acc_ = acc;
            count_ = count;
        }

        // For a loop that keeps the chunk's place in registers too: the whole bytes held, where
        // they start, and those it took (given back before it sets the bits back).
        int held_bytes() const { return reader_.buffer_.held(); }
        const unsigned char* held_data() const { return reader_.buffer_.held_data(); }
        void take_bytes(int n) { reader_.buffer_.take(n); }
        // Tops count < 32 bits up to 57 or more from the chunk's bytes at p, left of them; false,
        // nothing done, when fewer than eight are left (the source is never asked here).
        [[gnu::always_inline]] static bool top_up(uint64_t& acc, int& count, const unsigned char*& p, int& left) {
            if (left < 8) return false;
            const int k = fill_from(p, acc, count);
            p += k;
            left -= k;
            return true;
        }

    private:
        [[gnu::always_inline]] void fill(int n) { fill_bits(reader_.buffer_, acc_, count_, n); }

        RstBitsGettableCodeBuffer& reader_;
        uint64_t acc_;
        int count_;
    };

private:
    // look and consume on an accumulator and its count: the reader's own or a Local's copies.
    [[gnu::always_inline]] static uint32_t look_bits(RstCodeBuffer& buffer, uint64_t& acc, int& count, int n, int& held) {
        if (count < n) fill_bits(buffer, acc, count, n);
        held = count < n ? count : n;
        if (held == 0) return 0;
        return static_cast<uint32_t>(acc >> (64 - held));
    }
    [[gnu::always_inline]] static void consume_bits(uint64_t& acc, int& count, int n) {
        count -= n;
        acc = n < 64 ? acc << n : 0;
    }
    // Tops acc and count up from the chunk (inlined, so that a caller's copies stay in registers).
    [[gnu::always_inline]] static void fill_bits(RstCodeBuffer& buffer, uint64_t& acc, int& count, int n) {
        // Whole bytes the chunk already holds go in four to eight at a time; the source is
        // asked for more only where a byte at a time would have asked.
        if (buffer.held() >= 8) {
            buffer.take(fill_from(buffer.held_data(), acc, count));
            return;
        }
        while (count < n) {
            int b = buffer.next();
            if (b < 0) break;
            acc |= static_cast<uint64_t>(b) << (56 - count);
            count += 8;
        }
    }

    // The whole bytes that fit from eight at p (count < 32): 4 to 8, the number returned.
    [[gnu::always_inline]] static int fill_from(const unsigned char* p, uint64_t& acc, int& count) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
        const int k = (64 - count) >> 3;
        const int total = count + 8 * k;
        uint64_t add = v >> count;
        if (total < 64) add &= ~uint64_t{0} << (64 - total);  // a part byte stays in the chunk
        acc |= add;
        count = total;
        return k;
    }

    // The unread bits, most significant first, at the top; the bits below them are 0.
    uint64_t acc_ = 0;
    int count_ = 0;
    RstCodeBuffer buffer_;
};
