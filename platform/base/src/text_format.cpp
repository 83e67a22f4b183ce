// printf-style formatting as the Windows runtime and wsprintf do it, for wide and narrow
// output. glibc's printf is used only to render floating-point numbers.
#include <climits>
#include <cstdio>
#include <string>
#include <type_traits>

#include "text_internal.h"
#include "win/text.h"

namespace {

// Writes what fits into [buf, buf + cap) and counts everything.
template <class Ch>
struct Sink {
    Ch* buf;
    size_t cap;
    size_t n = 0;

    void put(Ch c) {
        if (n < cap) buf[n] = c;
        ++n;
    }
    void fill(Ch c, size_t k) {
        size_t room = n < cap ? cap - n : 0;
        for (size_t i = 0; i < k && i < room; ++i) buf[n + i] = c;
        n += k;
    }
    void write(const Ch* s, size_t k) {
        size_t room = n < cap ? cap - n : 0;
        for (size_t i = 0; i < k && i < room; ++i) buf[n + i] = s[i];
        n += k;
    }
};

enum class Flavor {
    Runtime,   // the C runtime: floating point, unknown conversions are errors
    Wsprintf,  // user32's wsprintf: no floating point, unknown conversions copied as text
};

enum class Size { None, Char, Short, Long, LongLong, Pointer, LongDouble, Wide };

struct Directive {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    size_t width = 0;
    long long precision = -1;  // -1: none
    Size size = Size::None;
};

// va_list is an array type on this ABI; wrapping it lets helpers take it by reference.
struct Args {
    va_list ap;
};

long long fetchSigned(Args& a, Size size) {
    switch (size) {
        case Size::Char: return static_cast<signed char>(va_arg(a.ap, int));
        case Size::Short: return static_cast<short>(va_arg(a.ap, int));
        case Size::LongLong: return va_arg(a.ap, long long);
        case Size::Pointer: return va_arg(a.ap, intptr_t);
        default: return va_arg(a.ap, int);  // %ld is Windows' 32-bit LONG
    }
}

unsigned long long fetchUnsigned(Args& a, Size size) {
    switch (size) {
        case Size::Char: return static_cast<unsigned char>(va_arg(a.ap, unsigned));
        case Size::Short: return static_cast<unsigned short>(va_arg(a.ap, unsigned));
        case Size::LongLong: return va_arg(a.ap, unsigned long long);
        case Size::Pointer: return va_arg(a.ap, uintptr_t);
        default: return va_arg(a.ap, unsigned);
    }
}

template <class Ch>
void pad(Sink<Ch>& out, const Directive& s, size_t len, bool before) {
    if (s.width <= len || before == s.left) return;
    // The runtime pads any conversion with zeros under the 0 flag, strings included.
    out.fill(static_cast<Ch>(s.zero && !s.left ? '0' : ' '), s.width - len);
}

template <class Ch>
void emitText(Sink<Ch>& out, const Directive& s, const Ch* text, size_t len) {
    pad(out, s, len, true);
    out.write(text, len);
    pad(out, s, len, false);
}

template <class Ch>
void emitInteger(Sink<Ch>& out, Directive s, unsigned long long magnitude, bool negative, Ch conv) {
    char digits[32];
    int nd = 0;
    unsigned base = conv == 'o' ? 8 : ((conv == 'x' || conv == 'X') ? 16 : 10);
    const char* alphabet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    for (unsigned long long v = magnitude; v; v /= base) digits[nd++] = alphabet[v % base];
    char prefix[3];
    int np = 0;
    if (conv == 'd' || conv == 'i') {
        if (negative)
            prefix[np++] = '-';
        else if (s.plus)
            prefix[np++] = '+';
        else if (s.space)
            prefix[np++] = ' ';
    }
    if (s.alt && base == 16 && magnitude) {
        prefix[np++] = '0';
        prefix[np++] = static_cast<char>(conv);
    }
    size_t precision = s.precision < 0 ? 1 : static_cast<size_t>(s.precision);
    size_t zeros = precision > static_cast<size_t>(nd) ? precision - static_cast<size_t>(nd) : 0;
    if (s.alt && base == 8 && zeros == 0 && (nd == 0 || digits[nd - 1] != '0')) zeros = 1;
    if (s.precision >= 0) s.zero = false;  // a precision overrides zero padding
    size_t len = static_cast<size_t>(np) + zeros + static_cast<size_t>(nd);
    if (s.zero && !s.left && s.width > len) {
        zeros += s.width - len;
        len = s.width;
    }
    if (!s.left && s.width > len) out.fill(static_cast<Ch>(' '), s.width - len);
    for (int i = 0; i < np; ++i) out.put(static_cast<Ch>(prefix[i]));
    out.fill(static_cast<Ch>('0'), zeros);
    while (nd) out.put(static_cast<Ch>(digits[--nd]));
    if (s.left && s.width > len) out.fill(static_cast<Ch>(' '), s.width - len);
}

// Floating point through glibc's narrow printf, which agrees with the runtime on these,
// except that %a without a precision prints every hex digit of the mantissa on Windows.
template <class Ch>
void emitFloat(Sink<Ch>& out, const Directive& s, Args& a, Ch conv) {
    std::string f = "%";
    if (s.left) f += '-';
    if (s.plus) f += '+';
    if (s.space) f += ' ';
    if (s.alt) f += '#';
    if (s.zero) f += '0';
    f += "*.*";
    long long precision = s.precision;
    if (precision < 0 && (conv == 'a' || conv == 'A')) precision = 13;
    int width = s.width > INT_MAX ? INT_MAX : static_cast<int>(s.width);
    int prec = static_cast<int>(precision);
    std::string text;
    if (s.size == Size::LongDouble) {
        f += 'L';
        f += static_cast<char>(conv);
        long double v = va_arg(a.ap, long double);
        text.resize(static_cast<size_t>(std::snprintf(nullptr, 0, f.c_str(), width, prec, v)));
        std::snprintf(text.data(), text.size() + 1, f.c_str(), width, prec, v);
    } else {
        f += static_cast<char>(conv);
        double v = va_arg(a.ap, double);
        text.resize(static_cast<size_t>(std::snprintf(nullptr, 0, f.c_str(), width, prec, v)));
        std::snprintf(text.data(), text.size() + 1, f.c_str(), width, prec, v);
    }
    for (char c : text) out.put(static_cast<Ch>(c));
}

// A string argument of the other width, converted through the ANSI code page, with the
// precision counting output characters and never splitting one.
void emitForeignString(Sink<char16_t>& out, const Directive& s, const char* p) {
    if (!p) p = "(null)";
    size_t bytes = 0;
    for (long long chars = 0; p[bytes] && (s.precision < 0 || chars < s.precision); ++chars)
        bytes += (plat::text::acpLeadByte(static_cast<unsigned char>(p[bytes])) && p[bytes + 1]) ? 2 : 1;
    std::u16string w = plat::text::acpToWide(std::string_view(p, bytes));
    if (s.precision >= 0 && w.size() > static_cast<size_t>(s.precision)) w.resize(static_cast<size_t>(s.precision));
    emitText(out, s, w.data(), w.size());
}

void emitForeignString(Sink<char>& out, const Directive& s, const char16_t* p) {
    if (!p) p = u"(null)";
    size_t units = s.precision < 0 ? wcslen(p) : wcsnlen(p, static_cast<size_t>(s.precision));
    std::string m = plat::text::wideToAcp(std::u16string_view(p, units));
    if (s.precision >= 0 && m.size() > static_cast<size_t>(s.precision)) {
        size_t keep = 0;
        while (keep < m.size()) {
            size_t step = plat::text::acpLeadByte(static_cast<unsigned char>(m[keep])) ? 2 : 1;
            if (keep + step > static_cast<size_t>(s.precision)) break;
            keep += step;
        }
        m.resize(keep);
    }
    emitText(out, s, m.data(), m.size());
}

template <class Ch>
void emitNativeString(Sink<Ch>& out, const Directive& s, const Ch* p) {
    static const Ch kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (!p) p = kNull;
    size_t len = 0;
    while ((s.precision < 0 || len < static_cast<size_t>(s.precision)) && p[len]) ++len;
    emitText(out, s, p, len);
}

void emitForeignChar(Sink<char16_t>& out, const Directive& s, char c) {
    if (!c) return emitText(out, s, u"", 1);
    std::u16string w = plat::text::acpToWide(std::string_view(&c, 1));
    emitText(out, s, w.data(), w.size());
}

void emitForeignChar(Sink<char>& out, const Directive& s, char16_t c) {
    if (!c) return emitText(out, s, "", 1);
    std::string m = plat::text::wideToAcp(std::u16string_view(&c, 1));
    emitText(out, s, m.data(), m.size());
}

template <class Ch>
bool parseNumber(const Ch*& p, size_t& value) {
    value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<size_t>(*p++ - '0');
        if (value > INT_MAX) return false;
    }
    return true;
}

