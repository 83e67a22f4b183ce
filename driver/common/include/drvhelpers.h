// Small services of the common library: locale classes, unit conversions, numbers, text
// conversion and the stored-text codec, and string-pair lists.
#pragma once

#include <windows.h>

#include <cstddef>

// --- locale ---
int Locale_GetPaperRegion(int flag);
int Locale_GetRegionClass(int flag);
int Locale_GetRegionClass2();
// The classes of one country code (for tests and for callers that know the country).
int Locale_RegionClassOf(int countryCode, int flag);

// --- units and numbers ---
LONG Units_MmTenthsToInchHundredths(LONG a);
LONG Units_InchHundredthsToMmTenths(LONG a);
int Number_SplitHundreds(int flag, WORD value, WORD* high, WORD* low);
int Text_ParseNumber(LPCWSTR text, DWORD* value);
int Text_ToInt(LPCWSTR text);
size_t Text_LengthBoundedW(LPCWSTR text, size_t maximum);
size_t Text_LengthBoundedA(LPCSTR text, size_t maximum);
bool Value_IsAtLeast(DWORD a, DWORD b);
void Rgb_ToGray(const BYTE* rgb, BYTE* out, WORD pixelsPerRow, WORD rows);

// --- text conversion and the stored-text codec ---
int Text_ToAnsi(LPCWSTR text, char** out, int* length, UINT codePage);
int Text_FromAnsi(LPCSTR text, WCHAR** out, int* count, UINT codePage);
int Base64_EncodedSize(int n);
int Text_EncodeBytes(const BYTE* data, int n, char* text, int* length, int capacity);
int Text_DecodeBytes(const char* text, int n, BYTE* data, int* length, int capacity);
// Mode 1 turns a text into its stored form, any other mode restores it; a new text or 0.
int Text_ScrambleCodec(int mode, LPCWSTR text, WCHAR** out);

// --- string pair lists (font substitutions) ---
const WCHAR* Text_FindInList(const WCHAR* list, LPCWSTR name);
WCHAR* FontSub_Merge(const WCHAR* list, LPCWSTR name, LPCWSTR value);
