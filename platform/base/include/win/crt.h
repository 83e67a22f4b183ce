// The Windows C runtime's string, number and formatting names, with the MSVC behaviour the
// suite relies on.
//
// Names glibc also has for wchar_t (wcslen, wcscpy, swprintf...) are C++ overloads taking
// char16_t, so `wcslen(u"...")` picks ours and glibc's stay untouched. Names only the MSVC
// runtime has are plain C exports. `rand`/`srand` follow the Windows runtime's sequence.
#pragma once

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>

#include "win/types.h"

typedef int errno_t;

#define _TRUNCATE ((size_t)-1)
#define STRUNCATE 80

// The Windows runtime's generator yields 15 bits; code scaling by RAND_MAX must see that.
#undef RAND_MAX
#define RAND_MAX 0x7fff

// Code that includes this header calls rand/srand under names only plat_base defines, so it
// gets the Windows sequence even in a process whose executable does not link plat_base
// itself (there glibc's rand would come first in the lookup order).
extern "C" WINBASEAPI int rand(void) noexcept __asm__("m714e_rand");
extern "C" WINBASEAPI void srand(unsigned int seed) noexcept __asm__("m714e_srand");

// The run-time locale with the Windows runtime's names ("" the user's locale, "English",
// "German_Germany.1252") and separators (localeconv's, in the ANSI code page); a number printed
// by the C library still uses a full stop, as the Windows runtime's does in the "English" and
// "C" locales.
extern "C" WINBASEAPI char* setlocale(int category, const char* locale) noexcept __asm__("m714e_setlocale");
extern "C" WINBASEAPI struct lconv* localeconv(void) noexcept __asm__("m714e_localeconv");

#ifndef _countof
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif

// --- UTF-16 strings (C++ overloads beside glibc's wchar_t functions) ---
WINBASEAPI size_t wcslen(const char16_t* s);
WINBASEAPI size_t wcsnlen(const char16_t* s, size_t maxCount);
WINBASEAPI char16_t* wcscpy(char16_t* dst, const char16_t* src);
// Pads with zeros up to count; leaves no terminator when src has count or more characters.
WINBASEAPI char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t count);
WINBASEAPI char16_t* wcscat(char16_t* dst, const char16_t* src);
// Appends at most count characters and always terminates.
WINBASEAPI char16_t* wcsncat(char16_t* dst, const char16_t* src, size_t count);
WINBASEAPI int wcscmp(const char16_t* a, const char16_t* b);
WINBASEAPI int wcsncmp(const char16_t* a, const char16_t* b, size_t count);
WINBASEAPI const char16_t* wcschr(const char16_t* s, char16_t c);
WINBASEAPI const char16_t* wcsrchr(const char16_t* s, char16_t c);
WINBASEAPI const char16_t* wcsstr(const char16_t* s, const char16_t* sub);
WINBASEAPI const char16_t* wcspbrk(const char16_t* s, const char16_t* set);
inline char16_t* wcschr(char16_t* s, char16_t c) {
    return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c));
}
inline char16_t* wcsrchr(char16_t* s, char16_t c) {
    return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c));
}
inline char16_t* wcsstr(char16_t* s, const char16_t* sub) {
    return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), sub));
}
inline char16_t* wcspbrk(char16_t* s, const char16_t* set) {
    return const_cast<char16_t*>(wcspbrk(static_cast<const char16_t*>(s), set));
}

// Numbers parse as on Windows, where long is 32 bits: out-of-range values clamp to the 32-bit
// limits with errno = ERANGE.
WINBASEAPI LONG wcstol(const char16_t* s, char16_t** end, int base);
WINBASEAPI ULONG wcstoul(const char16_t* s, char16_t** end, int base);

// Unicode simple case mapping (Latin-1, Latin Extended-A, Greek, Cyrillic, full-width Latin).
WINBASEAPI char16_t towupper(char16_t c);
WINBASEAPI char16_t towlower(char16_t c);

