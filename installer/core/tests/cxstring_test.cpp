// CXString: capacity steps, copy-on-write, locking, searching, editing and resources.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CXString.h"
#include "string_resources.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

TEST(CXStringBlocks, EmptyStringsShareOneBlockAndCopyNothing) {
    CXString a;
    CXString b(WTEXT(""));
    CXString c(WTEXT("abc"));
    c.Empty();
    CXString d(a);
    for (const CXString* s : {&a, &b, &c, &d}) {
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(static_cast<const WCHAR*>(*s), static_cast<const WCHAR*>(a));
    }
}

TEST(CXStringBlocks, CapacityFollowsTheStepsThenTheLength) {
    struct Case {
        int length;
        int capacity;
    };
    const Case cases[] = {{1, 6}, {6, 6}, {7, 12}, {13, 16}, {33, 64}, {512, 512}, {513, 513}, {1000, 1000}};
    for (const Case& c : cases) {
        CXString s(WCHAR('x'), c.length);
        EXPECT_EQ(s.GetAllocLength(), c.capacity) << c.length;
        EXPECT_EQ(s.GetLength(), c.length);
    }
    CXString six(WTEXT("abcdef"));
    ASSERT_EQ(six.GetAllocLength(), 6);
    six += WCHAR('g');
    EXPECT_EQ(six.GetAllocLength(), 12);
    EXPECT_EQ(text(six), WString(WTEXT("abcdefg")));
}

TEST(CXStringBlocks, CopiesDivergeOnEveryChange) {
    struct Change {
        const char* name;
        void (*apply)(CXString&);
        const WCHAR* expected;
    };
    const Change changes[] = {
        {"SetAt", [](CXString& s) { s.SetAt(0, WCHAR('X')); }, WTEXT("Xbc")},
        {"MakeUpper", [](CXString& s) { s.MakeUpper(); }, WTEXT("ABC")},
        {"+=", [](CXString& s) { s += WTEXT("d"); }, WTEXT("abcd")},
        {"Delete", [](CXString& s) { (void)s.Delete(0, 1); }, WTEXT("bc")},
        {"Insert", [](CXString& s) { (void)s.Insert(1, WTEXT("--")); }, WTEXT("a--bc")},
        {"Replace", [](CXString& s) { (void)s.Replace(WTEXT("b"), WTEXT("BB")); }, WTEXT("aBBc")},
        {"GetBuffer", [](CXString& s) { s.GetBuffer(10)[0] = WCHAR('z'); }, WTEXT("zbc")},
    };
    for (const Change& c : changes) {
        CXString original(WTEXT("abc"));
        CXString copy(original);
        EXPECT_EQ(static_cast<const WCHAR*>(copy), static_cast<const WCHAR*>(original)) << c.name;
        c.apply(copy);
        EXPECT_EQ(text(original), WString(WTEXT("abc"))) << c.name;
        EXPECT_EQ(text(copy), WString(c.expected)) << c.name;
    }
}

TEST(CXStringBlocks, ALockedBlockIsCopiedAndSharedAgainAfterUnlock) {
    CXString s(WTEXT("locked"));
    WCHAR* buffer = s.LockBuffer();
    CXString copy(s);
    EXPECT_NE(static_cast<const WCHAR*>(copy), static_cast<const WCHAR*>(s));
    EXPECT_EQ(text(copy), WString(WTEXT("locked")));
    CXString assigned;
    assigned = s;
    EXPECT_NE(static_cast<const WCHAR*>(assigned), buffer);
    buffer[0] = WCHAR('L');  // the owner still writes its own block
    EXPECT_EQ(text(copy), WString(WTEXT("locked")));
    s.UnlockBuffer();
    CXString shared(s);
    EXPECT_EQ(static_cast<const WCHAR*>(shared), static_cast<const WCHAR*>(s));
}

