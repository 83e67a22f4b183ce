// Number, Dimension and DriverVersion: tolerant comparison, biased rounding, the text
// conversions with the built-in texts, unit conversion and the packed version.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Dimension.h"
#include "DriverVersion.h"
#include "setupcore_test_helpers.h"

using namespace setupcore_test;

namespace {

const double kHalfAway = 0.499999;

TEST(Number, ComparesWithinTolerance) {
    EXPECT_TRUE(Number(0.3) == Number(0.1 + 0.2));
    EXPECT_FALSE(Number(0.3) != Number(0.1 + 0.2));
    EXPECT_FALSE(Number(1.0) < Number(1.0000005));
    EXPECT_TRUE(Number(1.0) <= Number(1.0000005));
    EXPECT_TRUE(Number(1.0) < Number(1.00001));
    EXPECT_TRUE(Number(2.0) > Number(1.0));
    EXPECT_TRUE(Number(1.0) >= Number(1.0000005));
}

TEST(Number, RoundsWithBias) {
    struct Case {
        double value;
        unsigned decimals;
        double bias;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, kHalfAway, 3.0000001},   {-2.5, 0, kHalfAway, -3.0000001}, {2.4999, 0, kHalfAway, 2.0000001},
        {2.00001, 0, 0, 3.0000001},       {2.000001, 0, 0, 2.0000001},      {1.0051, 2, kHalfAway, 1.0100001},
        {1.234, 2, kHalfAway, 1.2300001}, {0, 0, kHalfAway, 0.0000001},
        // Too large for 32 bits: the truncation stands one below the largest value, then rounds up.
        {1e12, 0, kHalfAway, 2147483647.0000001},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Number::Round(c.value, c.decimals, c.bias), c.expected, 1e-9) << c.value << " " << c.decimals;
    EXPECT_EQ(Number(2.5).GetIntValue(kHalfAway), 3);
    EXPECT_EQ(Number(-2.5).GetLongValue(kHalfAway), -3);
    EXPECT_EQ(Number(2.4999).GetIntValue(kHalfAway), 2);
    EXPECT_TRUE(Number::IsEquivalent(Number(1.004), Number(0.996), 2, kHalfAway));
    EXPECT_FALSE(Number::IsEquivalent(Number(1.006), Number(0.996), 2, kHalfAway));
}

