// Lengths in several units, the version line and the double-byte-safe cut.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ps_core_fixture.h"
#include "ps_units.h"

namespace {

using pstest::PsCore;

std::string narrow(const WCHAR* w) {
    std::string s;
    for (; *w; ++w) s += char(*w);
    return s;
}

std::basic_string<WCHAR> wideOf(const char* s) {
    std::basic_string<WCHAR> w;
    for (; *s; ++s) w += WCHAR(*s);
    return w;
}

TEST(Units, SetKeepsBothUnits) {
    struct Case {
        DWORD value;
        int unit;
        DWORD micrometres, inch100k;
    };
    const Case cases[] = {
        {210, kUnitMillimetre, 210000, 826771},
        {850000, kUnitInch, 215900, 850000},
        {215900, kUnitMicrometre, 215900, 850000},
        {72 * 100000, kUnitPoint, 25400, 100000},
    };
    for (const Case& c : cases) {
        MultiUnitValue v;
        v.Set(c.value, c.unit);
        EXPECT_EQ(v.micrometres, c.micrometres) << c.value << " unit " << c.unit;
        EXPECT_EQ(v.inch100k, c.inch100k) << c.value << " unit " << c.unit;
    }
    MultiUnitValue unchanged;
    unchanged.Set(5, kUnitMillimetre);
    unchanged.Set(99, 7);
    EXPECT_EQ(unchanged.micrometres, 5000u) << "an unknown unit changes nothing";
    EXPECT_EQ(unchanged.Get(0, 7), 0u);
}

TEST(Units, FormatTable) {
    struct Case {
        const char* text;  // set from text when given
        DWORD value;
        int setUnit;
        int decimals, unit;
        const char* shown;
    };
    const Case cases[] = {
        {"8.5", 0, kUnitInch, 2, kUnitInch, "8.50"},
        {nullptr, 215900, kUnitMicrometre, 1, kUnitMillimetre, "215.9"},
        {nullptr, 210, kUnitMillimetre, 0, kUnitPoint, "595"},
        {"210", 0, kUnitMillimetre, 0, kUnitMillimetre, "210"},
        {nullptr, 1234567, kUnitMicrometre, 3, kUnitMillimetre, "1234.567"},
    };
    for (const Case& c : cases) {
        MultiUnitValue v;
        v.rounding = 1;
        if (c.text)
            EXPECT_TRUE(v.SetFromText(wideOf(c.text).c_str(), c.setUnit));
        else
            v.Set(c.value, c.setUnit);
        WCHAR shown[64] = {};
        v.Format(shown, c.decimals, c.unit);
        EXPECT_EQ(narrow(shown), c.shown) << (c.text ? c.text : "") << c.value;
    }
    MultiUnitValue mm;
    mm.rounding = 1;
    mm.Set(215900, kUnitMicrometre);
    EXPECT_EQ(mm.Get(1, kUnitMillimetre), 215950u) << "half of the last shown decimal added";
}

TEST(Units, CutKeepsDoubleByteCharactersWhole) {
    struct Case {
        const char* bytes;
        DWORD position, flags;
        const char* left;
    };
    const Case cases[] = {
        {"A\x82\xA0", 2, 1, "A"},
        {"A\x82\xA0", 3, 1, "A\x82\xA0"},
        {"A\x82\xA0", 2, 0, "A\x82"},
        {"\x82\xA0\x82\xA0", 3, 1, "\x82\xA0"},
        {"abc", 0, 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        std::strcpy(buffer, c.bytes);
        CutDbcsText(c.position, c.flags, buffer);
        EXPECT_STREQ(buffer, c.left) << c.position;
    }
}

TEST_F(PsCore, VersionTextFromTheModulesResource) {
    start();
    WCHAR text[64] = {};
    ASSERT_TRUE(GetModuleVersionText(GetModuleHandleW(nullptr), text, 64));
    EXPECT_EQ(narrow(text), "Version 4.2.8 (Build 1)");
    WCHAR untouched[8] = {'x', 0};
    EXPECT_FALSE(GetModuleVersionText(GetModuleHandleW(nullptr), untouched, 8)) << "a buffer too small is refused";
    EXPECT_EQ(untouched[0], WCHAR('x'));
}

}  // namespace
