// UTF-16 string helpers, case mapping and comparison, bounded copies, number conversions,
// MulDiv and the runtime's rand sequence.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <windows.h>

namespace {

std::u16string u16(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(LstrTest, LengthCopyAndConcatenate) {
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"h\u00e9llo"), 5);

    WCHAR w[8];
    std::fill(std::begin(w), std::end(w), u'#');
    EXPECT_EQ(lstrcpynW(w, u"abcdef", 4), w);
    EXPECT_EQ(u16(w), u"abc");
    EXPECT_EQ(w[4], u'#');
    lstrcpynW(w, u"abcdef", 1);
    EXPECT_EQ(w[0], 0);
    w[0] = u'x';
    lstrcpynW(w, u"abcdef", 0);  // no room even for the terminator: nothing written
    EXPECT_EQ(w[0], u'x');
    lstrcpynW(w, u"ab", 8);
    EXPECT_EQ(u16(w), u"ab");

    char a[4];
    EXPECT_EQ(lstrcpynA(a, "abcdef", sizeof a), a);
    EXPECT_STREQ(a, "abc");

    WCHAR cat[16];
    EXPECT_EQ(lstrcpyW(cat, u"foo"), cat);
    EXPECT_EQ(lstrcatW(cat, u"bar"), cat);
    EXPECT_EQ(u16(cat), u"foobar");
    EXPECT_EQ(lstrcpyW(cat, nullptr), nullptr);
}

struct OrderCase {
    const char16_t* a;
    const char16_t* b;
    int cmp;   // lstrcmpW
    int cmpi;  // lstrcmpiW
};

TEST(LstrTest, CompareInWordSortOrder) {
    const OrderCase cases[] = {
        {u"apple", u"Banana", -1, -1},  // letters before case: not code-unit order
        {u"a", u"A", -1, 0},            // lower case first when only case differs
        {u"A", u"b", -1, -1},
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abcd", -1, -1},
        {u"e", u"\u00e9", -1, -1},  // the accent weighs after the letter...
        {u"\u00e9", u"f", -1, -1},  // ...so é sorts between e and f
        {u"\u00c9cole", u"ecole", 1, 1},
        {u"_x", u"ax", -1, -1},  // symbols, then digits, then letters
        {u"9", u"a", -1, -1},
        {u"10", u"9", -1, -1},
        {u"coop", u"co-op", 1, 1},  // the hyphen only breaks the tie
        {u"\u0391\u03b2", u"\u03b1\u0392", 1, 0},
        {nullptr, u"", -1, -1},
        {nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp);
        EXPECT_EQ(lstrcmpW(c.b, c.a), -c.cmp);
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmpi);
    }
    // Narrow strings are read in the ANSI code page (1252 here).
    EXPECT_EQ(lstrcmpA("\xe9t\xe9", "f"), -1);
    EXPECT_EQ(lstrcmpiA("\xc9T\xc9", "\xe9t\xe9"), 0);
    EXPECT_EQ(lstrcmpA("B", "a"), 1);
}

// Checks the simple case mapping against python3's over the ranges the mapping covers.
TEST(CaseTest, MatchesPythonOverCoveredRanges) {
    FILE* py = popen(
        "/usr/bin/python3 -c \"\n"
        "r=list(range(0,0x180))+list(range(0x386,0x3cf))+list(range(0x400,0x530))+list(range(0xff00,0xff60))\n"
        "for c in r:\n"
        "  u=chr(c).upper(); l=chr(c).lower()\n"
        "  print(c, ord(u) if len(u)==1 else -1, ord(l) if len(l)==1 else -1)\n\"",
        "r");
    if (!py) GTEST_SKIP() << "python3 not available";
    int c, up, low, rows = 0;
    while (std::fscanf(py, "%d %d %d", &c, &up, &low) == 3) {
        ++rows;
        SCOPED_TRACE(c);
        if (up >= 0) {
            EXPECT_EQ(static_cast<int>(towupper(static_cast<char16_t>(c))), up);
        }
        if (low >= 0) {
            EXPECT_EQ(static_cast<int>(towlower(static_cast<char16_t>(c))), low);
        }
    }
    if (pclose(py) != 0 || rows == 0) GTEST_SKIP() << "python3 did not run";
}

TEST(CaseTest, InPlaceAndSingleCharacterForms) {
    WCHAR s[] = u"\u00e4bc \u0444\u044b\u0432 \u03c3\u03c2 \u00ff";
    EXPECT_EQ(_wcsupr(s), s);
    EXPECT_EQ(u16(s), u"\u00c4BC \u0424\u042b\u0412 \u03a3\u03a3 \u0178");
    EXPECT_EQ(CharLowerW(s), s);
    EXPECT_EQ(u16(s), u"\u00e4bc \u0444\u044b\u0432 \u03c3\u03c3 \u00ff");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t{u'\u00e9'}))), 0xC9u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t{u'Q'}))), uintptr_t{'q'});
}

