// Code-page conversions: a table of byte/UTF-16 pairs (the 932 ones precomputed with python3's
// cp932 codec), invalid input, sizing calls, short buffers and argument errors.
#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "mbstring.h"

namespace {

std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

std::string hex(const std::u16string& s) {
    std::string out;
    char b[8];
    for (char16_t c : s) {
        std::snprintf(b, sizeof b, "%04x ", static_cast<unsigned>(c));
        out += b;
    }
    return out;
}

// Converts with a sizing call first and checks that the real call agrees with it.
int toWide(UINT cp, DWORD flags, const std::string& in, std::u16string& out) {
    int n = MultiByteToWideChar(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0);
    out.clear();
    if (n <= 0) return n;
    out.resize(static_cast<size_t>(n));
    int m = MultiByteToWideChar(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n);
    EXPECT_EQ(m, n) << "sizing call disagrees";
    return m;
}

int toBytes(UINT cp, DWORD flags, const std::u16string& in, std::string& out, const char* def = nullptr,
            BOOL* used = nullptr) {
    int n = WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, def, used);
    out.clear();
    if (n <= 0) return n;
    out.resize(static_cast<size_t>(n));
    int m = WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n, def, used);
    EXPECT_EQ(m, n) << "sizing call disagrees";
    return m;
}

