// Text in the Windows layer: lstr* string calls, code-page conversion and wsprintf.
//
// The C runtime's names (wcslen, _wcsicmp, swprintf_s, _itow...) come with win/crt.h.
#pragma once

#include <cstdarg>

#include "win/crt.h"
#include "win/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

extern "C" {
// --- lstr*: null pointers are tolerated as Windows' fault guards make them ---
WINBASEAPI int WINAPI lstrlenW(LPCWSTR s);  // 0 for nullptr
WINBASEAPI int WINAPI lstrlenA(LPCSTR s);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);  // nullptr if either is nullptr
// Copies at most maxLength - 1 characters and always terminates (unless maxLength is 0).
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength);
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int maxLength);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);
// Word-sort comparisons as the user's locale orders them: case and accents weigh less than
// the letters themselves, so "apple" < "Banana" and "a" < "A" < "b". Return -1, 0 or 1;
// nullptr sorts before every string.
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int WINAPI lstrcmpA(LPCSTR a, LPCSTR b);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);

// In-place case mapping; a pointer whose high bits are zero carries one character, which
// is returned mapped in the low word.
WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR s);
WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR s);
// The next character, keeping a surrogate pair and following combining marks together.
WINBASEAPI LPWSTR WINAPI CharNextW(LPCWSTR s);
// DBCS-aware steps through ANSI (CP_ACP) text.
WINBASEAPI LPSTR WINAPI CharNextA(LPCSTR s);
WINBASEAPI LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current);

// --- Code pages: CP_ACP/CP_THREAD_ACP (the host's ANSI page), CP_OEMCP (437), CP_UTF8,
// 437, 1250, 1251, 1252, 932, 936, 949, 950 ---
// Both return the length written (or, for an output size of 0, needed) including the
// terminator when the input length is -1. 0 on failure with GetLastError():
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION (MB_ERR_INVALID_CHARS /
// WC_ERR_INVALID_CHARS on bad input), ERROR_INVALID_FLAGS, ERROR_INVALID_PARAMETER.
// Characters a page lacks become its default character; no best-fit substitutes are made.
WINBASEAPI int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR mbStr, int cbMultiByte,
                                          LPWSTR wideStr, int cchWideChar);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideStr, int cchWideChar,
                                          LPSTR mbStr, int cbMultiByte, LPCSTR defaultChar,
                                          LPBOOL usedDefaultChar);
WINBASEAPI UINT WINAPI GetACP(void);
WINBASEAPI UINT WINAPI GetOEMCP(void);
WINBASEAPI BOOL WINAPI IsValidCodePage(UINT codePage);
WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE testChar);
WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// --- wsprintf: output limited to 1024 characters with the terminator, no floating point
// (such conversions are copied as text); returns the length stored, -1 for %n ---
WINBASEAPI int WINAPIV wsprintfW(LPWSTR buf, LPCWSTR fmt, ...);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR buf, LPCWSTR fmt, va_list args);
WINBASEAPI int WINAPIV wsprintfA(LPSTR buf, LPCSTR fmt, ...);
WINBASEAPI int WINAPI wvsprintfA(LPSTR buf, LPCSTR fmt, va_list args);
}