// Returns the length of the whole output (which may exceed the sink), or -1 for a format
// the runtime rejects (%n, an unknown conversion, a width past INT_MAX).
template <class Ch>
long long formatCore(Sink<Ch>& out, const Ch* fmt, va_list ap, Flavor flavor) {
    using Other = std::conditional_t<std::is_same_v<Ch, char>, char16_t, char>;
    constexpr bool kWideOut = std::is_same_v<Ch, char16_t>;
    Args a;
    va_copy(a.ap, ap);
    long long result = 0;
    for (const Ch* p = fmt; *p;) {
        if (*p != '%') {
            out.put(*p++);
            continue;
        }
        ++p;
        Directive s;
        for (;; ++p) {
            if (*p == '-') s.left = true;
            else if (*p == '+') s.plus = true;
            else if (*p == ' ') s.space = true;
            else if (*p == '#') s.alt = true;
            else if (*p == '0') s.zero = true;
            else break;
        }
        if (*p == '*') {
            ++p;
            int w = va_arg(a.ap, int);
            if (w < 0) {
                s.left = true;
                s.width = w == INT_MIN ? static_cast<size_t>(INT_MAX) + 1 : static_cast<size_t>(-w);
            } else {
                s.width = static_cast<size_t>(w);
            }
        } else if (!parseNumber(p, s.width)) {
            result = -1;
            break;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                int prec = va_arg(a.ap, int);
                s.precision = prec < 0 ? -1 : prec;
            } else {
                size_t prec;
                if (!parseNumber(p, prec)) {
                    result = -1;
                    break;
                }
                s.precision = static_cast<long long>(prec);
            }
        }
        if (p[0] == 'h' && p[1] == 'h') {
            s.size = Size::Char;
            p += 2;
        } else if (p[0] == 'h') {
            s.size = Size::Short;
            ++p;
        } else if (p[0] == 'l' && p[1] == 'l') {
            s.size = Size::LongLong;
            p += 2;
        } else if (p[0] == 'l') {
            s.size = Size::Long;
            ++p;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            s.size = Size::LongLong;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            s.size = Size::Long;
            p += 3;
        } else if (p[0] == 'I' || p[0] == 'z' || p[0] == 't') {
            s.size = Size::Pointer;
            ++p;
        } else if (p[0] == 'j') {
            s.size = Size::LongLong;
            ++p;
        } else if (p[0] == 'L') {
            s.size = Size::LongDouble;
            ++p;
        } else if (p[0] == 'w') {
            s.size = Size::Wide;
            ++p;
        }
        Ch conv = *p;
        if (!conv) {
            if (flavor == Flavor::Runtime) result = -1;
            break;
        }
        ++p;
        // h asks for narrow text, l and w for wide; otherwise s/c follow the output and S/C
        // take the other width.
        bool narrowArg = s.size == Size::Short ||
                         (s.size != Size::Long && s.size != Size::Wide && (kWideOut == (conv == 'S' || conv == 'C')));
        bool foreign = kWideOut == narrowArg;
        switch (conv) {
            case '%': out.put(conv); break;
            case 'd':
            case 'i': {
                long long v = fetchSigned(a, s.size);
                unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
                emitInteger(out, s, m, v < 0, conv);
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o': emitInteger(out, s, fetchUnsigned(a, s.size), false, conv); break;
            case 'p': {
                Directive ps = s;
                ps.precision = 2 * sizeof(void*);
                ps.alt = false;
                emitInteger(out, ps, reinterpret_cast<uintptr_t>(va_arg(a.ap, void*)), false, Ch('X'));
                break;
            }
            case 'c':
            case 'C': {
                int v = va_arg(a.ap, int);
                if (foreign) {
                    emitForeignChar(out, s, static_cast<Other>(v));
                } else {
                    Ch c = static_cast<Ch>(v);
                    emitText(out, s, &c, 1);
                }
                break;
            }
            case 's':
            case 'S':
                if (foreign)
                    emitForeignString(out, s, va_arg(a.ap, const Other*));
                else
                    emitNativeString(out, s, va_arg(a.ap, const Ch*));
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (flavor == Flavor::Runtime)
                    emitFloat(out, s, a, conv);
                else
                    out.put(conv);  // wsprintf has no floating point
                break;
            case 'n': result = -1; break;  // writing through a pointer from a format: refused
            default:
                if (flavor == Flavor::Runtime) {
                    result = -1;
                } else {
                    out.put(conv);
                }
                break;
        }
        if (result < 0) break;
    }
    va_end(a.ap);
    if (result < 0 || out.n > INT_MAX) return -1;
    return static_cast<long long>(out.n);
}