struct RoundTrip {
    UINT cp;
    std::string bytes;
    std::u16string wide;
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << "code page " << c.cp << ", " << c.bytes.size() << " bytes"; }

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, ConvertsBothWays) {
    const auto& c = GetParam();
    if (!IsValidCodePage(c.cp) && c.cp != CP_ACP && c.cp != CP_OEMCP) GTEST_SKIP() << "no iconv page";
    std::u16string w;
    ASSERT_GT(toWide(c.cp, MB_ERR_INVALID_CHARS, c.bytes, w), 0) << GetLastError();
    EXPECT_EQ(hex(w), hex(c.wide));
    std::string b;
    BOOL used = TRUE;
    ASSERT_GT(toBytes(c.cp, 0, c.wide, b, nullptr, c.cp == CP_UTF8 ? nullptr : &used), 0) << GetLastError();
    EXPECT_EQ(hex(b), hex(c.bytes));
    if (c.cp != CP_UTF8) {
        EXPECT_FALSE(used);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RoundTripTest,
    ::testing::Values(
        RoundTrip{CP_ACP, "Hello, world", u"Hello, world"},
        RoundTrip{1252, "\x80", u"\u20ac"},
        RoundTrip{1252, "\xdc\x6e\xef\x63\xf6\x64\xe9", u"\u00dcn\u00efc\u00f6d\u00e9"},
        RoundTrip{1252, std::string("\x81\x8d\x8f\x90\x9d"), u"\u0081\u008d\u008f\u0090\u009d"},  // undefined: C1
        RoundTrip{CP_UTF8, "caf\xc3\xa9", u"caf\u00e9"},
        RoundTrip{CP_UTF8, "\xe2\x82\xac", u"\u20ac"},
        RoundTrip{CP_UTF8, "\xf0\x9f\x98\x80", u"\xd83d\xde00"},
        RoundTrip{CP_UTF8, "\xf4\x8f\xbf\xbf", u"\xdbff\xdfff"},
        RoundTrip{932, "\xb1\xb2\xb3", u"\uff71\uff72\uff73"},
        RoundTrip{932, "\x93\xfa\x96\x7b\x8c\xea", u"\u65e5\u672c\u8a9e"},
        RoundTrip{932, "\x8a\xbf\x8e\x9a\x83\x65\x83\x58\x83\x67", u"\u6f22\u5b57\u30c6\u30b9\u30c8"},
        RoundTrip{932, "\xca\xdd\xb6\xb8\x91\x53\x8a\x70", u"\uff8a\uff9d\uff76\uff78\u5168\u89d2"},
        RoundTrip{932, "\x87\x40\x87\x54\x81\x60", u"\u2460\u2160\uff5e"},
        RoundTrip{932, "\x5c\x7e", u"\\~"},
        RoundTrip{932, "\xf0\x40", u"\ue000"},  // user-defined area
        RoundTrip{932, "\x80\xa0\xfd\xfe\xff", u"\u0080\uf8f0\uf8f1\uf8f2\uf8f3"},
        RoundTrip{1251, "\xcf\xf0\xe8\xe2\xe5\xf2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        RoundTrip{1250, "\xa3\xf3\x64\x9f", u"\u0141\u00f3d\u017a"},
        RoundTrip{CP_OEMCP, "\xc4\xb3\xc5", u"\u2500\u2502\u253c"},
        RoundTrip{936, "\xd6\xd0\xce\xc4", u"\u4e2d\u6587"},
        RoundTrip{949, "\xc7\xd1\xb1\xb9", u"\ud55c\uad6d"},
        RoundTrip{950, "\xa4\xa4\xa4\xe5", u"\u4e2d\u6587"}));

struct BadInput {
    UINT cp;
    std::string bytes;
    std::u16string replaced;  // without MB_ERR_INVALID_CHARS
};
void PrintTo(const BadInput& c, std::ostream* os) { *os << "code page " << c.cp << ", " << c.bytes.size() << " bytes"; }

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, ReplacesOrFails) {
    const auto& c = GetParam();
    std::u16string w;
    ASSERT_GT(toWide(c.cp, 0, c.bytes, w), 0);
    EXPECT_EQ(hex(w), hex(c.replaced));
    SetLastError(0);
    EXPECT_EQ(toWide(c.cp, MB_ERR_INVALID_CHARS, c.bytes, w), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

// UTF-8 replacement follows Unicode's maximal-subpart rule (python3's "replace" agrees).
INSTANTIATE_TEST_SUITE_P(
    Pages, BadInputTest,
    ::testing::Values(BadInput{CP_UTF8, "a\xff" "b", u"a\ufffdb"},
                      BadInput{CP_UTF8, "\xe2\x82x", u"\ufffdx"},             // cut short
                      BadInput{CP_UTF8, "\xc0\xaf", u"\ufffd\ufffd"},         // overlong
                      BadInput{CP_UTF8, "\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},  // a surrogate
                      BadInput{CP_UTF8, "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // past U+10FFFF
                      BadInput{CP_UTF8, "\xf0\x9f\x98", u"\ufffd"},
                      BadInput{932, "\x81\x20", u"\u30fb "},  // stray lead byte keeps the space
                      BadInput{932, "\x85\x40", u"\u30fb"},   // a pair with no character
                      BadInput{932, "a\x82", u"a\u30fb"}));    // lead byte at the end

TEST(CodePageTest, UnmappableCharactersUseTheDefault) {
    std::string b;
    BOOL used = FALSE;
    ASSERT_EQ(toBytes(1252, 0, u"A\u0100B", b, nullptr, &used), 3);
    EXPECT_EQ(b, "A?B");  // no best fit to 'A'
    EXPECT_TRUE(used);
    ASSERT_EQ(toBytes(1252, WC_NO_BEST_FIT_CHARS, u"\u0100", b, "*", &used), 1);
    EXPECT_EQ(b, "*");
    ASSERT_EQ(toBytes(932, 0, u"\u00a5\u2014", b, nullptr, &used), 2);
    EXPECT_EQ(b, "??");
    ASSERT_EQ(toBytes(932, 0, u"\u2252\uffe2", b), 4);  // duplicates take the JIS X 0208 form
    EXPECT_EQ(hex(b), "81e081ca");
    ASSERT_EQ(toBytes(932, 0, u"x", b, "\x81\x45", &used), 1);  // a double-byte default is allowed
    ASSERT_EQ(toBytes(932, 0, u"\u00a5", b, "\x81\x45", &used), 2);
    EXPECT_EQ(hex(b), "8145");
    ASSERT_EQ(toBytes(932, 0, u"\u00a5", b, "\x81", &used), 1);  // never a lead byte alone
    EXPECT_EQ(b, "?");

    // UTF-8 has a form for everything but lone surrogates.
    ASSERT_EQ(toBytes(CP_UTF8, 0, u"\xd800x", b), 4);
    EXPECT_EQ(hex(b), "efbfbd78");
    SetLastError(0);
    EXPECT_EQ(toBytes(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xdc00", b), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageTest, TerminatorCountsWithMinusOneAndShortBuffersFail) {
    WCHAR w[8];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, w, 4), 4);
    EXPECT_EQ(w[3], 0);
    w[3] = u'#';
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, w, 8), 3);
    EXPECT_EQ(w[3], u'#');  // no terminator without -1
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, w, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xf0\x9f\x98\x80", 4, w, 1), 0);  // a pair needs two
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    char b[8];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, b, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(b, "\xe2\x82\xac");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", 1, b, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"a\u65e5", 2, b, 2, nullptr, nullptr), 0);  // never half a pair
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"a\u65e5", -1, b, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(b, "a\x93\xfa");
}

TEST(CodePageTest, ArgumentErrors) {
    static WCHAR w[4];
    static char b[4];
    static BOOL used;
    struct {
        int (*call)();
        DWORD error;
    } cases[] = {
        {[] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, w, 4); }, ERROR_INVALID_PARAMETER},
        {[] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, w, 4); }, ERROR_INVALID_PARAMETER},
        {[] { return MultiByteToWideChar(CP_UTF8, 0, "a", -2, w, 4); }, ERROR_INVALID_PARAMETER},
        {[] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {[] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, w, -1); }, ERROR_INVALID_PARAMETER},
        {[] { return MultiByteToWideChar(12345, 0, "a", 1, w, 4); }, ERROR_INVALID_PARAMETER},
        {[] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 4); }, ERROR_INVALID_FLAGS},
        {[] { return MultiByteToWideChar(1252, 0x100, "a", 1, w, 4); }, ERROR_INVALID_FLAGS},
        {[] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, "?", nullptr); }, ERROR_INVALID_PARAMETER},
        {[] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, nullptr, &used); }, ERROR_INVALID_PARAMETER},
        {[] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, b, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {[] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, b, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {[] { return WideCharToMultiByte(1252, 0, nullptr, 1, b, 4, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
        {[] { return WideCharToMultiByte(1252, 0, u"a", 0, b, 4, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
        {[] { return WideCharToMultiByte(1252, 0, u"a", 1, nullptr, 4, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        SetLastError(0);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // WC_COMPOSITECHECK and WC_NO_BEST_FIT_CHARS are accepted for table pages.
    EXPECT_EQ(WideCharToMultiByte(1252, WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS, u"a", 1, b, 4, nullptr, nullptr), 1);
}

TEST(CodePageTest, PagesAndLeadBytes) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    for (UINT cp : {437u, 1252u, 932u, 65001u}) EXPECT_TRUE(IsValidCodePage(cp)) << cp;
    for (UINT cp : {0u, 1u, 3u, 12345u, 65000u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
    for (int b = 0; b < 256; ++b) {
        bool lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        EXPECT_EQ(IsDBCSLeadByteEx(932, static_cast<BYTE>(b)) != FALSE, lead) << b;
        EXPECT_FALSE(IsDBCSLeadByteEx(1252, static_cast<BYTE>(b)));
    }
    EXPECT_FALSE(IsDBCSLeadByte(0x82));  // the ANSI page is 1252 here
}

// A host whose ANSI page is Japanese: CP_ACP, the DBCS steps and lstrcmpA follow it.
TEST(CodePageTest, AnsiPageFromTheHost) {
    setenv("M714E_ACP", "932", 1);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    std::u16string w;
    ASSERT_EQ(toWide(CP_ACP, 0, "\x93\xfa", w), 1);
    EXPECT_EQ(w, u"\u65e5");

    const char* s = "a\x82\xa0\x5c" "b";  // a, あ, backslash, b: 0x5C after a lead byte is a trail
    const char* p = CharNextA(s);
    EXPECT_EQ(p, s + 1);
    p = CharNextA(p);
    EXPECT_EQ(p, s + 3);
    EXPECT_EQ(CharPrevA(s, s + 3), s + 1);
    EXPECT_EQ(CharPrevA(s, s + 1), s);
    EXPECT_EQ(CharPrevA(s, s), s);
    const char* lone = "\x82";  // a lead byte before the terminator stands alone
    EXPECT_EQ(CharNextA(lone), lone + 1);

    setenv("M714E_ACP", "4242", 1);  // a page we lack falls back to 1252
    EXPECT_EQ(GetACP(), 1252u);
    unsetenv("M714E_ACP");
}

// Every double-byte 932 sequence against python3's cp932 codec.
TEST(CodePageTest, AllOf932MatchesPython) {
    FILE* py = popen(
        "/usr/bin/python3 -c \"\n"
        "for l in list(range(0x81,0xa0))+list(range(0xe0,0xfd)):\n"
        "  for t in range(0x40,0xfd):\n"
        "    try: u=bytes([l,t]).decode('cp932')\n"
        "    except UnicodeDecodeError: u=''\n"
        "    print(l*256+t, ord(u) if len(u)==1 else -1)\n\"",
        "r");
    if (!py) GTEST_SKIP() << "python3 not available";
    int pair, expect, rows = 0, mismatches = 0;
    while (std::fscanf(py, "%d %d", &pair, &expect) == 2) {
        ++rows;
        char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xff)};
        WCHAR w[2] = {};
        int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, 2, w, 2);
        int got = n == 1 ? w[0] : -1;
        if (got != expect && ++mismatches <= 10) ADD_FAILURE() << std::hex << pair << ": " << got << " vs " << expect;
    }
    if (pclose(py) != 0 || rows == 0) GTEST_SKIP() << "python3 did not run";
    EXPECT_EQ(mismatches, 0);
}

TEST(CodePageTest, FirstUseFromManyThreadsBuildsOneTable) {
    const std::string input = "\x93\xfa\x96\x7b\xb1";
    std::vector<std::u16string> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r, &input] {
            for (int i = 0; i < 50; ++i) toWide(932, 0, input, r);
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, u"\u65e5\u672c\uff71");
}

}  // namespace

// The run time's multi-byte comparison ignoring case, in the ANSI page: Latin letters of 1252
// with their lower case, a lead byte and its trail byte as one character in 932 (whose trail may
// be a backslash or a letter's code), full-width letters folded, and the order of the codes.
TEST(CodePageTest, MultiByteCompareIgnoresCaseInTheAnsiPage) {
    const auto cmp = [](const char* a, const char* b) {
        return _mbsicmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b));
    };
    const struct {
        const char* page;
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1252", "contactbookutil_COR", "CONTACTBOOKUTIL_cor", 0},
        {"1252", "\xc4pfel", "\xe4PFEL", 0},    // Ä and ä
        {"1252", "abc", "abd", -1},
        {"1252", "abc", "ab", 1},
        {"1252", "", "", 0},
        {"1252", "_", "a", -1},                // compared lower-cased: '_' (0x5F) before 'a'
        {"932", "\x82\x60", "\x82\x81", 0},    // full-width A and a
        {"932", "\x83\x5c", "\x83\x7c", -1},   // a trail byte 0x5C is no backslash and no letter
        {"932", "\x82\x41x", "\x82\x61X", -1},  // trail bytes 'A' and 'a' are not folded: other codes
        {"932", "A\x82", "a\x82", 0},          // a lead byte at the end stands alone
    };
    for (const auto& c : cases) {
        setenv("M714E_ACP", c.page, 1);
        const int r = cmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.page << ": " << c.a << " / " << c.b;
    }
    unsetenv("M714E_ACP");
    errno = 0;
    EXPECT_EQ(_mbsicmp(nullptr, reinterpret_cast<const unsigned char*>("a")), 0x7fffffff);
    EXPECT_EQ(errno, EINVAL);
}
