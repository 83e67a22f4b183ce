// The check of free-text fields: classes, lengths in bytes, empty and blank texts, the cut.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ps_checktext.h"
#include "ps_core.h"

namespace {

class TextCheck : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr))); }
    void TearDown() override { CoreTerminate(); }
};

std::basic_string<WCHAR> wideOf(const char* s) {
    std::basic_string<WCHAR> w;
    for (; *s; ++s) w += WCHAR(static_cast<unsigned char>(*s));
    return w;
}

TEST_F(TextCheck, WideTextsTable) {
    struct Case {
        const char* text;
        DWORD flags;
        int minimum, maximum;
        BOOL valid;
        int code;
    };
    const Case cases[] = {
        {"1234", 0x0001, 4, 12, TRUE, kTextValid},
        {"123", 0x0001, 4, 12, FALSE, kTextTooShort},
        {"12a4", 0x0001, 4, 12, FALSE, kTextBadChars},
        {"", 0x000C000F, 1, 12, FALSE, kTextEmpty},
        {"   ", 0x000C000F, 1, 12, FALSE, kTextBadChars},
        {"", 0x0001, 4, 12, TRUE, kTextValid},
        {"12.5", 0x100001, 0, 8, TRUE, kTextValid},
        {"12.5", 0x0001, 0, 8, FALSE, kTextBadChars},
        {"abcdefghijklm", 0x0003, 0, 12, FALSE, kTextTooLong},
        {"abcdefghijklm", 0x10000, 0, 12, FALSE, kTextTooLong},
        {"a\tb", 0x0003, 0, 12, FALSE, kTextBadChars},
        {"a\tb", 0x8003, 0, 12, TRUE, kTextValid},
    };
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(CheckText(wideOf(c.text).c_str(), c.flags, c.minimum, c.maximum, &code), c.valid)
            << '"' << c.text << "\" flags " << std::hex << c.flags;
        EXPECT_EQ(code, c.code) << '"' << c.text << "\" flags " << std::hex << c.flags;
    }
}

TEST_F(TextCheck, BytesDoubleByteAndCut) {
    struct Case {
        const char* bytes;
        DWORD flags;
        int maximum;
        BOOL valid;
        int code;
        const char* left;
    };
    const Case cases[] = {
        // One double-byte character counts two bytes against the maximum.
        {"ab\x82\xA0", 0x000F, 3, FALSE, kTextTooLong, "ab\x82\xA0"},
        {"ab\x82\xA0", 0x000F, 4, TRUE, kTextValid, "ab\x82\xA0"},
        {"ab\x82", 0x000F, 8, FALSE, kTextBadChars, "ab\x82"},
        {"ab\x82", 0x800F, 8, TRUE, kTextValid, "ab\x82"},
        {"\x81\x40\x81\x40", 0x4000F, 8, FALSE, kTextBadChars, "\x81\x40\x81\x40"},
        {"abcdef", 0x20000, 5, TRUE, kTextValid, "abcde"},
        {"abcd\x82\xA0", 0x2000F, 5, TRUE, kTextValid, "abcd"},
        {"abcd\x82\xA0", 0x20000, 5, TRUE, kTextValid, "abcd\x82"},
    };
    for (const Case& c : cases) {
        char buffer[32] = {};
        std::strcpy(buffer, c.bytes);
        int code = -1;
        EXPECT_EQ(CheckTextBytes(buffer, c.flags, 0, c.maximum, &code), c.valid) << c.bytes;
        EXPECT_EQ(code, c.code) << c.bytes;
        EXPECT_STREQ(buffer, c.left);
    }
    EXPECT_EQ(ClassifyText("", 0x1), 0u);
    EXPECT_EQ(ClassifyText("  ", 0x3), 0x10002u) << "blank only";
    EXPECT_EQ(ClassifyText("a\xE9", 0x80), 0x0082u) << "the upper half of the table of 0x80";
    EXPECT_EQ(ClassifyText("a\xE9", 0x40), 0x8002u) << "an ASCII-only table";
}

TEST_F(TextCheck, KatakanaNeedsTheJapaneseCodePage) {
    int code = 0;
    char out[16] = {};
    const BOOL ok = CheckText(wideOf("abc").c_str(), 0x000F, 0, 12, &code, out);
    if (IsValidCodePage(932)) {
        EXPECT_TRUE(ok);
        EXPECT_STREQ(out, "abc");
    } else {
        EXPECT_FALSE(ok) << "never accepted without code page 932";
        EXPECT_EQ(code, 0);
    }
}

}  // namespace