template <class Ch>
long long format(Ch* buf, size_t cap, const Ch* fmt, va_list ap, Flavor flavor = Flavor::Runtime) {
    Sink<Ch> out{buf, buf ? cap : 0};
    return formatCore(out, fmt, ap, flavor);
}

// _snprintf: count or fewer characters, no terminator when the output fills or passes count.
template <class Ch>
int countedLegacy(Ch* buf, size_t count, const Ch* fmt, va_list ap) {
    if (!fmt || (!buf && count)) {
        errno = EINVAL;
        return -1;
    }
    long long r = format(buf, count, fmt, ap);
    if (r < 0) {
        errno = EINVAL;
        return -1;
    }
    size_t n = static_cast<size_t>(r);
    if (n < count) buf[n] = 0;
    return n <= count ? static_cast<int>(n) : -1;
}

// sprintf_s: the output and its terminator must fit, else the buffer is emptied.
template <class Ch>
int sizedSecure(Ch* buf, size_t size, const Ch* fmt, va_list ap) {
    if (!buf || size == 0 || !fmt) {
        if (buf && size) buf[0] = 0;
        errno = EINVAL;
        return -1;
    }
    long long r = format(buf, size, fmt, ap);
    if (r < 0 || static_cast<size_t>(r) >= size) {
        buf[0] = 0;
        errno = r < 0 ? EINVAL : ERANGE;
        return -1;
    }
    buf[r] = 0;
    return static_cast<int>(r);
}

