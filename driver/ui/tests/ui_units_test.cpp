// Stored and shown values, decimals, fixed-point texts, strict number parsing and typed
// number preparation, and texts from the resource module.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "module_paths.h"
#include "ui_units.h"
#include "winuser.h"

namespace {

struct Scale {
    int direction, id, type;
    LONG value;
    int ok;
    LONG result;
};

LONG scale(const Scale& c, int* ok) {
    LONG out = 0x5A5A;
    const bool wide = c.id == 1856 || (c.id >= 392 && c.id <= 403);
    const SHORT narrow = SHORT(c.value);
    *ok = wide ? Unit_ScaleValue(c.direction, c.id, c.type, &c.value, &out)
               : Unit_ScaleValue(c.direction, c.id, c.type, &narrow, &out);
    return out;
}

std::u16string take(WCHAR* text) {
    std::u16string s = text ? std::u16string(text) : u"<null>";
    if (text) GlobalFree(text);
    return s;
}

}  // namespace

TEST(UiUnits, ScaleValueByItsRules) {
    const Scale cases[] = {
        // Tenths: 1856 is clamped by its type when stored.
        {1, 1856, 2, 4000, 1, 32767}, {1, 1856, 3, 4000, 1, 40000}, {1, 1856, 3, -5, 1, 0},
        {1, 1856, 2, -4000, 1, -32768}, {1, 1856, 5, 4000, 1, 40000}, {2, 1856, 2, 40000, 1, 4000},
        {2, 268, 2, 25, 1, 2}, {2, 268, 2, -25, 1, -2}, {1, 269, 2, 12, 1, 120}, {2, 311, 2, 105, 1, 10},
        {1, 324, 2, -7, 1, -70},
        // Power-of-two steps with the base of each field.
        {1, 393, 5, -3, 1, 256}, {1, 393, 5, 0, 1, 2048}, {1, 393, 5, -5, 1, 128}, {2, 393, 5, 300, 1, -2},
        {2, 393, 5, 256, 1, -3}, {2, 393, 5, 100, 1, -4}, {2, 393, 5, 512, 1, -2}, {2, 393, 5, 513, 1, -1},
        {1, 392, 5, 2, 1, 32}, {2, 392, 5, 1, 1, -3}, {1, 394, 5, -4, 1, 32768}, {2, 403, 5, 65536 * 8, 1, 0},
        // A step the 32-bit field cannot hold has no stored form.
        {1, 394, 5, 13, 0, 13}, {1, 392, 5, 40, 0, 40},
        // Without a rule the value passes.
        {1, 500, 2, 77, 0, 77}, {2, 500, 2, -3, 0, -3},
    };
    for (const Scale& c : cases) {
        int ok = -1;
        const LONG got = scale(c, &ok);
        EXPECT_EQ(ok, c.ok) << c.direction << " " << c.id << " " << c.value;
        EXPECT_EQ(got, c.result) << c.direction << " " << c.id << " " << c.value;
    }
    LONG out = 0;
    const SHORT v = 1;
    EXPECT_EQ(Unit_ScaleValue(1, 268, 2, nullptr, &out), 0);
    EXPECT_EQ(Unit_ScaleValue(1, 268, 2, &v, nullptr), 0);
}

TEST(UiUnits, MarginOffsetsAndDecimals) {
    EXPECT_EQ(Unit_ClampMarginOffset(50, 268), 19);  // 5.0 mm is 20 hundredths of an inch
    EXPECT_EQ(Unit_ClampMarginOffset(50, 270), 20);
    EXPECT_EQ(Unit_ClampMarginOffset(-50, 324), -19);
    EXPECT_EQ(Unit_ToMmTenths(100), 254);
    const struct {
        int id, unit, ok, decimals;
    } cases[] = {{5900, 1, 1, 2}, {5900, 0, 1, 1}, {268, 0, 1, 0}, {268, 1, 1, 1}, {1863, 1, 1, 2}, {270, 1, 0, -7}};
    for (const auto& c : cases) {
        int decimals = -7;
        EXPECT_EQ(Unit_GetDecimals(c.id, c.unit, &decimals), c.ok) << c.id;
        EXPECT_EQ(decimals, c.decimals) << c.id;
    }
    EXPECT_EQ(Unit_GetDecimals(268, 1, nullptr), 0);
}

TEST(UiUnits, FixedPointTexts) {
    const struct {
        int decimals, isSigned;
        DWORD flags;
        LONG value;
        const char16_t* text;
    } cases[] = {
        {2, 1, 0x40, -1205, u"-12.05"}, {2, 1, 0x140, 1200, u"12"},   {2, 1, 0x40, 1200, u"12.00"},
        {2, 0, 0x40, -1, u"42949672.95"}, {1, 1, 0x40, 7, u"0.7"},     {0, 1, 0x40, 12, u"12.0"},
        {3, 1, 0x40, INT32_MIN, u"-2147483.648"}, {2, 1, 0x100, 1200, u"<null>"}, {10, 1, 0x40, 5, u"<null>"},
    };
    for (const auto& c : cases) {
        WCHAR* text = reinterpret_cast<WCHAR*>(1);
        const int ok = Num_FormatFixed(&text, c.decimals, c.isSigned, c.flags, c.value);
        EXPECT_EQ(ok, std::u16string(c.text) != u"<null>" ? 1 : 0) << c.value;
        EXPECT_EQ(take(text), std::u16string(c.text)) << c.value;
    }
    EXPECT_EQ(Num_FormatFixed(nullptr, 2, 1, 0x40, 1), 0);
}