TEST(Number, ParsesText) {
    struct Case {
        const WCHAR* text;
        double expected;
    };
    const Case cases[] = {
        {WTEXT("12,5"), 12.5}, {WTEXT("0x1F"), 31},   {WTEXT("0x1.5"), 0},  {WTEXT("  -3.25 "), -3.25},
        {WTEXT("7"), 7},       {WTEXT("abc"), 0},     {WTEXT("0X10"), 16},  {WTEXT("12.50"), 12.5},
        {WTEXT(""), 0},        {WTEXT("-0x10"), -16}, {WTEXT("5x"), 5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Number(CXString(c.text)).GetDoubleValue(), c.expected) << text(c.text).size();
}

TEST(Number, ConvertsHexText) {
    struct Case {
        const WCHAR* text;
        LONG expected;
    };
    const Case cases[] = {
        {WTEXT("-0x10"), -16},     {WTEXT("1-0"), 0},         {WTEXT("0xG1"), 0},          {WTEXT("ff"), 255},
        {WTEXT(" 0XfF "), 255},    {WTEXT("--1"), 0},         {WTEXT("-"), 0},             {WTEXT("0x"), 0},
        {WTEXT("10x1"), 0},        {WTEXT("0x0x1"), 0},       {WTEXT("7fffffff"), 0x7fffffff},
        {WTEXT("80000000"), LONG(0x80000000u)},               {WTEXT("-80000000"), LONG(0x80000000u)},
        // Past eight digits: a negative value is no longer shifted, only added to.
        {WTEXT("800000001"), LONG(0x80000001u)},              {WTEXT("123456789"), 0x23456789},
    };
    for (const Case& c : cases) EXPECT_EQ(Number::ConvertHexStringToDecimalInt(c.text), c.expected) << text(c.text).size();
}

TEST(Number, FormatsWithBuiltInTexts) {
    struct Case {
        double value;
        unsigned decimals;
        bool thousands;
        bool trim;
        const WCHAR* expected;
    };
    const Case cases[] = {
        {1234567.25, 2, true, false, WTEXT("1,234,567.25")},
        {-1234567.25, 2, true, false, WTEXT("-1,234,567.25")},
        {123456, 0, true, false, WTEXT("123,456")},
        {-123, 0, true, false, WTEXT("-123")},
        {1.5, 2, false, true, WTEXT("1.5")},
        {2.0, 2, false, true, WTEXT("2")},
        {2.0, 2, false, false, WTEXT("2.00")},
        {-0.5, 1, false, false, WTEXT("-0.5")},
        {0.05, 2, false, false, WTEXT("0.05")},
        {2.5, 0, false, false, WTEXT("3")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(Number(c.value).GetStringValue(c.decimals, kHalfAway, c.thousands, c.trim)), WString(c.expected))
            << c.value;
    EXPECT_EQ(text(Number(1234.5).GetDumpDisplayString(2, kHalfAway)), WString(WTEXT("1234.50")));
}

TEST(Number, AcceptsOnlySingleIntegerFormats) {
    struct Case {
        const WCHAR* format;
        bool accepted;
    };
    const Case cases[] = {
        {WTEXT("%d"), true},      {WTEXT("-%d"), true},  {WTEXT("%5d pts"), true}, {WTEXT("100%% %i"), true},
        {WTEXT("%-08.3d"), true}, {WTEXT(""), false},    {WTEXT("%s"), false},     {WTEXT("%d%d"), false},
        {WTEXT("%d %s"), false},  {WTEXT("%*d"), false}, {WTEXT("%ld"), false},    {WTEXT("%"), false},
        {WTEXT("%%"), false},     {WTEXT("%n%d"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Number::IsSingleIntegerFormat(c.format), c.accepted) << text(c.format).size();
}

TEST(Number, FormatsFromThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<WString> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = text(Number(1.25).GetStringValue(2, kHalfAway, false, false)); });
    for (std::thread& t : threads) t.join();
    for (const WString& r : results) EXPECT_EQ(r, WString(WTEXT("1.25")));
}

TEST(Dimension, ConvertsThroughThousandthsOfMillimetres) {
    EXPECT_TRUE(Dimension(1, Dimension::Inches) == Dimension(25.4, Dimension::Millimeters));
    EXPECT_NEAR(Dimension(1, Dimension::Points).GetDoubleValue(Dimension::HundredthsOfMillimeters), 35.27777777, 1e-6);
    EXPECT_DOUBLE_EQ(Dimension(1, Dimension::Inches).GetDoubleValue(Dimension::TenThousandthsOfInches), 10000);
    EXPECT_EQ(Dimension(1, Dimension::Inches).GetDoubleValue(Dimension::UnitsEnum(11)), 0);
    EXPECT_EQ(Dimension(1, Dimension::UnitsEnum(-1)).GetDoubleValue(Dimension::Millimeters), 0);
    Dimension d(2, Dimension::Inches);
    d.SetUnits(Dimension::Millimeters);
    EXPECT_EQ(d.GetUnits(), Dimension::Millimeters);
    EXPECT_DOUBLE_EQ(d.GetValue().GetDoubleValue(), 50.8);
    EXPECT_EQ(Dimension().GetUnits(), Dimension::HundredthsOfMillimeters);
    EXPECT_TRUE(Dimension(0.0004, Dimension::Millimeters) == Dimension(0, Dimension::Millimeters));
    EXPECT_TRUE(Dimension(0.0006, Dimension::Millimeters) > Dimension(0, Dimension::Millimeters));
    EXPECT_TRUE(Dimension(1, Dimension::Millimeters) < Dimension(1, Dimension::Inches));
    EXPECT_EQ(text(Dimension(1.5, Dimension::Inches).GetStringValue(Dimension::Millimeters, 2, kHalfAway, true)),
              WString(WTEXT("38.1")));
}

TEST(Dimension, DisplayTexts) {
    EXPECT_EQ(text(Dimension::GetDebugDisplayString(Dimension::TenThousandthsOfInches)),
              WString(WTEXT("[10,000ths of Inches]")));
    EXPECT_EQ(text(Dimension::GetDebugDisplayString(Dimension::UnitsEnum(11))), WString(WTEXT("UNKNOWN!")));
    EXPECT_EQ(text(Dimension(2.5, Dimension::Points).GetDumpDisplayString(true)), WString(WTEXT("2.50 [Pts]")));
}

TEST(DriverVersion, DisplaysAndPacks) {
    const DriverVersion v(6, 20, 1234, 5678);
    EXPECT_EQ(text(v.GetVersionDisplayString()), WString(WTEXT("0.6.0.20.12.34.56")));
    EXPECT_EQ(v.GetVersionAsByteBuffer(), bytes({0x06, 0x00, 0x14, 0x00, 0xD2, 0x04, 0x2E, 0x16}));
    EXPECT_EQ(text(v.GetDumpDisplayString()),
              WString(WTEXT("0.6.0.20.12.34.56 [6, 20, 1234, 5678 (0x6, 0x14, 0x4d2, 0x162e)]")));
    LONG high = 0, low = 0;
    v.GetLongComponents(high, low);
    EXPECT_EQ(high, 6 * 65536 + 20);
    EXPECT_EQ(low, 1234 * 65536 + 5678);
    EXPECT_TRUE(DriverVersion(high, low) == v);
    EXPECT_TRUE(DriverVersion(LONG(0xFFFF0001), 2) == DriverVersion(0xFFFF, 1, 0, 2));
    EXPECT_TRUE(gkoCurrentBuildDriverVersion == DriverVersion(5033, 0, 0, 0));
}

TEST(DriverVersion, WalksPackedForm) {
    const ByteBuffer packed = bytes({0x06, 0x00, 0x14, 0x00, 0xD2, 0x04, 0x2E, 0x16, 0xEE});
    const unsigned char* p = packed.data();
    DWORD remaining = 9;
    EXPECT_TRUE(DriverVersion::WalkBufferToGetDriverVersion(p, remaining) == DriverVersion(6, 20, 1234, 5678));
    EXPECT_EQ(remaining, 1u);
    EXPECT_EQ(p, packed.data() + 8);

    p = packed.data();
    remaining = 7;
    EXPECT_EQ(thrownCode([&] { (void)DriverVersion::WalkBufferToGetDriverVersion(p, remaining); }), "003:000");
    EXPECT_EQ(remaining, 7u);
    EXPECT_EQ(p, packed.data());
}

}  // namespace