extern "C" {
WINBASEAPI int __cdecl _wcsicmp(const WCHAR* a, const WCHAR* b);
WINBASEAPI int __cdecl _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
WINBASEAPI int __cdecl _wtoi(const WCHAR* s);
WINBASEAPI LONG __cdecl _wtol(const WCHAR* s);
// Leading blanks, a sign and decimal digits up to the first other character; empty or no
// digits give 0, a value out of range the nearest limit.
WINBASEAPI LONGLONG __cdecl _wtoi64(const WCHAR* s);
WINBASEAPI WCHAR* __cdecl _wcsupr(WCHAR* s);
// The time (seconds since 1970, UTC) in the local time of the platform's time zone, as
// "Wed Jan 02 02:03:55 1980\n" in a buffer of the calling thread that the next call reuses;
// null for a null pointer or a time before 1970 or after 3000.
WINBASEAPI WCHAR* __cdecl _wctime(const time_t* t);
WINBASEAPI WCHAR* __cdecl _wcslwr(WCHAR* s);

// Bounded copies: 0 on success; EINVAL for a null or zero-sized destination or a null source;
// ERANGE when the result does not fit. On any failure the destination is left empty.
// wcsncpy_s/strncpy_s with count == _TRUNCATE copy what fits and return STRUNCATE if cut.
WINBASEAPI errno_t __cdecl wcscpy_s(WCHAR* dst, size_t dstSize, const WCHAR* src);
WINBASEAPI errno_t __cdecl wcsncpy_s(WCHAR* dst, size_t dstSize, const WCHAR* src, size_t count);
WINBASEAPI errno_t __cdecl wcscat_s(WCHAR* dst, size_t dstSize, const WCHAR* src);
WINBASEAPI errno_t __cdecl strcpy_s(char* dst, size_t dstSize, const char* src);
WINBASEAPI errno_t __cdecl strncpy_s(char* dst, size_t dstSize, const char* src, size_t count);
WINBASEAPI errno_t __cdecl strcat_s(char* dst, size_t dstSize, const char* src);

// Narrow compares fold ASCII only, as the runtime does in its default "C" locale.
WINBASEAPI int __cdecl _stricmp(const char* a, const char* b);
WINBASEAPI int __cdecl _strnicmp(const char* a, const char* b, size_t count);

// Radix 2..36; negative values get a sign only in radix 10. Return the buffer.
WINBASEAPI WCHAR* __cdecl _itow(int value, WCHAR* buf, int radix);
WINBASEAPI WCHAR* __cdecl _ltow(LONG value, WCHAR* buf, int radix);
WINBASEAPI WCHAR* __cdecl _ultow(ULONG value, WCHAR* buf, int radix);
WINBASEAPI WCHAR* __cdecl _i64tow(LONGLONG value, WCHAR* buf, int radix);
WINBASEAPI char* __cdecl _itoa(int value, char* buf, int radix);
WINBASEAPI char* __cdecl _ltoa(LONG value, char* buf, int radix);

// --- Formatting with the Windows runtime's conversions (%s follows the format's width, %S is
// the other width, %ld is 32 bits, I64/I32/I prefixes, %n refused) ---
// _snwprintf/_snprintf: count or fewer characters; -1 and no terminator when cut.
WINBASEAPI int __cdecl _snwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...);
WINBASEAPI int __cdecl _vsnwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args);
// The _s forms: -1 with an empty buffer (errno ERANGE) when the result does not fit, unless
// count is _TRUNCATE, which cuts to the buffer and returns -1.
WINBASEAPI int __cdecl swprintf_s(WCHAR* buf, size_t size, const WCHAR* fmt, ...);
WINBASEAPI int __cdecl vswprintf_s(WCHAR* buf, size_t size, const WCHAR* fmt, va_list args);
WINBASEAPI int __cdecl _snwprintf_s(WCHAR* buf, size_t size, size_t count, const WCHAR* fmt, ...);
WINBASEAPI int __cdecl _vsnwprintf_s(WCHAR* buf, size_t size, size_t count, const WCHAR* fmt,
                                     va_list args);
// Length the output would have, without the terminator.
WINBASEAPI int __cdecl _scwprintf(const WCHAR* fmt, ...);
WINBASEAPI int __cdecl _vscwprintf(const WCHAR* fmt, va_list args);

WINBASEAPI int __cdecl _snprintf(char* buf, size_t count, const char* fmt, ...);
WINBASEAPI int __cdecl _vsnprintf(char* buf, size_t count, const char* fmt, va_list args);
WINBASEAPI int __cdecl sprintf_s(char* buf, size_t size, const char* fmt, ...);
WINBASEAPI int __cdecl vsprintf_s(char* buf, size_t size, const char* fmt, va_list args);
WINBASEAPI int __cdecl _scprintf(const char* fmt, ...);
WINBASEAPI int __cdecl _vscprintf(const char* fmt, va_list args);
}

// The standard form with a count: the length written, or -1 (with the output cut and
// terminated) when it does not fit in count characters.
WINBASEAPI int swprintf(char16_t* buf, size_t count, const char16_t* fmt, ...);
WINBASEAPI int vswprintf(char16_t* buf, size_t count, const char16_t* fmt, va_list args);

// The runtime's array forms, which take the size from the array.
template <size_t N>
inline errno_t wcscpy_s(WCHAR (&dst)[N], const WCHAR* src) {
    return wcscpy_s(dst, N, src);
}
template <size_t N>
inline errno_t wcsncpy_s(WCHAR (&dst)[N], const WCHAR* src, size_t count) {
    return wcsncpy_s(dst, N, src, count);
}
template <size_t N>
inline errno_t wcscat_s(WCHAR (&dst)[N], const WCHAR* src) {
    return wcscat_s(dst, N, src);
}
template <size_t N>
inline errno_t strcpy_s(char (&dst)[N], const char* src) {
    return strcpy_s(dst, N, src);
}
template <size_t N>
inline errno_t strncpy_s(char (&dst)[N], const char* src, size_t count) {
    return strncpy_s(dst, N, src, count);
}
template <size_t N>
inline errno_t strcat_s(char (&dst)[N], const char* src) {
    return strcat_s(dst, N, src);
}
template <size_t N>
inline int swprintf_s(WCHAR (&buf)[N], const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = vswprintf_s(buf, N, fmt, args);
    va_end(args);
    return r;
}
template <size_t N>
inline int _snwprintf_s(WCHAR (&buf)[N], size_t count, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = _vsnwprintf_s(buf, N, count, fmt, args);
    va_end(args);
    return r;
}
template <size_t N>
inline int sprintf_s(char (&buf)[N], const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = vsprintf_s(buf, N, fmt, args);
    va_end(args);
    return r;
}
