// Formatting with the Windows runtime's and wsprintf's conversions: tables of wide and narrow
// formats, then the truncation contract of each entry point.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <windows.h>

namespace {

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

struct WideCase {
    int line;
    const char16_t* expect;
    int (*call)(WCHAR* buf, size_t size);
};

#define WROW(expect, ...) \
    WideCase { __LINE__, expect, [](WCHAR* b, size_t n) { return swprintf_s(b, n, __VA_ARGS__); } }

TEST(FormatTest, WideConversions) {
    const WideCase cases[] = {
        WROW(u"-5|7|3000000000", u"%d|%i|%u", -5, 7, 3000000000u),
        WROW(u"   42|42   |00042|-0042", u"%5d|%-5d|%05d|%05d", 42, 42, 42, -42),
        WROW(u"+5| 5|+0", u"%+d|% d|%+d", 5, 5, 0),
        WROW(u"ff FF 0xff 0XFF 0 010 10", u"%x %X %#x %#X %#x %#o %o", 255, 255, 255, 255, 0, 8, 8),
        WROW(u"007||  007", u"%.3d|%.0d|%05.3d", 7, 0, 7),
        WROW(u"-1 4294967295", u"%ld %lu", LONG(-1), ULONG(0xFFFFFFFFu)),  // l is 32 bits
        WROW(u"-9223372036854775807 18446744073709551615 ffffffffff", u"%lld %I64u %I64x",
             -9223372036854775807LL, 18446744073709551615ULL, 0xFFFFFFFFFFULL),
        WROW(u"-2 -1 1099511627776 7", u"%I32d %Id %zu %Iu", -2, INT_PTR(-1), size_t(1) << 40, size_t(7)),
        WROW(u"4464 44", u"%hd %hhd", 70000, 300),
        WROW(u"wide|narrow|narrow|w|w", u"%s|%S|%hs|%ls|%ws", u"wide", "narrow", "narrow", u"w", u"w"),
        WROW(u"Wnhl", u"%c%C%hc%lc", u'W', 'n', 'h', u'l'),
        WROW(u"(null)|(null)", u"%s|%S", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr)),
        WROW(u"ab|   ab|ab   |000ab|ab", u"%.2s|%5s|%-5s|%05s|%.2S", u"abc", u"ab", u"ab", u"ab", "abc"),
        WROW(u"   1|1   |001|1   |1", u"%*d|%-*d|%.*d|%*d|%.*d", 4, 1, 4, 1, 3, 1, -4, 1, -1, 1),
        WROW(u"0000000000001234|    000000000000ABCD", u"%p|%20p", reinterpret_cast<void*>(0x1234),
             reinterpret_cast<void*>(0xABCD)),
        WROW(u"100%", u"%d%%", 100),
        WROW(u"1.234568e+04 1.500000 0.0001 1E-10 3.14 -2.50", u"%e %f %g %G %.2f %.2f", 12345.678, 1.5,
             0.0001, 1e-10, 3.14159, -2.5),
        WROW(u"   3.142|+3.1|0003.1|3.000000", u"%8.3f|%+.1f|%06.1f|%Lf", 3.14159, 3.14159, 3.14159,
             3.0L),
        WROW(u"0x1.0000000000000p+0 0X1.8P+1", u"%a %.1A", 1.0, 3.0),
        WROW(u"\u00e9t\u00e9|\u20ac", u"%S|%hc", "\xe9t\xe9", '\x80'),  // narrow text through CP 1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "line " << c.line);
        WCHAR buf[128];
        int n = c.call(buf, 128);
        EXPECT_EQ(narrow(buf), narrow(c.expect));
        EXPECT_EQ(std::u16string(buf), c.expect);
        EXPECT_EQ(n, static_cast<int>(std::u16string(c.expect).size()));
    }
}

struct NarrowCase {
    int line;
    const char* expect;
    int (*call)(char* buf, size_t size);
};

#define NROW(expect, ...) \
    NarrowCase { __LINE__, expect, [](char* b, size_t n) { return sprintf_s(b, n, __VA_ARGS__); } }

TEST(FormatTest, NarrowConversions) {
    const NarrowCase cases[] = {
        NROW("n|w|w|w|n", "%s|%S|%ls|%ws|%hs", "n", u"w", u"w", u"w", "n"),
        NROW("abc", "%c%C%lc", 'a', u'b', u'c'),
        NROW("\x80|?|\xe9", "%S|%S|%C", u"\u20ac", u"\u0100", u'\u00e9'),  // wide text through CP 1252
        NROW("(null)|(null)", "%s|%S", static_cast<const char*>(nullptr), static_cast<const WCHAR*>(nullptr)),
        NROW("ab|  abc", "%.2S|%5S", u"abc", u"abc"),
        NROW("-1 ffffffff 1099511627776", "%ld %lx %I64d", LONG(-1), ULONG(0xFFFFFFFFu), 1LL << 40),
        NROW("  2.3|1e+06", "%5.1f|%g", 2.26, 1e6),
        NROW("00000000DEADBEEF", "%p", reinterpret_cast<void*>(0xDEADBEEF)),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "line " << c.line);
        char buf[128];
        int n = c.call(buf, sizeof buf);
        EXPECT_STREQ(buf, c.expect);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expect)));
    }
}

