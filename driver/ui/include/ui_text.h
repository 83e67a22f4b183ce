// Text between UTF-16 and the system's ANSI code page, and bounded appending and extraction of
// UTF-16 text. New buffers are zero-filled global memory blocks the caller frees with GlobalFree;
// the pointer argument first receives null.
#pragma once

#include <windows.h>

// The text in the ANSI code page; *length counts bytes without the terminator. A character
// the code page lacks becomes its replacement character. 1, or 0 (no buffer).
[[nodiscard]] int Str_ToAnsi(LPCWSTR text, char** ansi, int* length);
// The ANSI text as UTF-16; *length counts characters with the terminator. 1, or 0 (no buffer).
[[nodiscard]] int Str_ToWide(LPCSTR ansi, WCHAR** text, int* length);
// As Str_ToAnsi, but only when every character has an exact form in the code page: no
// best-fit mapping and no replacement character; 0 (no buffer) otherwise.
[[nodiscard]] int Str_ToAnsiStrict(LPCWSTR text, char** ansi, int* length);

// Appends as much of addition as keeps text within total characters with its terminator. 1, or
// 0 for a null argument.
int Str_AppendBounded(WCHAR* text, LPCWSTR addition, WORD total);
// The text after the first start character up to its last end character, into result (room
// for as many characters as text holds) with its length. "[]" alone gives the empty text. 0
// for a text of one character or less, or without a start character or an end after it.
[[nodiscard]] int Str_ExtractBetween(WCHAR* result, int* resultLength, LPCWSTR text, WCHAR start, WCHAR end);
