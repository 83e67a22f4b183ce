// What the user types, checked against the character classes of the resource module, and
// measured, cut and cleaned in ANSI bytes without splitting a double-byte character. The class
// lists are zero-ended lists of string ids, joined by Res_LoadByteList.
#pragma once

#include <windows.h>

// Flags of Str_ValidateInput (the text-edit descriptors' flags; the number ones are handed on
// to Num_PrepareInput).
enum : DWORD {
    kInputNumber = 0x1,         // a number: its sign and decimal separator are taken off first
    kInputSignAccepted = 0x10,  // ... a leading sign is accepted
    kInputSignRefused = 0x20,   // ... a leading sign refuses the text
    kInputFixedPoint = 0x40,    // a number with decimals
    kInputNoBlank = 0x100,      // a text of spaces only is refused
    kInputEmptyAccepted = 0x200,
};

// Non-zero when the text passes: an exact ANSI form, the number preparation for numbers, and
// each character in the allowed ranges and out of the forbidden lists that are given (a null
// list skips its test; an allowed list with nothing in it refuses every character of its width).
[[nodiscard]] int Str_ValidateInput(LPCWSTR text, const UINT* singleByteRanges, const UINT* doubleByteRanges,
                                    const UINT* forbiddenSingleBytes, const UINT* forbiddenDoubleBytes, DWORD flags,
                                    int decimals);
// The length in ANSI bytes; 0 when the text has no exact ANSI form.
[[nodiscard]] WORD Str_AnsiLength(LPCWSTR text);
// Cuts the text in place to at most limit ANSI bytes, never inside a double-byte character.
// 1, or 0 (the text unchanged) when it cannot be converted.
int Str_TruncateAnsi(int limit, WCHAR* text);
// Removes from the text in place every single-byte character that the list holds (only list
// characters below 0x80 count). 1, or 0 with the text unchanged.
int Str_RemoveChars(WCHAR* text, LPCWSTR characters);
// A typed value as a new text: with decimals as fixed point (the value scaled by 10^decimals),
// otherwise as the plain number of its type. 1, or 0 with *text null.
[[nodiscard]] int Num_FormatValue(WCHAR** text, int decimals, int isSigned, WORD type, const void* value);
// Cleans a control's label in place: mode 0 ends it at its last "(" and then its last "[",
// mode 1 also drops the label separator left at its end, mode 2 removes its last "(...)" part.
// 1, or 0 for a null label.
int Str_TrimLabel(WCHAR* label, int mode);
