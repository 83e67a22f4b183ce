// Text between UTF-16 and the ANSI code page, strict and with replacement, and bounded
// appending and extraction.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ui_text.h"

namespace {

std::string takeAnsi(char* text) {
    std::string s = text ? std::string(text) : std::string("<null>");
    if (text) GlobalFree(text);
    return s;
}

TEST(UiText, StrictConversionRefusesWhatTheCodePageLacks) {
    // U+0100 has a best-fit form in code page 1252, U+4E00 none: neither is exact.
    for (const char16_t* text : {u"a\u0100b", u"a\u4e00b"}) {
        char* ansi = reinterpret_cast<char*>(1);
        int length = -1;
        EXPECT_EQ(Str_ToAnsiStrict(text, &ansi, &length), 0);
        EXPECT_EQ(ansi, nullptr) << "no buffer";
        EXPECT_EQ(length, -1);
        ASSERT_EQ(Str_ToAnsi(text, &ansi, &length), 1);
        EXPECT_EQ(length, 3);
        const std::string replaced = takeAnsi(ansi);
        EXPECT_EQ(replaced[0], 'a');
        EXPECT_NE(replaced[1], 0);
        EXPECT_EQ(replaced[2], 'b');
    }
    char* ansi = nullptr;
    int length = 0;
    ASSERT_EQ(Str_ToAnsiStrict(u"caf\u00e9 \u20ac", &ansi, &length), 1);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(takeAnsi(ansi), "caf\xe9 \x80");
}

TEST(UiText, ConversionsFollowTheAnsiCodePage) {
    setenv("M714E_ACP", "932", 1);
    char* ansi = nullptr;
    int length = 0;
    ASSERT_EQ(Str_ToAnsiStrict(u"A\u65e5\u672c", &ansi, &length), 1);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(takeAnsi(ansi), "A\x93\xfa\x96\x7b");
    EXPECT_EQ(Str_ToAnsiStrict(u"\u00e9", &ansi, &length), 0) << "no e-acute in code page 932";

    WCHAR* wide = nullptr;
    ASSERT_EQ(Str_ToWide("A\x93\xfa\x96\x7b", &wide, &length), 1);
    EXPECT_EQ(length, 4) << "three characters and the terminator";
    EXPECT_TRUE(std::u16string(wide) == u"A\u65e5\u672c");
    GlobalFree(wide);
    unsetenv("M714E_ACP");
}

TEST(UiText, NullArgumentsGiveNoBuffer) {
    char* ansi = reinterpret_cast<char*>(1);
    int length = 0;
    EXPECT_EQ(Str_ToAnsi(u"a", &ansi, nullptr), 0);
    EXPECT_EQ(ansi, nullptr) << "the pointer is cleared first";
    EXPECT_EQ(Str_ToAnsi(nullptr, &ansi, &length), 0);
    EXPECT_EQ(Str_ToAnsiStrict(u"a", nullptr, &length), 0);
    WCHAR* wide = reinterpret_cast<WCHAR*>(2);
    EXPECT_EQ(Str_ToWide(nullptr, &wide, &length), 0);
    EXPECT_EQ(wide, nullptr);
    EXPECT_EQ(Str_ToWide("a", &wide, nullptr), 0);
    EXPECT_EQ(wide, nullptr);
}

TEST(UiText, AppendStaysWithinTheTotal) {
    const struct {
        const char16_t* text;
        const char16_t* addition;
        WORD total;
        const char16_t* expected;
    } cases[] = {
        {u"abc", u"defgh", 6, u"abcde"},  // the part that fits
        {u"abc", u"de", 6, u"abcde"},     // the whole addition
        {u"abc", u"def", 6, u"abcde"},
        {u"abcde", u"x", 6, u"abcde"},  // full: nothing
        {u"abc", u"x", 0, u"abc"},
        {u"", u"xyz", 3, u"xy"},
    };
    for (const auto& c : cases) {
        WCHAR buffer[16] = {};
        std::memcpy(buffer, c.text, (std::char_traits<char16_t>::length(c.text) + 1) * sizeof(WCHAR));
        for (size_t i = std::char_traits<char16_t>::length(c.text) + 1; i < 16; ++i) buffer[i] = u'#';
        EXPECT_EQ(Str_AppendBounded(buffer, c.addition, c.total), 1);
        EXPECT_TRUE(std::u16string(buffer) == c.expected) << int(c.total);
        EXPECT_EQ(buffer[std::char_traits<char16_t>::length(c.expected) + 1], u'#') << "nothing past the end";
    }
    WCHAR buffer[4] = u"a";
    EXPECT_EQ(Str_AppendBounded(nullptr, u"x", 4), 0);
    EXPECT_EQ(Str_AppendBounded(buffer, nullptr, 4), 0);
}

TEST(UiText, ExtractBetweenTakesTheFirstStartAndTheLastEnd) {
    const struct {
        const char16_t* text;
        WCHAR start, end;
        int ok;
        const char16_t* piece;
    } cases[] = {
        {u"x[ab]c]", u'[', u']', 1, u"ab]c"},
        {u"[]", u'[', u']', 1, u""},
        {u"[][x]", u'[', u']', 1, u"][x"},
        {u"A4 (210 x 297)", u'(', u')', 1, u"210 x 297"},
        {u"[abc", u'[', u']', 0, nullptr},
        {u"abc]", u'[', u']', 0, nullptr},  // no start
        {u"a[", u'[', u']', 0, nullptr},
        {u"[", u'[', u']', 0, nullptr},     // one character
        {u"", u'[', u']', 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        WCHAR result[32] = u"untouched";
        int length = -1;
        EXPECT_EQ(Str_ExtractBetween(result, &length, c.text, c.start, c.end), c.ok);
        if (c.ok) {
            EXPECT_TRUE(std::u16string(result) == c.piece);
            EXPECT_EQ(length, int(std::char_traits<char16_t>::length(c.piece)));
        }
    }
    int length = 0;
    EXPECT_EQ(Str_ExtractBetween(nullptr, &length, u"[a]", u'[', u']'), 0);
}

}  // namespace
