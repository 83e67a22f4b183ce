// The check of every free-text field of the plug-in against its limit row: the text in the code
// page the device counts it in, each character's class allowed, the length in bytes, and the
// rules for empty and blank texts.
#pragma once

#include <windows.h>

// Result codes.
enum CheckTextCode : int { kTextValid = 0, kTextBadChars = 1, kTextTooShort = 2, kTextTooLong = 3, kTextEmpty = 4 };

// Converts (Shift-JIS when the flags allow katakana or double-byte characters, else the ANSI
// code page) and checks; the converted, possibly cut bytes go to `bytes` when given (it holds
// at least `maximum` + 1 bytes). False without writing the code when the text cannot be
// converted.
BOOL CheckText(const WCHAR* text, DWORD flags, int minimum, int maximum, int* code, char* bytes = nullptr);
// The check of bytes already converted; with flag 0x20000 the text is cut in place.
BOOL CheckTextBytes(char* text, DWORD flags, int minimum, int maximum, int* code);
// The classes found in the text (low 16 bits) plus 0x10000 when it is blank only; 0 when empty.
DWORD ClassifyText(const char* text, DWORD flags);