template <class Ch>
int counted(const Ch* fmt, va_list ap) {
    if (!fmt) {
        errno = EINVAL;
        return -1;
    }
    long long r = format<Ch>(nullptr, 0, fmt, ap);
    if (r < 0) errno = EINVAL;
    return static_cast<int>(r);
}

// wsprintf stores at most 1023 characters and a terminator.
template <class Ch>
int windowsFormat(Ch* buf, const Ch* fmt, va_list ap) {
    constexpr size_t kLimit = 1024;
    if (!buf || !fmt) return -1;
    long long r = format(buf, kLimit - 1, fmt, ap, Flavor::Wsprintf);
    if (r < 0) {
        buf[0] = 0;
        return -1;
    }
    size_t n = static_cast<size_t>(r) < kLimit - 1 ? static_cast<size_t>(r) : kLimit - 1;
    buf[n] = 0;
    return static_cast<int>(n);
}

}  // namespace

extern "C" int __cdecl _vsnwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, va_list args) {
    return countedLegacy(buf, count, fmt, args);
}

extern "C" int __cdecl _snwprintf(WCHAR* buf, size_t count, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = _vsnwprintf(buf, count, fmt, args);
    va_end(args);
    return r;
}

int vswprintf(char16_t* buf, size_t count, const char16_t* fmt, va_list args) {
    if (!buf || count == 0 || !fmt) {
        errno = EINVAL;
        return -1;
    }
    long long r = format(buf, count, fmt, args);
    if (r < 0 || static_cast<size_t>(r) >= count) {
        buf[r < 0 ? 0 : count - 1] = 0;
        if (r < 0) errno = EINVAL;
        return -1;
    }
    buf[r] = 0;
    return static_cast<int>(r);
}