TEST(CaseTest, CaseInsensitiveCompares) {
    struct {
        const char16_t* a;
        const char16_t* b;
        int expect;
    } cases[] = {
        {u"\u00c4\u00d6\u00dc", u"\u00e4\u00f6\u00fc", 0},
        {u"\u03a3\u0391\u03a3", u"\u03c3\u03b1\u03c2", 0},  // final sigma folds with sigma
        {u"\u041f\u0420\u0418\u0412\u0415\u0422", u"\u043f\u0440\u0438\u0432\u0435\u0442", 0},
        {u"\u0141\u00f3d\u017a", u"\u0142\u00d3D\u0179", 0},
        {u"\uff21", u"\uff41", 0},
        {u"a", u"b", -1},
        {u"_", u"a", -1},  // folded to lower case, as the runtime does
        {u"abc", u"ab", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u16(c.a).size());
        EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.expect);
        EXPECT_EQ(sign(_wcsicmp(c.b, c.a)), -c.expect);
    }
    EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCY", 3), 0);
    EXPECT_NE(_wcsnicmp(u"abcX", u"ABCY", 4), 0);
    EXPECT_EQ(_stricmp("HeLLo", "hello"), 0);
    EXPECT_NE(_stricmp("\xc4", "\xe4"), 0);  // narrow: ASCII only, as in the "C" locale
    EXPECT_LT(_stricmp("_", "a"), 0);
    EXPECT_EQ(_strnicmp("abcX", "ABCY", 3), 0);
}

TEST(WideCrtTest, CopySearchAndCompare) {
    WCHAR buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    wcsncpy(buf, u"ab", 4);  // pads with zeros
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(buf[4], u'#');
    wcsncpy(buf, u"abcdef", 3);  // no terminator when the source is longer
    EXPECT_EQ(buf[3], 0);  // left over from the padding above
    EXPECT_EQ(buf[2], u'c');
    wcscpy(buf, u"ab");
    wcsncat(buf, u"cdef", 2);
    EXPECT_EQ(u16(buf), u"abcd");
    EXPECT_EQ(wcslen(buf), 4u);
    EXPECT_EQ(wcsnlen(buf, 2), 2u);

    const char16_t* s = u"a/b/c";
    EXPECT_EQ(wcschr(s, u'/'), s + 1);
    EXPECT_EQ(wcsrchr(s, u'/'), s + 3);
    EXPECT_EQ(wcschr(s, 0), s + 5);
    EXPECT_EQ(wcschr(s, u'x'), nullptr);
    EXPECT_EQ(wcsstr(s, u"b/c"), s + 2);
    EXPECT_EQ(wcsstr(s, u""), s);
    EXPECT_EQ(wcsstr(s, u"c/"), nullptr);
    EXPECT_EQ(wcspbrk(s, u"cb"), s + 2);
    WCHAR m[] = u"xyz";
    char16_t* found = wcschr(m, u'y');  // the non-const overload keeps the pointer writable
    *found = u'Y';
    EXPECT_EQ(u16(m), u"xYz");

    EXPECT_LT(wcscmp(u"a", u"\xffff"), 0);  // code units compare unsigned
    EXPECT_EQ(wcscmp(u"abc", u"abc"), 0);
    EXPECT_GT(wcsncmp(u"abd", u"abc", 3), 0);
    EXPECT_EQ(wcsncmp(u"abd", u"abc", 2), 0);
}

TEST(WideCrtTest, CharNextKeepsPairsAndMarksTogether) {
    const WCHAR* s = u"e\u0301\U0001F600x";
    const WCHAR* p = CharNextW(s);
    EXPECT_EQ(p, s + 2);
    p = CharNextW(p);
    EXPECT_EQ(p, s + 4);
    p = CharNextW(p);
    EXPECT_EQ(p, s + 5);
    EXPECT_EQ(CharNextW(p), p);
}

struct ParseCase {
    const char16_t* text;
    int base;
    LONG value;
    ptrdiff_t endOffset;
    bool range;
};

TEST(NumberTest, WcstolClampsTo32Bits) {
    const ParseCase cases[] = {
        {u" \t-123abc", 10, -123, 6, false},
        {u"+42", 10, 42, 3, false},
        {u"0x1F", 0, 31, 4, false},
        {u"0x1f", 16, 31, 4, false},
        {u"017", 0, 15, 3, false},
        {u"zz", 36, 1295, 2, false},
        {u"0x", 16, 0, 1, false},  // the 0 is a number; the x is not a prefix without digits
        {u"abc", 10, 0, 0, false},
        {u"-", 10, 0, 0, false},
        {u"2147483647", 10, INT32_MAX, 10, false},
        {u"2147483648", 10, INT32_MAX, 10, true},
        {u"-2147483648", 10, INT32_MIN, 11, false},
        {u"-2147483649", 10, INT32_MIN, 11, true},
        {u"99999999999999999999999", 10, INT32_MAX, 23, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        errno = 0;
        char16_t* end = nullptr;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
        EXPECT_EQ(end - c.text, c.endOffset);
        EXPECT_EQ(errno == ERANGE, c.range);
    }
    errno = 0;
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 0xFFFFFFFFu);  // negated as unsigned
    EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(_wtoi(u"  42xyz"), 42);
    EXPECT_EQ(_wtol(u"-7"), -7);
    EXPECT_EQ(_wtoi(nullptr), 0);
}

