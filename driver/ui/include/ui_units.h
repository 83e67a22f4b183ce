// Numbers as the property pages show and read them (with the units by function ID): fixed-point
// texts and strict parsing of typed numbers, lengths scaled to a device context, and texts from
// the resource module.
// Returned buffers are zero-filled global memory blocks the caller frees with GlobalFree.
#pragma once

#include <windows.h>

#include <cstdarg>

#include "setting_units.h"  // the units by function ID are the common library's, which both halves use

// Number-text flags of the number routines and the input checks.
enum : DWORD {
    kNumTestSign = 0x1,         // a leading sign character is looked at
    kNumDropSign = 0x10,        // ... and dropped
    kNumRefuseSign = 0x20,      // ... and refused
    kNumHasDecimals = 0x40,     // the value carries decimals
    kNumNoZeroFraction = 0x100, // no decimals shown when the fraction is zero
    kNumAnyDecimals = 0x200,    // the number of typed decimals is not limited
};

// A length given for 96 dots per inch on the device context; axis 88 is horizontal.
[[nodiscard]] int Dpi_Scale(HDC dc, int length, int axis);

// A value scaled by 10^decimals as a new text; needs kNumHasDecimals.
[[nodiscard]] int Num_FormatFixed(WCHAR** text, int decimals, int isSigned, DWORD flags, LONG value);
// An optional sign and 1 to 10 digits, nothing else, within the 32-bit ranges.
[[nodiscard]] int Num_ParseLong(LPCSTR text, LONG* result);
// The typed text without its sign (kNumDropSign) and its decimal separator, checked for a
// second separator and too many decimals; *length counts characters in and out.
[[nodiscard]] int Num_PrepareInput(DWORD flags, int maxDecimals, LPCSTR input, int* length, char* output);

// String id of the resource module formatted with the arguments into a new text of capacity
// characters (256 when 0 or less); 0 when the result would not end before the last two.
[[nodiscard]] int Res_FormatString(HMODULE unused, WCHAR** text, int capacity, UINT id, ...);
// A message box with texts from the resource module; an id of kResTextGiven takes the text
// handed in. -1 without a box when the caption does not load or there is no text.
inline constexpr int kResTextGiven = -3;
int Res_MessageBox(HWND owner, int captionId, LPCWSTR caption, UINT style, int textId, LPCWSTR text);
// The hexadecimal bytes written in the strings of the zero-ended id list, then four zeros.
BYTE* Res_LoadByteList(const UINT* ids);
// Hexadecimal numbers separated by single characters; stored as bytes when bytes is given.
[[nodiscard]] int Str_ParseHexList(LPCWSTR text, BYTE* bytes);
