// UTF-16 and narrow string helpers: the lstr* calls, the runtime's wcs* names for char16_t,
// the bounded _s copies and the number conversions.
#include <climits>
#include <cstring>

#include "text_internal.h"
#include "win/text.h"

// --- lstr* ---

extern "C" int WINAPI lstrlenW(LPCWSTR s) { return s ? static_cast<int>(wcslen(s)) : 0; }
extern "C" int WINAPI lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

extern "C" LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) return nullptr;
    return wcscpy(dst, src);
}

extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength) {
    if (!dst || (!src && maxLength > 1)) return nullptr;
    if (maxLength <= 0) return dst;
    int i = 0;
    for (; i < maxLength - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

extern "C" LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int maxLength) {
    if (!dst || (!src && maxLength > 1)) return nullptr;
    if (maxLength <= 0) return dst;
    int i = 0;
    for (; i < maxLength - 1 && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

extern "C" LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
    if (!dst || !src) return nullptr;
    return wcscat(dst, src);
}

// --- The runtime's wide names ---

size_t wcslen(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

size_t wcsnlen(const char16_t* s, size_t maxCount) {
    size_t n = 0;
    while (n < maxCount && s[n]) ++n;
    return n;
}

char16_t* wcscpy(char16_t* dst, const char16_t* src) {
    size_t i = 0;
    do dst[i] = src[i];
    while (src[i++]);
    return dst;
}

char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i]; ++i) dst[i] = src[i];
    for (; i < count; ++i) dst[i] = 0;
    return dst;
}

char16_t* wcscat(char16_t* dst, const char16_t* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

char16_t* wcsncat(char16_t* dst, const char16_t* src, size_t count) {
    char16_t* p = dst + wcslen(dst);
    size_t i = 0;
    for (; i < count && src[i]; ++i) p[i] = src[i];
    p[i] = 0;
    return dst;
}

int wcscmp(const char16_t* a, const char16_t* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }

int wcsncmp(const char16_t* a, const char16_t* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (!a[i]) break;
    }
    return 0;
}

const char16_t* wcschr(const char16_t* s, char16_t c) {
    for (;; ++s) {
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
    const char16_t* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (!*s) return found;
    }
}

const char16_t* wcsstr(const char16_t* s, const char16_t* sub) {
    size_t n = wcslen(sub);
    if (!n) return s;
    for (; *s; ++s)
        if (*s == *sub && wcsncmp(s, sub, n) == 0) return s;
    return nullptr;
}

const char16_t* wcspbrk(const char16_t* s, const char16_t* set) {
    for (; *s; ++s)
        if (wcschr(set, *s)) return s;
    return nullptr;
}

// --- Numbers ---

