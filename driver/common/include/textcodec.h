// The building blocks of the stored-text form: a fixed 4-byte XOR scramble and Base64. All
// three work on caller buffers and return 0, -1 (null pointer), -2 (length or capacity of 0 or
// less) or -3 (the output does not fit; the count says how much was written).
#pragma once

#include <windows.h>

#include <string>

// The scramble key. It is not encryption: it only keeps stored texts from being read at a
// glance, and every deliverable that reads or writes such texts must use the same value.
// `TextScramble_SetKey` replaces it (a setting of the process; the default is the product's).
inline constexpr BYTE kTextScrambleDefaultKey[4] = {0x4D, 0x37, 0x31, 0x45};
void TextScramble_SetKey(const BYTE key[4]);
void TextScramble_GetKey(BYTE key[4]);

[[nodiscard]] int Text_Scramble(const BYTE* source, int length, BYTE* destination, int* written, int capacity);
[[nodiscard]] int Base64_Encode(const BYTE* data, int length, char* text, int* written, int capacity);
[[nodiscard]] int Base64_Decode(const char* text, int length, BYTE* data, int* written, int capacity);
[[nodiscard]] bool Base64_IsSpace(BYTE c);

// Drops the bytes that could end a job-control line or its quoted value: control characters
// (CR, LF, ESC, NUL...), DEL and the double quote. Multi-byte characters are kept (their bytes
// never fall in that set).
void JobText_CleanLine(std::string* text);
