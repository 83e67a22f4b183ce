// What the text sources share: case mapping and the bridge between ANSI and UTF-16 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win/types.h"

namespace plat::text {

char16_t upper(char16_t c);
char16_t lower(char16_t c);
// The key case-insensitive compares use: upper then lower, so that σ, ς and Σ meet and
// ASCII punctuation orders against letters as in their lower-case form.
inline char16_t fold(char16_t c) { return lower(upper(c)); }

// Whole-string conversions through CP_ACP with default characters for what does not map;
// the DBCS boundaries of ANSI text are kept.
std::u16string acpToWide(std::string_view s);
std::string wideToAcp(std::u16string_view s);
// True when b starts a two-byte character in the ANSI code page.
bool acpLeadByte(unsigned char b);

// A code point (no surrogate itself) as UTF-16: a pair above the basic plane.
inline void appendCodePoint(std::u16string& out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

}  // namespace plat::text