TEST(CXStringBlocks, CopiesMayBeReleasedOnOtherThreads) {
    CXString s(WCHAR('q'), 100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([s] {
            for (int i = 0; i < 2000; ++i) {
                CXString copy(s);
                CXString other = copy;
                (void)other;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(s.GetLength(), 100);
}

TEST(CXStringSearch, FindAtAndPastTheEnd) {
    const CXString s(WTEXT("abcabc"));
    EXPECT_EQ(s.Find(WCHAR('c')), 2);
    EXPECT_EQ(s.Find(WCHAR('c'), 3), 5);
    EXPECT_EQ(s.Find(WCHAR('a'), 6), -1);
    EXPECT_EQ(s.Find(WTEXT("bc"), 2), 4);
    EXPECT_EQ(s.Find(WTEXT("c"), 6), -1);
    EXPECT_EQ(s.Find(WTEXT(""), 6), 6);
    EXPECT_EQ(s.Find(WTEXT("x"), 7), -1);
    EXPECT_EQ(s.ReverseFind(WCHAR('a')), 3);
    EXPECT_EQ(s.ReverseFind(WCHAR('z')), -1);
}

TEST(CXStringSearch, CompareReturnsTheCodeUnitDifference) {
    const CXString s(WTEXT("abc"));
    EXPECT_EQ(s.Compare(WTEXT("abc")), 0);
    EXPECT_EQ(s.Compare(WTEXT("abd")), 'c' - 'd');
    EXPECT_EQ(s.compare(WTEXT("ab")), 'c');
    EXPECT_EQ(s.CompareNoCase(WTEXT("ABC")), 0);
    EXPECT_NE(s.CompareNoCase(WTEXT("ABD")), 0);
}

TEST(CXStringExtract, PiecesClampTheirArguments) {
    const CXString s(WTEXT("abcdef"));
    struct Case {
        CXString got;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {s.Mid(2, 2), WTEXT("cd")},       {s.Mid(-1, 2), WTEXT("ab")},   {s.Mid(4, 10), WTEXT("ef")},
        {s.Mid(9), WTEXT("")},            {s.Mid(3), WTEXT("def")},      {s.Left(-2), WTEXT("")},
        {s.Left(3), WTEXT("abc")},        {s.Right(2), WTEXT("ef")},     {s.Right(99), WTEXT("abcdef")},
        {s.SpanIncluding(WTEXT("ba")), WTEXT("ab")},                     {s.SpanExcluding(WTEXT("dc")), WTEXT("ab")},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.got), WString(c.expected));
    EXPECT_EQ(static_cast<const WCHAR*>(s.Left(6)), static_cast<const WCHAR*>(s));
}

TEST(CXStringEdit, DeleteInsertReplaceRemove) {
    CXString s(WTEXT("abcdef"));
    EXPECT_EQ(s.Delete(-3, 2), 6);
    EXPECT_EQ(text(s), WString(WTEXT("cdef")));
    EXPECT_EQ(s.Delete(2, 99), 4);
    EXPECT_EQ(text(s), WString(WTEXT("cd")));
    EXPECT_EQ(s.Delete(5, 1), 2);
    EXPECT_EQ(s.Insert(-4, WCHAR('>')), 3);
    EXPECT_EQ(s.Insert(99, WTEXT("<<")), 5);
    EXPECT_EQ(s.Insert(1, WTEXT("")), 5);
    EXPECT_EQ(text(s), WString(WTEXT(">cd<<")));

    CXString pairs(WTEXT("abababab"));
    EXPECT_EQ(pairs.Replace(WTEXT("ab"), WTEXT("a")), 4);
    EXPECT_EQ(text(pairs), WString(WTEXT("aaaa")));
    EXPECT_EQ(pairs.Replace(WTEXT("aa"), WTEXT("a")), 2);
    EXPECT_EQ(text(pairs), WString(WTEXT("aa")));
    EXPECT_EQ(pairs.Replace(WTEXT(""), WTEXT("x")), 0);
    EXPECT_EQ(pairs.Replace(WTEXT("a"), WTEXT("")), 2);
    EXPECT_TRUE(pairs.IsEmpty());

    // Replacements never match inside inserted text.
    CXString grow(WTEXT("aXa"));
    EXPECT_EQ(grow.Replace(WTEXT("a"), WTEXT("aa")), 2);
    EXPECT_EQ(text(grow), WString(WTEXT("aaXaa")));

    // Embedded zeros are part of the stored text.
    const WCHAR withZero[] = {'a', 'b', 0, 'a', 'b'};
    CXString zeros(withZero, 5);
    EXPECT_EQ(zeros.Replace(WTEXT("ab"), WTEXT("c")), 2);
    EXPECT_EQ(zeros.GetLength(), 3);
    EXPECT_EQ(zeros.GetAt(2), WCHAR('c'));

    CXString chars(WTEXT("a-b-c"));
    EXPECT_EQ(chars.Replace(WCHAR('-'), WCHAR('-')), 0);
    EXPECT_EQ(chars.Replace(WCHAR('-'), WCHAR('+')), 2);
    EXPECT_EQ(chars.Remove(WCHAR('+')), 2);
    EXPECT_EQ(text(chars), WString(WTEXT("abc")));
}

TEST(CXStringEdit, TrimsAndCase) {
    struct Case {
        const WCHAR* input;
        void (*apply)(CXString&);
        const WCHAR* expected;
    };
    const Case cases[] = {
        {WTEXT(" \t ab c \r\n"), [](CXString& s) { s.TrimLeft(); }, WTEXT("ab c \r\n")},
        {WTEXT(" \t ab c \r\n"), [](CXString& s) { s.TrimRight(); }, WTEXT(" \t ab c")},
        {WTEXT("xxaxx"), [](CXString& s) { s.TrimLeft(WCHAR('x')); }, WTEXT("axx")},
        {WTEXT("xxaxx"), [](CXString& s) { s.TrimRight(WCHAR('x')); }, WTEXT("xxa")},
        {WTEXT("xyaxy"), [](CXString& s) { s.TrimLeft(WTEXT("yx")); }, WTEXT("axy")},
        {WTEXT("xyaxy"), [](CXString& s) { s.TrimRight(WTEXT("yx")); }, WTEXT("xya")},
        {WTEXT("xya"), [](CXString& s) { s.TrimLeft(WTEXT("")); }, WTEXT("xya")},
        {WTEXT("MiXed"), [](CXString& s) { s.MakeUpper(); }, WTEXT("MIXED")},
        {WTEXT("MiXed"), [](CXString& s) { s.MakeLower(); }, WTEXT("mixed")},
        {WTEXT("abc"), [](CXString& s) { s.MakeReverse(); }, WTEXT("cba")},
    };
    for (const Case& c : cases) {
        CXString s(c.input);
        c.apply(s);
        EXPECT_EQ(text(s), WString(c.expected)) << text(CXString(c.input)).size();
    }
}

TEST(CXStringTests, BlankAndNumeric) {
    EXPECT_TRUE(CXString().IsBlank());
    EXPECT_TRUE(CXString(WTEXT("   ")).IsBlank());
    EXPECT_FALSE(CXString(WTEXT(" \t")).IsBlank());
    EXPECT_FALSE(CXString().IsContainNumericCharsOnly());
    EXPECT_TRUE(CXString(WTEXT("0123")).IsContainNumericCharsOnly());
    EXPECT_FALSE(CXString(WTEXT("12a")).IsContainNumericCharsOnly());
}

TEST(CXStringTokens, EveryPieceIncludingEmptyOnes) {
    struct Case {
        const WCHAR* input;
        std::vector<WString> pieces;
    };
    const Case cases[] = {
        {WTEXT(""), {WTEXT("")}},
        {WTEXT("a,b"), {WTEXT("a"), WTEXT("b")}},
        {WTEXT("a,,b"), {WTEXT("a"), WTEXT(""), WTEXT("b")}},
        {WTEXT("a,"), {WTEXT("a"), WTEXT("")}},
    };
    for (const Case& c : cases) {
        const CXString s(c.input);
        const std::vector<CXString> got = s.Tokenize(WCHAR(','));
        ASSERT_EQ(got.size(), c.pieces.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(text(got[i]), c.pieces[i]);
        EXPECT_EQ(text(s), WString(c.input));
    }
}

TEST(CXStringBuffers, GetBufferReleaseBufferAndFreeExtra) {
    CXString s(WTEXT("ab"));
    WCHAR* p = s.GetBuffer(40);
    EXPECT_GE(s.GetAllocLength(), 40);
    p[2] = WCHAR('c');
    p[3] = 0;
    s.ReleaseBuffer(-1);
    EXPECT_EQ(text(s), WString(WTEXT("abc")));
    s.GetBufferSetLength(2);
    EXPECT_EQ(text(s), WString(WTEXT("ab")));
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 6);
    EXPECT_EQ(text(s), WString(WTEXT("ab")));
}

TEST(CXStringConvert, AnsiInAndOut) {
    const CXString s("plain text");
    EXPECT_EQ(text(s), WString(WTEXT("plain text")));
    EXPECT_EQ(text(CXString("abcdef", 3)), WString(WTEXT("abc")));
    char out[32];
    EXPECT_EQ(s.GetAsMultiByte(out, 0), 0u);
    EXPECT_EQ(s.GetAsMultiByte(nullptr, 0), 11u);
    EXPECT_EQ(s.GetAsMultiByte(out, sizeof out), 11u);
    EXPECT_STREQ(out, "plain text");
    EXPECT_EQ(s.GetAsMultiByte(out, 6), 6u);  // cut, terminated in the last byte
    EXPECT_STREQ(out, "plain");
    const std::vector<char> bytes = s.GetAsMultiByte();
    EXPECT_EQ(std::string(bytes.data()), "plain text");
    EXPECT_EQ(bytes.size(), 11u);
}

TEST(CXStringFormat, FormatAndFormatMessage) {
    CXString s;
    s.Format(WTEXT("%s=%d %S %c"), WTEXT("n"), 42, "narrow", WCHAR('w'));
    EXPECT_EQ(text(s), WString(WTEXT("n=42 narrow w")));
    CXString big;
    big.Format(WTEXT("[%s]"), static_cast<const WCHAR*>(CXString(WCHAR('k'), 5000)));
    EXPECT_EQ(big.GetLength(), 5002);
    EXPECT_EQ(big.GetAt(5001), WCHAR(']'));
    CXString m;
    m.FormatMessageW(WTEXT("%2 before %1!d!"), 7, WTEXT("second"));
    EXPECT_EQ(text(m), WString(WTEXT("second before 7")));
    bool threw = false;
    try {
        m.FormatMessageW(WTEXT("%100"));
    } catch (const char* what) {
        threw = true;
        EXPECT_STREQ(what, "CXString::FormatMessage(LPCTSTR...): Failed call to FormatMessage() API!\r\n");
    }
    EXPECT_TRUE(threw);
}

TEST(CXStringResources, LoadStringReadsLongTextsWhole) {
    struct Case {
        UINT id;
        int length;
    };
    const Case cases[] = {{kString300, 300}, {kString255, 255}, {kString256, 256}, {kString10, 10}};
    for (const Case& c : cases) {
        CXString s;
        EXPECT_TRUE(s.LoadStringW(GetModuleHandleW(nullptr), c.id)) << c.id;
        EXPECT_EQ(s.GetLength(), c.length) << c.id;
        EXPECT_EQ(s.GetAt(c.length - 1), WCHAR('Z')) << c.id;
    }
    CXString missing(WTEXT("old"));
    EXPECT_FALSE(missing.LoadStringW(GetModuleHandleW(nullptr), kStringMissing));
    EXPECT_TRUE(missing.IsEmpty());
    CXString formatted;
    formatted.Format(GetModuleHandleW(nullptr), kStringFormat, 5);
    EXPECT_EQ(text(formatted), WString(WTEXT("count 5")));
}

}  // namespace
