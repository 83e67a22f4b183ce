// Formatting with numbered placeholders, for message texts whose translations reorder their
// inserts ("%2s-%1s").
#pragma once

#include <windows.h>

#include <cstdarg>

// Formats with the placeholders %1s..%9s, %1d..%9d, %s and %d (upper case: consume the
// argument, write nothing) and %%; arguments are taken in the order of their numbers. With a
// non-zero capacity an item is written only when the text stays shorter than it. The length.
int Text_FormatArgs(WCHAR* text, DWORD capacity, LPCWSTR format, ...);
int Text_FormatArgsV(WCHAR* text, DWORD capacity, LPCWSTR format, va_list args);