namespace {

bool isSpace(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

// Parses the magnitude with the sign apart; `overflow` when it exceeds `limit`.
struct Parsed {
    uint64_t value = 0;
    bool negative = false;
    bool overflow = false;
    const char16_t* end;
};

Parsed parseInteger(const char16_t* s, int base, uint64_t limit) {
    Parsed r;
    r.end = s;
    if (!s || base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return r;
    }
    const char16_t* p = s;
    while (isSpace(*p)) ++p;
    if (*p == u'-' || *p == u'+') r.negative = *p++ == u'-';
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const char16_t* digits = p;
    for (int d; (d = digitValue(*p)) < base; ++p) {
        if (r.value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            r.overflow = true;
        else
            r.value = r.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (p != digits) r.end = p;
    return r;
}

template <class Ch>
Ch* formatInteger(uint64_t magnitude, bool negative, Ch* buf, int radix) {
    if (!buf) return buf;
    if (radix < 2 || radix > 36) {
        errno = EINVAL;
        buf[0] = 0;
        return buf;
    }
    char digits[72];
    int n = 0;
    do {
        unsigned d = static_cast<unsigned>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    Ch* p = buf;
    if (negative) *p++ = static_cast<Ch>('-');
    while (n) *p++ = static_cast<Ch>(digits[--n]);
    *p = 0;
    return buf;
}

// Radix 10 prints a sign; other radixes print the bits of the value as unsigned.
template <class Ch, class S, class U>
Ch* formatSigned(S value, Ch* buf, int radix) {
    bool negative = radix == 10 && value < 0;
    uint64_t magnitude = negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(static_cast<int64_t>(value))
                                  : static_cast<uint64_t>(static_cast<U>(value));
    return formatInteger(magnitude, negative, buf, radix);
}

}  // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base) {
    Parsed r = parseInteger(s, base, 0xFFFFFFFFull);
    if (end) *end = const_cast<char16_t*>(r.end);
    if (r.overflow || r.value > (r.negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        errno = ERANGE;
        return r.negative ? INT32_MIN : INT32_MAX;
    }
    return r.negative ? static_cast<LONG>(-static_cast<int64_t>(r.value)) : static_cast<LONG>(r.value);
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base) {
    Parsed r = parseInteger(s, base, 0xFFFFFFFFull);
    if (end) *end = const_cast<char16_t*>(r.end);
    if (r.overflow) {
        errno = ERANGE;
        return 0xFFFFFFFFu;
    }
    uint32_t v = static_cast<uint32_t>(r.value);
    return r.negative ? static_cast<ULONG>(0u - v) : v;
}

extern "C" int __cdecl _wtoi(const WCHAR* s) { return s ? wcstol(s, nullptr, 10) : 0; }
extern "C" LONG __cdecl _wtol(const WCHAR* s) { return s ? wcstol(s, nullptr, 10) : 0; }

extern "C" LONGLONG __cdecl _wtoi64(const WCHAR* s) {
    if (!s) return 0;
    while (*s == u' ' || (*s >= u'\t' && *s <= u'\r')) ++s;
    const bool negative = *s == u'-';
    if (*s == u'-' || *s == u'+') ++s;
    // Gathered as a negative value, which reaches the lowest limit too.
    constexpr LONGLONG kLowest = LONGLONG(0x8000000000000000ULL);
    LONGLONG value = 0;
    bool over = false;
    for (; *s >= u'0' && *s <= u'9'; ++s) {
        const int digit = *s - u'0';
        if (value < (kLowest + digit) / 10) over = true;
        if (!over) value = value * 10 - digit;
    }
    if (over) return negative ? kLowest : 0x7FFFFFFFFFFFFFFFLL;
    if (negative) return value;
    return value == kLowest ? 0x7FFFFFFFFFFFFFFFLL : -value;
}

extern "C" WCHAR* __cdecl _itow(int value, WCHAR* buf, int radix) {
    return formatSigned<WCHAR, int, unsigned>(value, buf, radix);
}
extern "C" WCHAR* __cdecl _ltow(LONG value, WCHAR* buf, int radix) {
    return formatSigned<WCHAR, LONG, ULONG>(value, buf, radix);
}
extern "C" WCHAR* __cdecl _ultow(ULONG value, WCHAR* buf, int radix) {
    return formatInteger<WCHAR>(value, false, buf, radix);
}
extern "C" WCHAR* __cdecl _i64tow(LONGLONG value, WCHAR* buf, int radix) {
    return formatSigned<WCHAR, LONGLONG, ULONGLONG>(value, buf, radix);
}
extern "C" char* __cdecl _itoa(int value, char* buf, int radix) {
    return formatSigned<char, int, unsigned>(value, buf, radix);
}
extern "C" char* __cdecl _ltoa(LONG value, char* buf, int radix) {
    return formatSigned<char, LONG, ULONG>(value, buf, radix);
}

// --- Bounded copies ---

namespace {

template <class Ch>
size_t length(const Ch* s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

// Copies n characters of src to dst + at within dstSize, or empties dst and reports ERANGE;
// `truncate` cuts instead, returning STRUNCATE.
template <class Ch>
errno_t place(Ch* dst, size_t dstSize, size_t at, const Ch* src, size_t n, bool truncate) {
    errno_t result = 0;
    if (n >= dstSize - at) {
        if (!truncate) {
            dst[0] = 0;
            errno = ERANGE;
            return ERANGE;
        }
        n = dstSize - at - 1;
        result = STRUNCATE;
    }
    std::memmove(dst + at, src, n * sizeof(Ch));
    dst[at + n] = 0;
    return result;
}

template <class Ch>
errno_t copyBounded(Ch* dst, size_t dstSize, const Ch* src, size_t count) {
    if (!dst || dstSize == 0) {
        errno = EINVAL;
        return EINVAL;
    }
    if (!src) {
        dst[0] = 0;
        errno = EINVAL;
        return EINVAL;
    }
    bool truncate = count == _TRUNCATE;
    size_t n = length(src, truncate ? dstSize : count);
    return place(dst, dstSize, 0, src, n, truncate && n == dstSize);
}

template <class Ch>
errno_t catBounded(Ch* dst, size_t dstSize, const Ch* src) {
    if (!dst || dstSize == 0) {
        errno = EINVAL;
        return EINVAL;
    }
    size_t at = length(dst, dstSize);
    if (!src || at == dstSize) {  // no source, or a destination with no terminator
        dst[0] = 0;
        errno = EINVAL;
        return EINVAL;
    }
    return place(dst, dstSize, at, src, length(src, dstSize - at), false);
}

}  // namespace

extern "C" errno_t __cdecl wcscpy_s(WCHAR* dst, size_t dstSize, const WCHAR* src) {
    return copyBounded(dst, dstSize, src, static_cast<size_t>(-2));
}
extern "C" errno_t __cdecl wcsncpy_s(WCHAR* dst, size_t dstSize, const WCHAR* src, size_t count) {
    return copyBounded(dst, dstSize, src, count);
}
extern "C" errno_t __cdecl wcscat_s(WCHAR* dst, size_t dstSize, const WCHAR* src) {
    return catBounded(dst, dstSize, src);
}
extern "C" errno_t __cdecl strcpy_s(char* dst, size_t dstSize, const char* src) {
    return copyBounded(dst, dstSize, src, static_cast<size_t>(-2));
}
extern "C" errno_t __cdecl strncpy_s(char* dst, size_t dstSize, const char* src, size_t count) {
    return copyBounded(dst, dstSize, src, count);
}
extern "C" errno_t __cdecl strcat_s(char* dst, size_t dstSize, const char* src) {
    return catBounded(dst, dstSize, src);
}

// --- Stepping through UTF-16 ---

namespace {
bool isCombining(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}
}  // namespace

extern "C" LPWSTR WINAPI CharNextW(LPCWSTR s) {
    if (!s || !*s) return const_cast<LPWSTR>(s);
    const WCHAR* p = s + 1;
    if (*s >= 0xD800 && *s <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) ++p;
    while (isCombining(*p)) ++p;
    return const_cast<LPWSTR>(p);
}
