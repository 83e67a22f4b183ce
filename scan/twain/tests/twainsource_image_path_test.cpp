// The image path's pieces on their own: the tone tables a level curve and auto exposure give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tone_tables.h"

namespace {

using namespace twainsource;

TEST(ToneTables, ALevelCurveGivesItsEntries) {
    const struct {
        const char* what;
        SHORT gamma, inShadow, inHighlight, outShadow, outHighlight;
        int index, value;
    } cases[] = {
        {"at the shadow", 100, 10, 200, 0, 255, 10, 0},
        {"half way", 100, 10, 200, 0, 255, 105, 127},
        {"at the highlight", 100, 10, 200, 0, 255, 200, 255},
        {"past the highlight", 100, 10, 200, 0, 255, 201, 255},
        {"below the shadow", 100, 10, 200, 20, 230, 3, 20},
        {"an output range of its own", 100, 0, 255, 20, 230, 255, 230},
        {"gamma 200 lifts the middle", 200, 0, 255, 0, 255, 64, int(std::pow(64 / 255.0, 0.5) * 255)},
        {"shadow equal to highlight: the output shadow there", 100, 100, 100, 30, 220, 100, 30},
        {"shadow equal to highlight: the output highlight above", 100, 100, 100, 30, 220, 101, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BYTE table[256];
        BuildToneTable(false, table, c.gamma, c.inShadow, c.inHighlight, c.outShadow, c.outHighlight);
        EXPECT_EQ(table[c.index], c.value);
    }
}

TEST(ToneTables, GammaIsHeldWithinItsRange) {
    const struct {
        SHORT given, as;
    } cases[] = {{5, 10}, {-3, 10}, {0, 180}, {999, 999}, {2000, 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        BYTE given[256], as[256];
        BuildToneTable(false, given, c.given, 0, 255, 0, 255);
        BuildToneTable(false, as, c.as, 0, 255, 0, 255);
        EXPECT_EQ(std::memcmp(given, as, 256), 0);
    }
}

TEST(ToneTables, AutoExposureTakesTheFixedTable) {
    const struct {
        int index, value;
    } cases[] = {{0, 0}, {147, 147}, {148, 149}, {160, 165}, {184, 224}, {185, 229}, {189, 249}, {190, 255}, {255, 255}};
    BYTE table[256];
    BuildToneTable(true, table, 100, 50, 60, 10, 20);  // the curve is not looked at
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(table[c.index], c.value);
        EXPECT_EQ(kAutoExposureTable[size_t(c.index)], c.value);
    }
    for (int i = 1; i < 256; ++i) EXPECT_GE(table[i], table[i - 1]) << i;
}

}  // namespace
