// Test helper: fills a UTF-16 field of a packed record from ASCII. The records' fields may lie
// at odd offsets, so units are written through bytes.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

inline void setTextUnits(void* field, size_t units, const char* s) {
    std::memset(field, 0, 2 * units);
    for (size_t i = 0; s[i] && i + 1 < units; ++i) {
        const uint16_t u = BYTE(s[i]);
        std::memcpy(static_cast<BYTE*>(field) + 2 * i, &u, 2);
    }
}
#define setText(f, s) setTextUnits((f), sizeof(f) / sizeof(WCHAR), (s))

// A UTF-16 field of a packed record up to its terminator, and TEXT_OF(record, field).
inline std::u16string fieldText16(const void* field, size_t units) {
    std::u16string s(units, u'\0');
    std::memcpy(s.data(), field, 2 * units);
    s.resize(std::char_traits<char16_t>::length(s.c_str()));
    return s;
}
#define TEXT_OF(r, f) fieldText16((r).f, sizeof((r).f) / 2)