// Precision counts output characters and never splits a double-byte character.
TEST(FormatTest, PrecisionKeepsDoubleByteCharactersWhole) {
    setenv("M714E_ACP", "932", 1);
    char buf[16];
    EXPECT_EQ(sprintf_s(buf, "%.3S|", u"\u65e5\u672c"), 3);
    EXPECT_STREQ(buf, "\x93\xfa|");
    WCHAR w[16];
    EXPECT_EQ(swprintf_s(w, u"%.1S|", "\x93\xfa\x96\x7b"), 2);
    EXPECT_EQ(std::u16string(w), u"\u65e5|");
    unsetenv("M714E_ACP");
}

TEST(FormatTest, RefusedFormats) {
    WCHAR w[16] = u"x";
    char b[16] = "x";
    int count = 0;
    EXPECT_EQ(swprintf_s(w, u"a%n", &count), -1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_snprintf(b, sizeof b, "a%n", &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(wsprintfW(w, u"a%n", &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(_scwprintf(u"%y"), -1);  // unknown conversions are errors in the runtime...
    EXPECT_EQ(_scprintf("%"), -1);
    EXPECT_EQ(wsprintfW(w, u"%y|%f|%d", 7), 5);  // ...and text in wsprintf, which has no floats
    EXPECT_EQ(std::u16string(w), u"y|f|7");
    errno = 0;
    EXPECT_EQ(swprintf_s(nullptr, 4, u"x"), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(FormatTest, WsprintfStopsAt1024Characters) {
    std::u16string big(2000, u'x');
    std::vector<WCHAR> buf(2048, u'#');
    EXPECT_EQ(wsprintfW(buf.data(), u"%s", big.c_str()), 1023);
    EXPECT_EQ(buf[1022], u'x');
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], u'#');
    std::vector<char> nbuf(2048, '#');
    std::string nbig(1500, 'y');
    EXPECT_EQ(wsprintfA(nbuf.data(), "%s", nbig.c_str()), 1023);
    EXPECT_EQ(nbuf[1023], 0);
    EXPECT_EQ(nbuf[1024], '#');

    WCHAR w[64];
    EXPECT_EQ(wsprintfW(w, u"%s %S %ld %lu %I64d %05x %-3c|", u"a", "b", LONG(-3), ULONG(4), -5LL, 0xab, u'z'), 22);
    EXPECT_EQ(std::u16string(w), u"a b -3 4 -5 000ab z  |");
    char a[64];
    EXPECT_EQ(wsprintfA(a, "%s=%S", "k", u"v"), 3);
    EXPECT_STREQ(a, "k=v");
}

TEST(FormatTest, CountedFormsTruncateAsTheRuntimeDoes) {
    WCHAR w[8];
    auto fill = [&] { std::fill(std::begin(w), std::end(w), u'#'); };

    // _snwprintf: no terminator when the output reaches count.
    fill();
    EXPECT_EQ(_snwprintf(w, 4, u"%d", 12), 2);
    EXPECT_EQ(std::u16string(w), u"12");
    fill();
    EXPECT_EQ(_snwprintf(w, 4, u"%d", 1234), 4);
    EXPECT_EQ(w[3], u'4');
    EXPECT_EQ(w[4], u'#');
    fill();
    EXPECT_EQ(_snwprintf(w, 4, u"%d", 123456), -1);
    EXPECT_EQ(w[3], u'4');
    EXPECT_EQ(w[4], u'#');

    // swprintf with a count: cut and terminated, -1.
    fill();
    EXPECT_EQ(swprintf(w, 4, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(w), u"abc");
    EXPECT_EQ(swprintf(w, 8, u"%s", u"abc"), 3);

    // swprintf_s: an empty buffer and ERANGE.
    errno = 0;
    EXPECT_EQ(swprintf_s(w, 4, u"%s", u"abcd"), -1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(swprintf_s(w, 4, u"%s", u"abc"), 3);

    // _snwprintf_s: _TRUNCATE cuts to the buffer, a count below the size cuts there.
    EXPECT_EQ(_snwprintf_s(w, 4, _TRUNCATE, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(w), u"abc");
    EXPECT_EQ(_snwprintf_s(w, _TRUNCATE, u"%s", u"abc"), 3);
    EXPECT_EQ(_snwprintf_s(w, 8, 2, u"%s", u"abcdef"), -1);
    EXPECT_EQ(std::u16string(w), u"ab");
    errno = 0;
    EXPECT_EQ(_snwprintf_s(w, 4, 10, u"%s", u"abcdef"), -1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(errno, ERANGE);

    EXPECT_EQ(_scwprintf(u"%s-%d", u"abc", 12345), 9);
    EXPECT_EQ(_scprintf("%5s", "a"), 5);

    char b[4];
    std::fill(std::begin(b), std::end(b), '#');
    EXPECT_EQ(_snprintf(b, 3, "%s", "abcdef"), -1);
    EXPECT_EQ(b[2], 'c');
    EXPECT_EQ(b[3], '#');
    EXPECT_EQ(sprintf_s(b, "%s", "abcd"), -1);
    EXPECT_STREQ(b, "");
    EXPECT_EQ(sprintf_s(b, sizeof b, "%d", 123), 3);
    EXPECT_STREQ(b, "123");
}

int viaVaList(const WCHAR* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = _vscwprintf(fmt, args);
    std::vector<WCHAR> buf(static_cast<size_t>(n) + 1);
    va_list again;
    va_copy(again, args);
    int m = _vsnwprintf(buf.data(), buf.size(), fmt, again);
    va_end(again);
    va_end(args);
    return n == m ? n : -100;
}

TEST(FormatTest, MeasureThenFormatThroughVaList) {
    EXPECT_EQ(viaVaList(u"%s:%d:%S", u"file", 42, "x"), 9);
}

}  // namespace
