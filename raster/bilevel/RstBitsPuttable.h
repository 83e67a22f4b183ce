// RstEncodeBuffer and RstBitsPuttableEncodeBuffer: the bounded byte sink the CCITT and PackBits
// encoders write into, and the bit writer over it that places codes most significant bit first.
#pragma once

#include <cstdint>
#include <cstring>

class RstEncodeBuffer {
public:
    RstEncodeBuffer(unsigned char* data, uint32_t capacity) : data_(data), capacity_(capacity) {}
    // -1 and nothing written once the buffer is full.
    int put_char(unsigned char byte) {
        if (position_ >= capacity_) return -1;
        data_[position_++] = byte;
        return 1;
    }
    // n bytes as n put_chars would place them: those that fit are written; -1 when some did not.
    int put_bytes(const unsigned char* bytes, uint32_t n) {
        const uint32_t fit = n < room() ? n : room();
        if (fit) std::memcpy(data_ + position_, bytes, fit);
        position_ += fit;
        return fit == n ? 1 : -1;
    }
    uint32_t position() const { return position_; }
    uint32_t room() const { return capacity_ - position_; }
    // Four bytes, of which the first count are kept; needs room() >= 4.
    void put_word(uint32_t big_endian_word, uint32_t count) {
        data_[position_] = static_cast<unsigned char>(big_endian_word >> 24);
        data_[position_ + 1] = static_cast<unsigned char>(big_endian_word >> 16);
        data_[position_ + 2] = static_cast<unsigned char>(big_endian_word >> 8);
        data_[position_ + 3] = static_cast<unsigned char>(big_endian_word);
        position_ += count;
    }

private:
    unsigned char* data_;
    uint32_t capacity_;
    uint32_t position_ = 0;
};

class RstBitsPuttableEncodeBuffer {
public:
    RstBitsPuttableEncodeBuffer(unsigned char* data, uint32_t capacity, uint8_t pending, uint32_t bits)
        : buffer_(data, capacity), current_(pending), count_(bits) {}
    // Places the n low bits of v (n <= 25); n on success, 0 when a byte did not fit.
    int put(uint32_t v, uint32_t n) {
        if (n == 0) return 0;
        if (buffer_.room() >= 4) {
            // The pending bits and the code make at most 32 bits: one word, whole bytes kept.
            const uint32_t total = count_ + n;
            const uint32_t word =
                (static_cast<uint32_t>(current_) << 24) | ((v & ((1u << n) - 1)) << (32 - total));
            buffer_.put_word(word, total >> 3);
            current_ = static_cast<uint8_t>(total >= 32 ? 0 : word >> (24 - (total & ~7u)));
            count_ = total & 7;
            return static_cast<int>(n);
        }
        if (n <= 8 - count_) {
            current_ = static_cast<uint8_t>(current_ | (v << (8 - count_ - n)));
            count_ += n;
            return static_cast<int>(n);
        }
        uint32_t r = n - (8 - count_);
        bool ok = buffer_.put_char(static_cast<uint8_t>(current_ | ((v >> r) & 0xFF))) > 0;
        while (ok && r > 8) {
            r -= 8;
            ok = buffer_.put_char(static_cast<uint8_t>(v >> r)) > 0;
        }
        if (!ok) return 0;
        current_ = static_cast<uint8_t>(v << (8 - r));
        count_ = r;
        return static_cast<int>(n);
    }
    // k zero bits.
    int put_zeros(uint32_t k) {
        while (k > 24) {
            if (!put(0, 24)) return 0;
            k -= 24;
        }
        return k ? put(0, k) : 1;
    }
    // Writes the byte in progress, low bits 0, when it holds bits and there is room.
    void flush() {
        if (count_ > 0 && buffer_.put_char(current_) > 0) {
            current_ = 0;
            count_ = 0;
        }
    }
    uint32_t written() const { return buffer_.position(); }
    uint8_t pending() const { return current_; }
    uint32_t pending_bits() const { return count_; }

private:
    RstEncodeBuffer buffer_;
    uint8_t current_;
    uint32_t count_;
};
