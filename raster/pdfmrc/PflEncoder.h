// PflEncoder: the element writer of the Pagefolio document file, a tag-length-value scheme
// close to BER (big-endian inside elements, little-endian raw words). With no buffer, or once
// the capacity is reached, the writers still advance the length and store nothing: structures
// are measured that way before they are written for real.
#pragma once

#include <cstdint>

class PflEncoder {
public:
    // No buffer: a counting encoder.
    PflEncoder() = default;
    PflEncoder(unsigned char* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}

    // Starts over on the same buffer.
    void reset() { length_ = 0; }
    int length() const { return length_; }
    const unsigned char* data() const { return buffer_; }

    // Every writer returns the number of bytes it wrote (counted when not stored).
    int T(unsigned x);
    // Unsigned length: 1, 2, 3, 4 or 5 bytes.
    int L(uint32_t n);
    // Signed integer body: a count byte and the low 1 to 4 bytes.
    int I(int32_t v);
    // Context (0x80 / 0x9F) and private (0xC0 / 0xDF) identifiers.
    int ID(uint32_t tag) { return identifier(tag, false); }
    int IDP(uint32_t tag) { return identifier(tag, true); }
    int U32(uint32_t v);
    // The bytes of s and a zero byte.
    int Z(const char* s);
    int raw(const void* bytes, int n);

    int TI(unsigned x, int32_t v) { return T(x) + I(v); }
    int TL(unsigned x, uint32_t n) { return T(x) + L(n); }
    int E(uint32_t tag, int32_t v) { return ID(tag) + I(v); }
    int EV(uint32_t tag, int32_t v);
    int EV2(uint32_t tag, int32_t a, int32_t b);
    int ES(uint32_t tag, const char* s);
    int EL(uint32_t tag, uint32_t n) { return ID(tag) + L(n); }
    int EP2(uint32_t tag, int32_t a, int32_t b);
    int DECL(int32_t id, int32_t type, const char* name);
    int SCOPE(uint32_t n) { return EL(51, n); }
    // T(0x62) L(n + d) TI(0x80, level) TI(0x62, code), d the size of the two TI elements.
    int BLOCK(uint32_t n, int32_t level, int32_t code);

    // Sizes without writing.
    static int size_I(int32_t v);
    static int size_L(uint32_t n);
    static int size_ID(uint32_t tag);

private:
    int identifier(uint32_t tag, bool private_class);
    void byte(unsigned b);

    unsigned char* buffer_ = nullptr;
    int capacity_ = 0;
    int32_t length_ = 0;
};
