// The byte transform of plain texts inside a driver description file. It is a property of the
// file format, shared with the tool that writes descriptions (driver/model/dddc.py reads the two
// constants below from this file), so it must never change once descriptions exist.
// It only keeps texts from being read at a glance; it protects nothing.
#pragma once

#include <windows.h>

inline constexpr BYTE kDddTextXor = 0xA7;  // DDD_TEXT_XOR
inline constexpr int kDddTextRotate = 3;   // DDD_TEXT_ROTATE

// File byte -> plain byte.
constexpr BYTE Ddd_UnscrambleByte(BYTE stored) {
    BYTE x = BYTE(stored ^ kDddTextXor);
    return BYTE((x >> kDddTextRotate) | (x << (8 - kDddTextRotate)));
}
// Plain byte -> file byte.
constexpr BYTE Ddd_ScrambleByte(BYTE plain) {
    return BYTE(BYTE((plain << kDddTextRotate) | (plain >> (8 - kDddTextRotate))) ^ kDddTextXor);
}
static_assert(Ddd_UnscrambleByte(Ddd_ScrambleByte('A')) == 'A');
