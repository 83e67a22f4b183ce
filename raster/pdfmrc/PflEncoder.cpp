// PflEncoder: the Pagefolio element writers.
#include "PflEncoder.h"

#include <cstring>

void PflEncoder::byte(unsigned b) {
    if (buffer_ && length_ < capacity_) buffer_[length_] = static_cast<unsigned char>(b);
    ++length_;
}

int PflEncoder::T(unsigned x) {
    byte(x);
    return 1;
}

int PflEncoder::size_L(uint32_t n) {
    if (n < 0x80) return 1;
    if (n < 0xFF) return 2;
    if (n < 0xFFFF) return 3;
    if (n < 0xFFFFFF) return 4;
    return 5;
}

int PflEncoder::L(uint32_t n) {
    const int size = size_L(n);
    if (size == 1) {
        byte(n);
        return 1;
    }
    byte(0x80u + static_cast<unsigned>(size - 1));
    for (int i = size - 2; i >= 0; --i) byte((n >> (8 * i)) & 0xFF);
    return size;
}

int PflEncoder::size_I(int32_t v) {
    // The magnitude decides, so -128 takes two bytes like 128 (the reader expects that).
    const int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
    if (m < 0x80) return 2;
    if (m < 0x8000) return 3;
    if (m < 0x800000) return 4;
    return 5;
}

int PflEncoder::I(int32_t v) {
    const int size = size_I(v);
    byte(static_cast<unsigned>(size - 1));
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = size - 2; i >= 0; --i) byte((u >> (8 * i)) & 0xFF);
    return size;
}

int PflEncoder::size_ID(uint32_t tag) {
    if (tag < 31) return 1;
    if (tag < 0x80) return 2;
    if (tag < 0x2000) return 3;
    if (tag < 0x100000) return 4;
    return 5;
}

int PflEncoder::identifier(uint32_t tag, bool private_class) {
    const int size = size_ID(tag);
    if (size == 1) {
        byte((private_class ? 0xC0u : 0x80u) + tag);
        return 1;
    }
    byte(private_class ? 0xDF : 0x9F);
    // Groups of seven bits, most significant first; the thresholds (not the bits a group can
    // hold) decide how many, so a tag from 0x2000 to 0x3FFF starts with an empty group.
    for (int i = size - 2; i >= 0; --i) byte(((tag >> (7 * i)) & 0x7F) | (i ? 0x80u : 0u));
    return size;
}

int PflEncoder::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) byte((v >> (8 * i)) & 0xFF);
    return 4;
}

int PflEncoder::raw(const void* bytes, int n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < n; ++i) byte(p[i]);
    return n;
}

int PflEncoder::Z(const char* s) {
    const int n = static_cast<int>(std::strlen(s));
    raw(s, n);
    byte(0);
    return n + 1;
}

int PflEncoder::EV(uint32_t tag, int32_t v) {
    return ID(tag) + L(static_cast<uint32_t>(size_I(v))) + I(v);
}

int PflEncoder::EV2(uint32_t tag, int32_t a, int32_t b) {
    return ID(tag) + L(static_cast<uint32_t>(size_I(a) + size_I(b))) + I(a) + I(b);
}

int PflEncoder::ES(uint32_t tag, const char* s) {
    return ID(tag) + L(static_cast<uint32_t>(std::strlen(s) + 1)) + Z(s);
}

int PflEncoder::EP2(uint32_t tag, int32_t a, int32_t b) {
    return IDP(tag) + L(static_cast<uint32_t>(2 + size_I(a) + size_I(b))) + TI(0x81, a) + TI(0x82, b);
}

int PflEncoder::DECL(int32_t id, int32_t type, const char* name) {
    const int32_t n = static_cast<int32_t>(std::strlen(name) + 1);
    return I(id) + I(type) + I(-1) + I(n) + L(static_cast<uint32_t>(n)) + Z(name);
}

int PflEncoder::BLOCK(uint32_t n, int32_t level, int32_t code) {
    const uint32_t d = static_cast<uint32_t>(2 + size_I(level) + size_I(code));
    return T(0x62) + L(n + d) + TI(0x80, level) + TI(0x62, code);
}
