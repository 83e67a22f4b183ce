// Typed texts against the resource module's character classes under code page 932 and 1252,
// and texts measured, cut and cleaned in ANSI bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "module_paths.h"
#include "ui_input.h"
#include "ui_units.h"

namespace {

// The resource module's classes (pelmorir_ui.rc).
const UINT kDigits[] = {9219, 0};
const UINT kNameCharacters[] = {9219, 9220, 9221, 0};  // digits, letters, space - . _
const UINT kKanjiAndKana[] = {9222, 0};
const UINT kNotInFileNames[] = {9223, 0};
const UINT kForbiddenPairs[] = {9224, 0};
const UINT kPrintable[] = {9226, 0};
const UINT kSymbolsAndKana[] = {9232, 0};
const UINT kNoDoubleBytes[] = {9233, 0};

std::u16string from932(std::initializer_list<int> bytes) {
    std::string ansi;
    for (int b : bytes) ansi += char(b);
    WCHAR wide[8] = {};
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, ansi.data(), int(ansi.size()), wide, 8);
    EXPECT_GT(n, 0) << "a character of code page 932";
    return std::u16string(wide, size_t(n > 0 ? n : 0));
}

// The driver's resource module in a language, with its ANSI code page.
class Input : public ::testing::Test {
protected:
    void use(LANGID language, const char* codePage) {
        setenv("M714E_ACP", codePage, 1);
        SetThreadUILanguage(language);
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override {
        Module_ReleaseAll();
        SetThreadUILanguage(0);
        unsetenv("M714E_ACP");
    }
    static int check(const std::u16string& text, const UINT* singles, const UINT* doubles, DWORD flags = 0,
                     const UINT* forbidden = nullptr, const UINT* forbiddenPairs = nullptr, int decimals = 0) {
        return Str_ValidateInput(text.c_str(), singles, doubles, forbidden, forbiddenPairs, flags, decimals);
    }
};

class Japanese : public Input {
protected:
    void SetUp() override { use(0x0411, "932"); }
};

class English : public Input {
protected:
    void SetUp() override { use(0x0409, "1252"); }
};

TEST_F(Japanese, BlankTextsAreRefusedWithTheFlag) {
    const std::u16string ideographicSpace = u"\u3000";
    EXPECT_EQ(check(ideographicSpace, kPrintable, kKanjiAndKana, kInputNoBlank), 0) << "one double-byte space";
    EXPECT_NE(check(ideographicSpace, kPrintable, kKanjiAndKana), 0);
    EXPECT_EQ(check(u"   ", kPrintable, kKanjiAndKana, kInputNoBlank), 0);
    EXPECT_EQ(check(u" \u3000 ", kPrintable, kKanjiAndKana, kInputNoBlank), 0);
    EXPECT_NE(check(u" a\u3000", kPrintable, kKanjiAndKana, kInputNoBlank), 0);
}

TEST_F(Japanese, DoubleByteRangeEndsAreAccepted) {
    BYTE* table = Res_LoadByteList(kKanjiAndKana);
    ASSERT_NE(table, nullptr);
    int groups = 0;
    for (const BYTE* g = table; g[0]; g += 4, ++groups) {
        for (const BYTE* end : {g, g + 2}) {
            const std::u16string c = from932({end[0], end[1]});
            EXPECT_NE(check(c, nullptr, kKanjiAndKana), 0) << std::hex << int(end[0]) << int(end[1]);
        }
    }
    GlobalFree(table);
    EXPECT_EQ(groups, 3);
    // Kanji lie outside the symbols and kana; full-width letters inside.
    EXPECT_EQ(check(u"\u4e9c", nullptr, kSymbolsAndKana), 0);
    EXPECT_NE(check(u"\uff21\u30f6", nullptr, kSymbolsAndKana), 0);
}

TEST_F(Japanese, AnEmptyDoubleByteTableRefusesEveryDoubleByteCharacter) {
    for (const char16_t* text : {u"\u65e5", u"\u3000", u"\uff21", u"ab\u30a2"}) {
        EXPECT_EQ(check(text, nullptr, kNoDoubleBytes), 0);
        EXPECT_NE(check(text, nullptr, nullptr), 0) << "without the table every character passes";
    }
    EXPECT_NE(check(u"abc \uff71", nullptr, kNoDoubleBytes), 0) << "half-width katakana is one byte";
}

TEST_F(Japanese, ForbiddenCharacters) {
    const std::u16string backslash = from932({0x81, 0x5f}), kanji = u"\u65e5";
    EXPECT_EQ(check(backslash, nullptr, kKanjiAndKana, 0, nullptr, kForbiddenPairs), 0);
    EXPECT_NE(check(kanji + backslash, nullptr, kKanjiAndKana), 0) << "without the forbidden pairs";
    EXPECT_NE(check(kanji, nullptr, kKanjiAndKana, 0, nullptr, kForbiddenPairs), 0);
    // A trail byte equal to a forbidden single byte is part of its character: 0x95 0x5C.
    EXPECT_NE(check(u"\u8868", kPrintable, kKanjiAndKana, 0, kNotInFileNames), 0);
    EXPECT_EQ(check(u"a\\b", kPrintable, kKanjiAndKana, 0, kNotInFileNames), 0);
    EXPECT_EQ(check(u"caf\u00e9", nullptr, nullptr), 0) << "no exact ANSI form";
}

TEST_F(Japanese, CutsNeverSplitACharacter) {
    const struct {
        int limit;
        const char16_t* expected;
    } cases[] = {{3, u"a\u65e5"}, {2, u"a"}, {4, u"a\u65e5"}, {5, u"a\u65e5\u672c"}, {9, u"a\u65e5\u672c"}, {0, u""}};
    for (const auto& c : cases) {
        WCHAR text[] = u"a\u65e5\u672c";
        EXPECT_EQ(Str_TruncateAnsi(c.limit, text), 1);
        EXPECT_TRUE(std::u16string(text) == c.expected) << c.limit;
    }
    EXPECT_EQ(Str_TruncateAnsi(3, nullptr), 0);
    EXPECT_EQ(Str_AnsiLength(u"a\u65e5\u672c"), 5);
    EXPECT_EQ(Str_AnsiLength(u"\uff71"), 1);
    EXPECT_EQ(Str_AnsiLength(u"caf\u00e9"), 0) << "no exact ANSI form";
    EXPECT_EQ(Str_AnsiLength(nullptr), 0);
}

TEST_F(Japanese, RemovedCharactersLeaveDoubleByteTrailsAlone) {
    // 0x95 0x5C and 0x83 0x5C end in the byte of a backslash.
    WCHAR text[] = u"\u8868\\x/\u30bd:y";
    EXPECT_EQ(Str_RemoveChars(text, u"\\/:\u8868"), 1);
    EXPECT_TRUE(std::u16string(text) == u"\u8868x\u30bdy");
    WCHAR same[] = u"abc";
    EXPECT_EQ(Str_RemoveChars(same, u""), 1);
    EXPECT_TRUE(std::u16string(same) == u"abc");
    EXPECT_EQ(Str_RemoveChars(nullptr, u"a"), 0);
    EXPECT_EQ(Str_RemoveChars(same, nullptr), 0);
}

TEST_F(Japanese, LabelsLoseTheirSeparator) {
    WCHAR label[] = u"\u7528\u7d19\uff1a(&Z)";
    EXPECT_EQ(Str_TrimLabel(label, 1), 1);
    EXPECT_TRUE(std::u16string(label) == u"\u7528\u7d19");
}

TEST_F(English, EmptyTextsNeedTheirFlag) {
    for (const UINT* table : {kNoDoubleBytes, kDigits}) {
        EXPECT_EQ(check(u"", table, table), 0);
        EXPECT_NE(check(u"", table, table, kInputEmptyAccepted), 0);
    }
}

TEST_F(English, SingleByteRangesAndNumbers) {
    EXPECT_NE(check(u"Tray_2-a.b c", kNameCharacters, kNoDoubleBytes), 0);
    EXPECT_EQ(check(u"Tray#2", kNameCharacters, kNoDoubleBytes), 0);
    EXPECT_EQ(check(u"9", kNoDoubleBytes, nullptr), 0) << "an empty allowed table refuses every byte";
    const struct {
        const char16_t* text;
        DWORD flags;
        int decimals;
        int ok;
    } numbers[] = {
        {u"-12.5", kInputNumber | kInputSignAccepted | kInputFixedPoint, 1, 1},
        {u"-12.5", kInputNumber | kInputSignAccepted | kInputFixedPoint, 0, 0},  // too many decimals
        {u"12.5.1", kInputFixedPoint, 3, 0},
        {u"-12", kInputNumber | kInputSignRefused, 0, 0},
        {u"+12", kInputNumber | kInputSignAccepted, 0, 1},
        {u"-12", 0, 0, 0},  // not a number: the sign is no digit
        {u"1a", kInputNumber, 0, 0},
        {u"-", kInputNumber | kInputSignAccepted, 0, 0},  // nothing left
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(std::string(n.text, n.text + std::char_traits<char16_t>::length(n.text)));
        EXPECT_EQ(check(n.text, kDigits, nullptr, n.flags, nullptr, nullptr, n.decimals) != 0, n.ok != 0);
    }
}

TEST_F(English, LabelsTrimmedByMode) {
    const struct {
        const char16_t* label;
        int mode;
        const char16_t* expected;
    } cases[] = {
        {u"Paper size:(&Z)", 1, u"Paper size"},
        {u"Paper size:(&Z)", 0, u"Paper size:"},
        {u"Size [mm](&S)", 0, u"Size "},
        {u"Size:", 1, u"Size:"},  // nothing cut, so the separator stays
        {u"(&Z)", 1, u""},
        {u"A4 (210 x 297 mm) Plain", 2, u"A4  Plain"},
        {u"A4 (210 x 297 mm", 2, u"A4 (210 x 297 mm"},
        {u"a) b (c", 2, u"a) b (c"},
        {u"Paper (&P)", 7, u"Paper (&P)"},
    };
    for (const auto& c : cases) {
        WCHAR label[64] = {};
        std::char_traits<char16_t>::copy(label, c.label, std::char_traits<char16_t>::length(c.label) + 1);
        EXPECT_EQ(Str_TrimLabel(label, c.mode), 1);
        EXPECT_TRUE(std::u16string(label) == c.expected)
            << std::string(c.label, c.label + std::char_traits<char16_t>::length(c.label)) << " mode " << c.mode;
    }
    EXPECT_EQ(Str_TrimLabel(nullptr, 0), 0);
}

TEST_F(English, ValuesAsText) {
    WCHAR* text = nullptr;
    const LONG fixed = -1205;
    ASSERT_EQ(Num_FormatValue(&text, 2, 1, 4, &fixed), 1);
    EXPECT_TRUE(std::u16string(text) == u"-12.05");
    GlobalFree(text);
    const struct {
        WORD type;
        LONG value;
        const char16_t* expected;
    } plain[] = {{2, -2, u"-2"}, {3, 65535, u"65535"}, {4, -2147483647 - 1, u"-2147483648"}, {8, 0x1FF, u"255"}};
    for (const auto& p : plain) {
        ASSERT_EQ(Num_FormatValue(&text, 0, 1, p.type, &p.value), 1) << p.type;
        EXPECT_TRUE(std::u16string(text) == p.expected) << p.type;
        GlobalFree(text);
    }
    const WCHAR* longText = u"a text of more than twenty-four characters";
    text = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(Num_FormatValue(&text, 0, 0, 6, longText), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Num_FormatValue(&text, 0, 0, 9, &fixed), 0) << "a type without a number";
    EXPECT_EQ(Num_FormatValue(&text, 0, 0, 2, nullptr), 0);
}

}  // namespace
