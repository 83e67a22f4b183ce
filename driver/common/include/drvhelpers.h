// Small services of the common library: locale classes, unit conversions, numbers, text
// conversion and the stored-text codec, and string-pair lists.
#pragma once

#include <windows.h>

#include <cstddef>

// --- locale ---
[[nodiscard]] int Locale_GetPaperRegion(int flag);
[[nodiscard]] int Locale_GetRegionClass(int flag);
[[nodiscard]] int Locale_GetRegionClass2();
// The classes of one country code (for tests and for callers that know the country).
[[nodiscard]] int Locale_RegionClassOf(int countryCode, int flag);

// --- units and numbers ---
[[nodiscard]] LONG Units_MmTenthsToInchHundredths(LONG a);
[[nodiscard]] LONG Units_InchHundredthsToMmTenths(LONG a);
[[nodiscard]] int Number_SplitHundreds(int flag, WORD value, WORD* high, WORD* low);
[[nodiscard]] int Text_ParseNumber(LPCWSTR text, DWORD* value);
[[nodiscard]] int Text_ToInt(LPCWSTR text);
size_t Text_LengthBoundedW(LPCWSTR text, size_t maximum);
size_t Text_LengthBoundedA(LPCSTR text, size_t maximum);
[[nodiscard]] bool Value_IsAtLeast(DWORD a, DWORD b);
void Rgb_ToGray(const BYTE* rgb, BYTE* out, WORD pixelsPerRow, WORD rows);

// --- text conversion and the stored-text codec ---
[[nodiscard]] int Text_ToAnsi(LPCWSTR text, char** out, int* length, UINT codePage);
[[nodiscard]] int Text_FromAnsi(LPCSTR text, WCHAR** out, int* count, UINT codePage);
int Base64_EncodedSize(int n);
[[nodiscard]] int Text_EncodeBytes(const BYTE* data, int n, char* text, int* length, int capacity);
[[nodiscard]] int Text_DecodeBytes(const char* text, int n, BYTE* data, int* length, int capacity);
// Mode 1 turns a text into its stored form, any other mode restores it; a new text or 0.
[[nodiscard]] int Text_ScrambleCodec(int mode, LPCWSTR text, WCHAR** out);

// --- string pair lists (font substitutions) ---
const WCHAR* Text_FindInList(const WCHAR* list, LPCWSTR name);
WCHAR* FontSub_Merge(const WCHAR* list, LPCWSTR name, LPCWSTR value);
