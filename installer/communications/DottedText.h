// An IPv4 address as dotted text ("192.168.1.255"), the one way netcomm writes one.
#pragma once

#include <charconv>
#include <cstdint>

// `out` holds at least 16 bytes; `address` has its first octet most significant.
inline void DottedIPv4(uint32_t address, char* out) {
    char* p = out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        p = std::to_chars(p, out + 15, (address >> shift) & 255).ptr;
        if (shift != 0) *p++ = '.';
    }
    *p = '\0';
}

inline uint32_t IPv4FromBytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | d;
}