TEST(UiUnits, ParseLongTakesExactlyTheThirtyTwoBitRanges) {
    const struct {
        const char* text;
        int ok;
        LONG value;
    } cases[] = {
        {"4294967295", 1, -1},          {"4294967296", 0, 0}, {"-2147483648", 1, INT32_MIN}, {"-2147483649", 0, 0},
        {"+0000000001", 1, 1},          {"+9999999999", 0, 0}, {"12a", 0, 0},                {"", 0, 0},
        {"00000000000", 0, 0},          {"-", 0, 0},           {"0042", 1, 42},              {" 1", 0, 0},
    };
    for (const auto& c : cases) {
        LONG value = 0;
        EXPECT_EQ(Num_ParseLong(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    LONG value;
    EXPECT_EQ(Num_ParseLong(nullptr, &value), 0);
}

class WithResources : public ::testing::Test {
protected:
    void SetUp() override { Module_InitPaths(GetModuleHandleW(nullptr), nullptr); }
    void TearDown() override { Module_ReleaseAll(); }
};

// The test module's signs are "-" and "+" and its decimal separator ",".
TEST_F(WithResources, PreparedInput) {
    const struct {
        DWORD flags;
        int maxDecimals;
        const char* input;
        int ok;
        const char* output;
    } cases[] = {
        {0x11, 2, "-12", 1, "12"},       {0x21, 2, "+12", 0, ""},        {0x1, 2, "-12", 1, "-12"},
        {0x40, 2, "12,05", 1, "1205"},   {0x40, 1, "12,05", 0, ""},      {0x240, 1, "12,05", 1, "1205"},
        {0x40, 2, "1,2,3", 0, ""},       {0x11, 2, "-", 0, ""},          {0x40, 2, "12.5", 1, "12.5"},
    };
    for (const auto& c : cases) {
        char out[32] = {};
        int length = int(strlen(c.input));
        const int ok = Num_PrepareInput(c.flags, c.maxDecimals, c.input, &length, out);
        EXPECT_EQ(ok != 0, c.ok != 0) << c.input;
        if (c.ok) {
            EXPECT_STREQ(out, c.output) << c.input;
            EXPECT_EQ(length, int(strlen(c.output))) << c.input;
        }
    }
    int length = 1;
    EXPECT_EQ(Num_PrepareInput(0, 0, nullptr, &length, nullptr), 0);
}

TEST_F(WithResources, FormattedStringsNeedRoomToSpare) {
    WCHAR* text = nullptr;
    EXPECT_EQ(Res_FormatString(nullptr, &text, 10, 7002), 0);  // nine characters fill it
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Res_FormatString(nullptr, &text, 10, 7001), 1);
    EXPECT_EQ(take(text), u"abcdefgh");
    EXPECT_EQ(Res_FormatString(nullptr, &text, 0, 7003, u"ten", 3), 1);
    EXPECT_EQ(take(text), u"3 of ten");
    EXPECT_EQ(Res_FormatString(nullptr, &text, 0, 6999), 0);  // no such string
    EXPECT_EQ(text, nullptr);
}

TEST_F(WithResources, MessageBoxWithoutCaptionShowsNothing) {
    EXPECT_EQ(Res_MessageBox(nullptr, 6999, nullptr, MB_OK, 7001, nullptr), -1);
    EXPECT_EQ(Res_MessageBox(nullptr, kResTextGiven, u"caption", MB_OK, kResTextGiven, nullptr), -1);
}

TEST_F(WithResources, ByteListsFromHexStrings) {
    const UINT ids[] = {7010, 7011, 0};
    BYTE* bytes = Res_LoadByteList(ids);
    ASSERT_NE(bytes, nullptr);
    const BYTE expected[] = {0x1B, 0x2C, 0x7F, 0x0A, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(GlobalSize(bytes), sizeof expected);
    EXPECT_EQ(std::basic_string<BYTE>(bytes, sizeof expected), std::basic_string<BYTE>(expected, sizeof expected));
    GlobalFree(bytes);
    EXPECT_EQ(Res_LoadByteList(nullptr), nullptr);
    EXPECT_EQ(Str_ParseHexList(u"", nullptr), 0);
    EXPECT_EQ(Str_ParseHexList(u"a,b,", nullptr), 2);  // a separator that ends the text ends the list
    EXPECT_EQ(Str_ParseHexList(u"10 \t,20", nullptr), 2);
}

TEST_F(WithResources, ByteListsLongerThanTheOldWorkTextStayWhole) {
    // 3 x 64 values written as 191 characters each: with the commas and the four zeros far
    // beyond a 532-character work text, which used to cut the list.
    const UINT ids[] = {7012, 7013, 7014, 0};
    BYTE* bytes = Res_LoadByteList(ids);
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(GlobalSize(bytes), SIZE_T(3 * 64 + 4));
    for (int i = 0; i < 3 * 64; ++i) EXPECT_EQ(bytes[i], BYTE(i)) << i;
    for (int i = 3 * 64; i < 3 * 64 + 4; ++i) EXPECT_EQ(bytes[i], 0) << i;
    GlobalFree(bytes);
}