TEST(NumberTest, IntegerToText) {
    WCHAR w[72];
    char a[72];
    struct {
        std::u16string got;
        const char16_t* expect;
    } wide[] = {
        {_itow(-255, w, 10), u"-255"},
        {_itow(-1, w, 16), u"ffffffff"},  // no sign outside radix 10
        {_itow(255, w, 2), u"11111111"},
        {_itow(0, w, 10), u"0"},
        {_ltow(INT32_MIN, w, 10), u"-2147483648"},
        {_ultow(0xFFFFFFFFu, w, 10), u"4294967295"},
        {_ultow(35, w, 36), u"z"},
        {_i64tow(INT64_MIN, w, 10), u"-9223372036854775808"},
        {_i64tow(-1, w, 16), u"ffffffffffffffff"},
    };
    for (const auto& c : wide) EXPECT_EQ(c.got, c.expect);
    EXPECT_STREQ(_itoa(-42, a, 10), "-42");
    EXPECT_STREQ(_itoa(-42, a, 8), "37777777726");
    EXPECT_STREQ(_ltoa(123456, a, 16), "1e240");
    EXPECT_STREQ(_itoa(5, a, 1), "");
}

TEST(BoundedCopyTest, WideCopiesEmptyTheDestinationOnFailure) {
    WCHAR d[4];
    EXPECT_EQ(wcscpy_s(d, u"abc"), 0);  // exactly fills, terminator included
    EXPECT_EQ(u16(d), u"abc");
    EXPECT_EQ(wcscpy_s(d, u"abcd"), ERANGE);
    EXPECT_EQ(d[0], 0);
    wcscpy_s(d, u"x");
    EXPECT_EQ(wcscpy_s(d, 4, nullptr), EINVAL);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(wcscpy_s(nullptr, 4, u"x"), EINVAL);
    EXPECT_EQ(wcscpy_s(d, 0, u"x"), EINVAL);

    EXPECT_EQ(wcsncpy_s(d, u"abcdef", 2), 0);
    EXPECT_EQ(u16(d), u"ab");
    EXPECT_EQ(wcsncpy_s(d, u"abcdef", 4), ERANGE);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(wcsncpy_s(d, u"abcdef", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(u16(d), u"abc");
    EXPECT_EQ(wcsncpy_s(d, u"ab", _TRUNCATE), 0);
    EXPECT_EQ(u16(d), u"ab");

    EXPECT_EQ(wcscat_s(d, u"c"), 0);
    EXPECT_EQ(u16(d), u"abc");
    EXPECT_EQ(wcscat_s(d, u"d"), ERANGE);
    EXPECT_EQ(d[0], 0);
    WCHAR full[3] = {u'x', u'y', u'z'};  // no terminator within the size
    EXPECT_EQ(wcscat_s(full, u""), EINVAL);
    EXPECT_EQ(full[0], 0);
}

TEST(BoundedCopyTest, NarrowCopies) {
    char d[4];
    EXPECT_EQ(strcpy_s(d, "abc"), 0);
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(strcpy_s(d, sizeof d, "abcd"), ERANGE);
    EXPECT_STREQ(d, "");
    EXPECT_EQ(strncpy_s(d, "abcdef", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(strncpy_s(d, "abcdef", 1), 0);
    EXPECT_STREQ(d, "a");
    EXPECT_EQ(strcat_s(d, "bc"), 0);
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(strcat_s(d, "d"), ERANGE);
    EXPECT_STREQ(d, "");
}

TEST(RandTest, PlainRandFollowsTheWindowsSequence) {
    static_assert(RAND_MAX == 0x7fff);
    EXPECT_EQ(rand(), 41);  // seed 1 without any srand
    srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(rand(), e);
    srand(12345);
    for (int i = 0; i < 1000; ++i) {
        int v = std::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RAND_MAX);
    }
}

// The header binds rand to plat_base's own name, whatever the executable links.
TEST(RandTest, HeaderBindsToThePlatformName) {
    EXPECT_EQ(reinterpret_cast<void*>(&rand), dlsym(RTLD_DEFAULT, "m714e_rand"));
    EXPECT_EQ(reinterpret_cast<void*>(&std::srand), dlsym(RTLD_DEFAULT, "m714e_srand"));
}

TEST(RandTest, EachThreadStartsFromSeedOne) {
    srand(99);
    rand();
    int first = 0;
    std::thread t([&] { first = rand(); });
    t.join();
    EXPECT_EQ(first, 41);
}

}  // namespace

TEST(KernelArithmetic, MulDivRoundsAndRefuses) {
    const struct {
        int number, numerator, denominator, result;
    } cases[] = {
        {10, 96, 96, 10},   {10, 144, 96, 15},  {5, 1, 2, 3},     {-5, 1, 2, -3},  {5, -1, 2, -3},
        {-5, -1, -2, -3},   {7, 3, 0, -1},      {INT32_MAX, 2, 1, -1},             {INT32_MIN, 1, 1, INT32_MIN},
        {INT32_MIN, -1, 1, -1}, {0x40000000, 4, 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}
