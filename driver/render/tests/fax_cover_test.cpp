// The fax cover sheet's items: the texts each table row takes for a destination, lines split
// to the row's width in the ANSI code page, right alignment and fitted sizes, and the bounds
// of the list and of every text, with the labels of the resource module.
#include "fax_cover.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "drvmem.h"

static_assert(offsetof(FaxCoverItem, text) == 8);
static_assert(offsetof(CoverSettings, message) == 160 && offsetof(CoverSettings, text1823) == 640);
static_assert(offsetof(FaxDestination, sender) == 742 && offsetof(FaxDestination, senderText) == 824);

namespace {

// An item as the tests compare it.
struct Placed {
    int x, y, size;
    std::u16string text;
    bool operator==(const Placed&) const = default;
};

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) out += char(c);
        else out += "\\u" + std::to_string(unsigned(c));
    }
    return out;
}

void PrintTo(const Placed& p, std::ostream* os) {
    *os << "{" << p.x << ", " << p.y << ", " << p.size << ", \"" << narrow(p.text) << "\"}";
}

std::u16string repeat(const std::u16string& unit, int times) {
    std::u16string s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}

// Text of n characters that tells its own positions apart: "abc...zABC...Z0-9" over and over.
std::u16string counted(int n) {
    const std::u16string alphabet = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::u16string s;
    for (int i = 0; i < n; ++i) s += alphabet[size_t(i) % alphabet.size()];
    return s;
}

// Hiragana, each two bytes in the Japanese ANSI code page.
std::u16string doubleBytes(int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += char16_t(0x3042 + i % 40);
    return s;
}

template <size_t N>
void put(WCHAR (&field)[N], const std::u16string& text) {
    ASSERT_LT(text.size(), N);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size() * sizeof(WCHAR));
}

class FaxCoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("M714E_ACP");
        labels = LoadLibraryExW(u"pelmorir.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(labels, nullptr);
        std::memset(&dest, 0, sizeof dest);
        std::memset(&cover, 0, sizeof cover);
        std::memset(&dial, 0, sizeof dial);
    }
    void TearDown() override {
        unsetenv("M714E_ACP");
        if (labels) FreeLibrary(labels);
    }
    static void japanese() { setenv("M714E_ACP", "932", 1); }

    std::u16string label(UINT id) const {
        WCHAR text[64] = {};
        return LoadStringW(labels, id, text, 64) > 0 ? std::u16string(text) : std::u16string();
    }
    void putAddress(size_t offset, size_t units, const std::u16string& text) {
        ASSERT_LT(text.size(), units);
        auto* at = reinterpret_cast<BYTE*>(&dest.address) + offset;
        std::memset(at, 0, units * sizeof(WCHAR));
        std::memcpy(at, text.data(), text.size() * sizeof(WCHAR));
    }
    // A recipient with every text of the recipient block.
    void fullRecipient() {
        putAddress(kFaxNameOffset, kFaxNameUnits, u"Ada Lovelace");
        putAddress(kFaxSecondOffset, kFaxSecondUnits, u"Analytical Engines Ltd");
        put(dest.address.number, u"0123456789");
        put(cover.altName, u"All branches");
        cover.labelSwitch1 = 1;
        cover.labelSwitch2 = 2;
    }

    std::vector<Placed> build(HMODULE from) {
        FaxCoverItem* items = nullptr;
        int count = -1;
        EXPECT_EQ(FaxCover_BuildItemsFrom(from, &dest, &cover, &dial, &items, &count), 1);
        std::vector<Placed> out;
        EXPECT_TRUE(items != nullptr && count >= 0 && count <= kFaxCoverMaxItems) << count;
        if (!items) return out;
        if (count >= 0 && count <= kFaxCoverMaxItems)
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(items[i].style, 1);
                out.push_back({items[i].x, items[i].y, items[i].size, std::u16string(items[i].text)});
            }
        Mem_Free(items);
        return out;
    }
    std::vector<Placed> build() { return build(labels); }
    // The items whose y lies in [from, to).
    std::vector<Placed> band(int from, int to) {
        std::vector<Placed> out;
        for (const Placed& p : build())
            if (p.y >= from && p.y < to) out.push_back(p);
        return out;
    }

    HMODULE labels = nullptr;
    FaxDestination dest;
    CoverSettings cover;
    FaxDialSettings dial;
};

