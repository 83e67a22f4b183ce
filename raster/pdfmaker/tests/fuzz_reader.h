// The fuzz bodies' reader of outside bytes: zero past the end.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzReader {
    const uint8_t* d;
    size_t n;
    uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *d++;
    }
    // Four bytes, the first least significant.
    int32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
        return int32_t(v);
    }
};