int swprintf(char16_t* buf, size_t count, const char16_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = vswprintf(buf, count, fmt, args);
    va_end(args);
    return r;
}

extern "C" int __cdecl vswprintf_s(WCHAR* buf, size_t size, const WCHAR* fmt, va_list args) {
    return sizedSecure(buf, size, fmt, args);
}

extern "C" int __cdecl swprintf_s(WCHAR* buf, size_t size, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = vswprintf_s(buf, size, fmt, args);
    va_end(args);
    return r;
}

extern "C" int __cdecl _vsnwprintf_s(WCHAR* buf, size_t size, size_t count, const WCHAR* fmt, va_list args) {
    if (!buf || size == 0 || !fmt || (count != _TRUNCATE && count >= size))
        return sizedSecure(buf, size, fmt, args);
    // A count that fits (or _TRUNCATE) cuts the output there and terminates it.
    size_t limit = count == _TRUNCATE ? size - 1 : count;
    long long r = format(buf, limit, fmt, args);
    if (r < 0) {
        buf[0] = 0;
        errno = EINVAL;
        return -1;
    }
    if (static_cast<size_t>(r) > limit) {
        buf[limit] = 0;
        return -1;
    }
    buf[r] = 0;
    return static_cast<int>(r);
}

extern "C" int __cdecl _snwprintf_s(WCHAR* buf, size_t size, size_t count, const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = _vsnwprintf_s(buf, size, count, fmt, args);
    va_end(args);
    return r;
}

extern "C" int __cdecl _vscwprintf(const WCHAR* fmt, va_list args) { return counted(fmt, args); }

extern "C" int __cdecl _scwprintf(const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = counted(fmt, args);
    va_end(args);
    return r;
}

extern "C" int __cdecl _vsnprintf(char* buf, size_t count, const char* fmt, va_list args) {
    return countedLegacy(buf, count, fmt, args);
}

extern "C" int __cdecl _snprintf(char* buf, size_t count, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = countedLegacy(buf, count, fmt, args);
    va_end(args);
    return r;
}

extern "C" int __cdecl vsprintf_s(char* buf, size_t size, const char* fmt, va_list args) {
    return sizedSecure(buf, size, fmt, args);
}

extern "C" int __cdecl sprintf_s(char* buf, size_t size, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = sizedSecure(buf, size, fmt, args);
    va_end(args);
    return r;
}

extern "C" int __cdecl _vscprintf(const char* fmt, va_list args) { return counted(fmt, args); }

extern "C" int __cdecl _scprintf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = counted(fmt, args);
    va_end(args);
    return r;
}

extern "C" int WINAPI wvsprintfW(LPWSTR buf, LPCWSTR fmt, va_list args) { return windowsFormat(buf, fmt, args); }

extern "C" int WINAPIV wsprintfW(LPWSTR buf, LPCWSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = windowsFormat(buf, fmt, args);
    va_end(args);
    return r;
}

extern "C" int WINAPI wvsprintfA(LPSTR buf, LPCSTR fmt, va_list args) { return windowsFormat(buf, fmt, args); }

extern "C" int WINAPIV wsprintfA(LPSTR buf, LPCSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = windowsFormat(buf, fmt, args);
    va_end(args);
    return r;
}
