// Test helper: fills a UTF-16 field of a packed record from ASCII. The records' fields may lie
// at odd offsets, so units are written through bytes.
#pragma once

#include <windows.h>

#include <cstring>

inline void setTextUnits(void* field, size_t units, const char* s) {
    std::memset(field, 0, 2 * units);
    for (size_t i = 0; s[i] && i + 1 < units; ++i) {
        const uint16_t u = BYTE(s[i]);
        std::memcpy(static_cast<BYTE*>(field) + 2 * i, &u, 2);
    }
}
#define setText(f, s) setTextUnits((f), sizeof(f) / sizeof(WCHAR), (s))