TEST_F(FaxCoverTest, MessageSplitsIntoLinesOfFortyBytesDownTheRow) {
    const std::u16string message = counted(150);
    put(cover.message, message);
    const std::vector<Placed> want = {
        {680, 1101, 90, message.substr(0, 40)},
        {680, 1141, 90, message.substr(40, 40)},
        {680, 1181, 90, message.substr(80, 40)},
        {680, 1221, 90, message.substr(120, 30)},
    };
    EXPECT_EQ(band(1050, 1300), want);
}

TEST_F(FaxCoverTest, EmptyLineBetweenTwoLineBreaksMovesTheRestDown) {
    put(cover.message, u"first\r\n\r\nthird\r\nfourth\r\n");
    const std::vector<Placed> want = {
        {680, 1101, 90, u"first"}, {680, 1141, 90, u""}, {680, 1181, 90, u"third"}, {680, 1221, 90, u"fourth"}};
    EXPECT_EQ(band(1050, 1300), want);
}

TEST_F(FaxCoverTest, SplitLinesByAnsiBytes) {
    struct Case {
        const char* name;
        bool japanese;
        std::u16string text;
        int width, maxLines;
        std::vector<std::u16string> lines;
    };
    const std::u16string a = doubleBytes(1), b = doubleBytes(2).substr(1);
    const Case cases[] = {
        {"a line break ends a line and is dropped", false, u"ab\r\ncd", 40, 5, {u"ab", u"cd"}},
        {"a full line before a break gives no empty line", false, u"abc\r\ndef", 3, 5, {u"abc", u"def"}},
        {"a trailing break adds no line", false, u"abc\r\n", 40, 5, {u"abc"}},
        {"empty lines between breaks stay", false, u"\r\n\r\nx", 40, 5, {u"", u"", u"x"}},
        {"a lone CR or LF is a character", false, u"a\rb\nc", 40, 5, {u"a\rb\nc"}},
        {"the rest after the last line is dropped", false, u"abcdefgh", 3, 2, {u"abc", u"def"}},
        {"an empty text gives no line", false, u"", 40, 5, {}},
        {"no lines asked, none given", false, u"abc", 40, 0, {}},
        {"a double-byte character that does not fit opens the next line", true, u"a" + a + b, 4, 5,
         {u"a" + a, b}},
        {"a double-byte character fills the line to its width", true, u"ab" + a + b, 4, 5, {u"ab" + a, b}},
        {"in a single-byte page the same text is one byte a character", false, u"ab\u00e9\u00e8", 4, 5,
         {u"ab\u00e9\u00e8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.japanese) japanese();
        else unsetenv("M714E_ACP");
        FaxCoverLine* lines = nullptr;
        int count = -1;
        ASSERT_EQ(FaxCover_SplitLines(c.text.c_str(), c.width, c.maxLines, &lines, &count), 1);
        ASSERT_NE(lines, nullptr);
        std::vector<std::u16string> got;
        for (int i = 0; i < count; ++i) got.emplace_back(lines[i].text);
        Mem_Free(lines);
        EXPECT_EQ(got.size(), c.lines.size());
        for (size_t i = 0; i < got.size() && i < c.lines.size(); ++i) EXPECT_EQ(narrow(got[i]), narrow(c.lines[i])) << i;
    }
}

TEST_F(FaxCoverTest, LongTextsOfTheLastRowsShrinkToFitTheirWidth) {
    struct Case {
        const char* name;
        bool japanese;
        bool number;  // the recipient's number rather than the message block's last text
        std::u16string text;
        int y, size;
    };
    const Case cases[] = {
        {"30 double-byte characters, 60 bytes", true, false, doubleBytes(30), 1406, 101},
        {"30 single bytes keep the row's size", false, false, counted(30), 1406, 140},
        {"26 double-byte characters, 52 bytes", true, false, doubleBytes(26), 1406, 116},
        {"25 double-byte characters, 50 bytes", true, false, doubleBytes(25), 1406, 140},
        {"a number of 51 digits", false, true, repeat(u"5", 51), 864, 120},
        {"a number of 52 digits", false, true, repeat(u"5", 52), 864, 116},
        {"a number of 100 digits", false, true, repeat(u"1", 100), 864, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.japanese) japanese();
        else unsetenv("M714E_ACP");
        std::memset(&cover, 0, sizeof cover);
        std::memset(&dest, 0, sizeof dest);
        if (c.number) put(dest.address.number, c.text);
        else put(cover.text1823, c.text);
        const std::vector<Placed> want = {{680, c.y, c.size, c.text}};
        EXPECT_EQ(band(c.y, c.y + 1), want);
    }
}

TEST_F(FaxCoverTest, RightAlignedTextsEndAtTheRowsX) {
    // Half an em a byte: a 10-byte text at 10 points is 17.6 mm wide.
    struct Case {
        const char* name;
        SHORT x;
        WORD size;
        std::u16string text;
        int wantX;
    };
    const Case cases[] = {
        {"a 10-byte label at size 100", 1750, 100, u"0123456789", 1574},
        {"one byte", 1750, 100, u"W", 1733},
        {"size 90", 1750, 90, u"0123456789", 1592},
        {"wider than the room left of the edge starts at the page's edge", 100, 100, counted(40), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FaxCoverRow row = {1, 0, 1, 1, 0, c.size, c.x, 518, 0, 1, 0};
        FaxCoverItem items[kFaxCoverMaxItems] = {};
        int count = 0;
        FaxCover_LayoutText(c.text.c_str(), &row, items, &count);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(items[0].x, c.wantX);
        EXPECT_EQ(items[0].y, 518);
        EXPECT_EQ(std::u16string(items[0].text), c.text);
    }
}

TEST_F(FaxCoverTest, BaselineRowsRiseByTheirAscent) {
    const FaxCoverRow row = {4, 0, 1, 0, 2, 100, 680, 1101, 40, 3, 40};
    FaxCoverItem items[kFaxCoverMaxItems] = {};
    int count = 0;
    FaxCover_LayoutText(u"ab\r\ncd", &row, items, &count);
    ASSERT_EQ(count, 2);
    // 10 points x 0.86 = 3.03 mm above the baseline.
    EXPECT_EQ(items[0].y, 1101 - 30);
    EXPECT_EQ(items[1].y, 1141 - 30);
}

TEST_F(FaxCoverTest, HeaderLabelsAndShortTextAreRightAlignedPerVariant) {
    struct Case {
        WORD variant;
        UINT labelId;
        int textX;
    };
    japanese();
    for (const Case& c : {Case{0, 1774, 1397}, Case{3, 1775, 1715}}) {
        SCOPED_TRACE(c.variant);
        cover.variant = c.variant;
        put(cover.shortText, doubleBytes(4));  // 8 bytes
        const std::u16string text = label(c.labelId);
        ASSERT_FALSE(text.empty());
        const int width = int(10.0 * 25.4 / 72 * (text.size() * 0.5) * 10);
        const std::vector<Placed> want = {{1750 - width, 518, 100, text}, {c.textX - 141, 518, 100, doubleBytes(4)}};
        EXPECT_EQ(band(0, 600), want);
    }
}

TEST_F(FaxCoverTest, RecipientBlockAndItsAlternative) {
    fullRecipient();
    const std::vector<Placed> full = {
        {350, 680, 110, label(1776)},
        {680, 669, 145, u"Ada Lovelace"},
        {1708, 676, 120, label(1770)},
        {680, 762, 90, u"Analytical Engines Ltd"},
        {1750 - int(9.0 * 25.4 / 72 * (label(1773).size() * 0.5) * 10), 762, 90, label(1773)},
        {350, 870, 90, label(1778)},
        {680, 864, 120, u"0123456789"},
    };
    EXPECT_EQ(band(600, 1000), full);
    // With the alternative only the block's label and the alternative name are left.
    cover.alternative = 1;
    const std::vector<Placed> alternative = {{350, 680, 110, label(1776)}, {680, 669, 145, u"All branches"}};
    EXPECT_EQ(band(600, 1000), alternative);
    // The second variant has its own labels and no titles.
    cover.alternative = 0;
    cover.variant = 1;
    const std::vector<Placed> second = {
        {350, 680, 110, label(1777)},
        {680, 669, 145, u"Ada Lovelace"},
        {680, 762, 90, u"Analytical Engines Ltd"},
        {350, 870, 90, label(1779)},
        {680, 864, 120, u"0123456789"},
    };
    EXPECT_EQ(band(600, 1000), second);
}

TEST_F(FaxCoverTest, TitlesFollowTheirSwitches) {
    fullRecipient();
    struct Case {
        WORD first, second;
        std::vector<std::u16string> titles;
    };
    const Case cases[] = {
        {1, 1, {label(1770), label(1772)}},
        {2, 2, {label(1771), label(1773)}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.second);
        cover.labelSwitch1 = c.first;
        cover.labelSwitch2 = c.second;
        std::vector<std::u16string> titles;
        for (const Placed& p : band(600, 1000))
            if (p.x > 1000) titles.push_back(p.text);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(FaxCoverTest, NumberLineByAddressFormAndDialPrefix) {
    fullRecipient();
    put(dial.prefixA, u"9,");
    put(dial.prefixB, u"0#");
    struct Case {
        const char* name;
        WORD form, prefixSwitch, selector;
        std::u16string number;  // empty: no number line and no label before it
    };
    const Case cases[] = {
        {"a literal dial string has no number line", 1, 1, 2, u""},
        {"prefix A", 0, 1, 2, u"9,0123456789"},
        {"prefix B", 0, 1, 1, u"0#0123456789"},
        {"another selector has no prefix", 2, 1, 3, u"0123456789"},
        {"prefixes off", 0, 0, 2, u"0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dest.address.form = c.form;
        dest.address.prefixSelector = c.selector;
        cover.dialPrefix = c.prefixSwitch;
        std::vector<Placed> want;
        if (!c.number.empty()) want = {{350, 870, 90, label(1778)}, {680, 864, 120, c.number}};
        EXPECT_EQ(band(850, 900), want);
    }
}

TEST_F(FaxCoverTest, MessageAndSenderBlocks) {
    put(cover.text1820, u"Quarterly figures");
    put(cover.text1822, u"3");
    put(cover.text1823, u"Q-17");
    put(dest.sender, u"Charles Babbage");
    put(dest.senderText, u"Difference Engines\r\nLondon");
    cover.variant = 1;
    const std::vector<Placed> want = {
        {350, 1021, 110, label(1781)}, {680, 1010, 145, u"Quarterly figures"},
        {350, 1335, 90, label(1783)},  {680, 1323, 140, u"3"},
        {350, 1418, 90, label(1785)},  {680, 1406, 140, u"Q-17"},
        {350, 1650, 100, label(1787)}, {680, 1640, 130, u"Charles Babbage"},
        {350, 1744, 90, label(1789)},  {680, 1744, 110, u"Difference Engines"},
        {680, 1793, 110, u"London"},
    };
    EXPECT_EQ(band(1000, 3000), want);
}

TEST_F(FaxCoverTest, WithoutLabelsOnlyTheTextsRemain) {
    put(cover.message, u"hello");
    const std::vector<Placed> want = {{680, 1101, 90, u"hello"}};
    EXPECT_EQ(build(nullptr), want);
}

TEST_F(FaxCoverTest, EveryRowFullGivesFortyItemsAndNoMore) {
    fullRecipient();
    put(cover.shortText, u"1234");
    put(cover.text1820, u"s");
    put(cover.text1822, u"p");
    put(cover.text1823, u"r");
    put(cover.message, repeat(u"m\r\n", 8));
    put(dest.sender, u"from");
    put(dest.senderText, repeat(u"line\r\n", 20));
    putAddress(kFaxSecondOffset, kFaxSecondUnits, counted(82));
    const std::vector<Placed> items = build();
    EXPECT_EQ(items.size(), size_t(kFaxCoverMaxItems));

    // A full list takes no more items, and nothing is written behind it.
    FaxCoverItem list[kFaxCoverMaxItems + 1] = {};
    list[kFaxCoverMaxItems].x = 0xBEEF;
    int count = kFaxCoverMaxItems - 1;
    const FaxCoverRow row = {10, 0, 1, 0, 0, 110, 680, 1744, 40, 16, 49};
    FaxCover_LayoutText(u"a\r\nb\r\nc", &row, list, &count);
    EXPECT_EQ(count, kFaxCoverMaxItems);
    EXPECT_EQ(std::u16string(list[kFaxCoverMaxItems - 1].text), u"a");
    EXPECT_EQ(list[kFaxCoverMaxItems].x, 0xBEEF);
}

TEST_F(FaxCoverTest, FieldsWithoutTerminatorsStayInsideTheirFields) {
    // Every text filled to its last unit, as a device mode from any application may hold it.
    auto fill = [](WCHAR* field, size_t units, char16_t c) {
        for (size_t i = 0; i < units; ++i) field[i] = c;
    };
    fill(cover.shortText, 5, u'1');
    fill(cover.altName, 29, u'n');
    fill(cover.text1820, 41, u's');
    fill(cover.message, 209, u'm');
    fill(cover.text1822, 31, u'p');
    fill(cover.text1823, 31, u'r');
    fill(dest.address.number, 129, u'7');
    fill(dest.sender, 41, u'f');
    fill(dest.senderText, 671, u't');
    auto* record = reinterpret_cast<BYTE*>(&dest.address);
    fill(reinterpret_cast<WCHAR*>(record + kFaxNameOffset), kFaxNameUnits, u'a');
    fill(reinterpret_cast<WCHAR*>(record + kFaxSecondOffset), kFaxSecondUnits, u'b');
    put(dial.prefixA, u"00000");
    dest.address.prefixSelector = 2;
    cover.dialPrefix = 1;

    std::vector<size_t> lengths;
    for (const Placed& p : build(nullptr)) lengths.push_back(p.text.size());
    // Each text as long as a terminated field holds: short text 4 of 5; name 40 of 41; second
    // text 2 lines of 40; the number with its prefix cut to 128; 1820 40 of its 41; the message
    // 5 lines of 40; 1822 and 1823 30 of 31; sender 40 of 41; the sender's text 16 lines of 40.
    std::vector<size_t> want = {4, 40, 40, 40, 128, 40, 40, 40, 40, 40, 40, 30, 30, 40};
    want.insert(want.end(), 16, 40);
    EXPECT_EQ(lengths, want);
}

TEST_F(FaxCoverTest, LongSingleLineTextIsCutAtAnItemsLength) {
    // Never between the halves of a surrogate pair.
    const FaxCoverRow row = {1, 0, 1, 0, 0, 100, 350, 100, 0, 1, 0};
    const std::u16string text = repeat(u"x", 127) + u"\U0001F600" + u"yz";
    FaxCoverItem items[kFaxCoverMaxItems] = {};
    int count = 0;
    FaxCover_LayoutText(text.c_str(), &row, items, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(items[0].text), repeat(u"x", 127));
    const std::u16string plain = counted(140);
    count = 0;
    FaxCover_LayoutText(plain.c_str(), &row, items, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::u16string(items[0].text), plain.substr(0, kFaxCoverTextUnits));
}

TEST_F(FaxCoverTest, BadArgumentsFailWithoutAList) {
    FaxCoverItem stale{};
    FaxCoverItem* items = &stale;
    int count = 7;
    EXPECT_EQ(FaxCover_BuildItemsFrom(labels, nullptr, &cover, &dial, &items, &count), 0);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FaxCover_BuildItemsFrom(labels, &dest, nullptr, &dial, &items, &count), 0);
    FaxCoverLine* lines = nullptr;
    EXPECT_EQ(FaxCover_SplitLines(nullptr, 40, 5, &lines, &count), 0);
    EXPECT_EQ(FaxCover_SplitLines(u"abc", 0, 5, &lines, &count), 0);
    EXPECT_EQ(lines, nullptr);
}

}  // namespace
