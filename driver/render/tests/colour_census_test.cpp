// The page colour census and the page colour-mode questions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brush.h"
#include "colour_census.h"
#include "drvpdev.h"
#include "raster_codec.h"

TEST(Census, ListsColoursUpToItsLimit) {
    struct Case {
        const char* name;
        DWORD mode;
        WORD max;
        std::vector<DWORD> colours;
        DWORD enabled;
        WORD count;
    } cases[] = {
        {"limit passed at blue", 1, 2, {0xFF0000, 0x00FF00, 0x0000FF}, 0, 3},
        {"repeats count once", 1, 2, {0xFF0000, 0xFF0000, 0x00FF00}, 1, 2},
        {"white not counted in mode 0", 0, 1, {0xFFFFFF, 0xFFFFFF, 0x123456}, 1, 1},
        {"white counted in mode 1", 1, 1, {0xFFFFFF, 0x123456}, 0, 2},
        {"greys are black in mode 2", 2, 1, {0x808080, 0x000000, 0x101010, 0xFFFFFF}, 1, 1},
        {"limit 0", 1, 0, {0x000001}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourCensus census;
        ASSERT_EQ(Census_Reset(&census, 1, c.max, c.mode), 0);
        for (DWORD colour : c.colours) ASSERT_EQ(Census_Add(&census, colour), 0);
        EXPECT_EQ(census.enabled, c.enabled);
        EXPECT_EQ(census.count, c.count);
    }
    ColourCensus census;
    ASSERT_EQ(Census_Reset(&census, 1, 3, 2), 0);
    ASSERT_EQ(Census_Add(&census, 0x808080), 0);
    EXPECT_EQ(census.colours[0], 0u);
    EXPECT_EQ(census.colours[1], kCensusWhite);
    // A limit of 16 is refused and the census stays as it was.
    EXPECT_EQ(Census_Reset(&census, 1, 16, 0), -1);
    EXPECT_EQ(census.max, 3);
    EXPECT_EQ(census.count, 1);
    census.mode = 7;
    EXPECT_EQ(Census_Add(&census, 1), -1);
    EXPECT_EQ(Census_Add(nullptr, 1), -1);
    ASSERT_EQ(Census_Stop(&census), 0);
    EXPECT_EQ(Census_Add(&census, 1), 0);  // a stopped census takes nothing
}

TEST(Census, ImagesAddTheirPixels) {
    const BYTE rgbPalette[6] = {255, 0, 0, 0, 0, 255};
    const BYTE greyPalette[16] = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    struct Case {
        const char* name;
        std::vector<BYTE> bits;
        DWORD width, height;
        WORD bpp;
        int colour;
        const BYTE* palette;
        std::vector<DWORD> expected;
    } cases[] = {
        {"1 bit colour", {0x80, 0x00}, 3, 2, 1, 1, rgbPalette, {0x0000FF, 0xFF0000}},
        {"4 bit grey", {0x1F, 0x10}, 3, 1, 4, 0, greyPalette, {0x111111, 0xFFFFFF}},
        {"8 bit grey", {3, 3, 5}, 3, 1, 8, 0, greyPalette, {0x333333, 0x555555}},
        {"24 bit colour", {1, 2, 3, 1, 2, 3, 9, 8, 7}, 3, 1, 24, 1, nullptr, {0x010203, 0x090807}},
        {"24 bit grey bytes", {7, 7, 9}, 3, 1, 24, 0, nullptr, {0x070707, 0x090909}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourCensus census;
        ASSERT_EQ(Census_Reset(&census, 1, 15, 1), 0);
        ASSERT_EQ(Census_AddImage(&census, c.bits.data(), c.width, c.height, c.bpp, c.colour, c.palette), 0);
        ASSERT_EQ(census.count, c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(census.colours[i], c.expected[i]);
    }
    ColourCensus census;
    ASSERT_EQ(Census_Reset(&census, 1, 15, 1), 0);
    const BYTE bits[1] = {0};
    EXPECT_EQ(Census_AddImage(&census, bits, 1, 1, 2, 0, greyPalette), -1);
    (void)Census_Stop(&census);  // what a stopped census refuses is the check
    EXPECT_EQ(Census_AddImage(&census, bits, 1, 1, 8, 0, greyPalette), -1);
}

// A 24-bit image's pixels reach the census as each pixel added in turn would leave it: flat
// stretches of every length around the sixteen pixels skipped at once, colours that come back,
// and every mode and limit.
TEST(Census, ImageColoursCountAsPixelByPixel) {
    std::mt19937 random(61);
    for (const DWORD mode : {0u, 1u, 2u})
        for (const WORD max : {WORD(2), WORD(15)})
            for (int trial = 0; trial < 40; ++trial) {
                std::vector<BYTE> pixels;
                const DWORD width = 1 + random() % 90, height = 1 + random() % 4;
                const BYTE levels[5] = {0, 0x40, 0x80, 0xC0, 0xFF};
                while (pixels.size() < size_t(width) * height * 3) {
                    const size_t run = random() % 3 == 0 ? random() % 40 : 1 + random() % 3;
                    const BYTE rgb[3] = {levels[random() % 5], levels[random() % 5], random() % 2 ? BYTE(0xFF) : levels[random() % 5]};
                    for (size_t k = 0; k < run; ++k) pixels.insert(pixels.end(), rgb, rgb + 3);
                }
                pixels.resize(size_t(width) * height * 3);
                ColourCensus expected;
                ASSERT_EQ(Census_Reset(&expected, 1, max, mode), 0);
                for (size_t i = 0; i < size_t(width) * height && expected.enabled; ++i)
                    (void)Census_Add(&expected, DWORD(pixels[3 * i]) | DWORD(pixels[3 * i + 1]) << 8 |
                                                    DWORD(pixels[3 * i + 2]) << 16);
                DrvPdev pdev{};
                ASSERT_EQ(Census_Reset(&pdev.census, 1, max, mode), 0);
                ASSERT_EQ(Image_AnalyseColours(&pdev, pixels.data(), width, height, nullptr, 0, kRasterRgb24, 24), 0);
                EXPECT_EQ(pdev.census.enabled, expected.enabled) << mode << " " << max << " " << trial;
                EXPECT_EQ(pdev.census.count, expected.count) << mode << " " << max << " " << trial;
                for (int i = 0; i < 16; ++i) EXPECT_EQ(pdev.census.colours[i], expected.colours[i]);
            }
}

TEST(Census, MergeAndColourSpaceCode) {
    ColourCensus a, b;
    ASSERT_EQ(Census_Reset(&a, 1, 3, 1), 0);
    ASSERT_EQ(Census_Reset(&b, 1, 3, 1), 0);
    // The merged count below checks the adds.
    (void)Census_Add(&a, 1);
    (void)Census_Add(&b, 1);
    (void)Census_Add(&b, 2);
    EXPECT_EQ(Census_Merge(&a, &b), 0);
    EXPECT_EQ(a.count, 2);
    int code = 0;
    ASSERT_EQ(Census_ColourSpaceCode(&a, 2, &code), 0);
    EXPECT_EQ(code, 2 * 16 + 2);
    ASSERT_EQ(Census_ColourSpaceCode(&a, 1, &code), 0);
    EXPECT_EQ(code, 1);
    (void)Census_Stop(&a);  // the code of a stopped census is the check
    ASSERT_EQ(Census_ColourSpaceCode(&a, 2, &code), 0);
    EXPECT_EQ(code, 2);
}

TEST(PageColour, DecidedOnlyOnAnOpenSide) {
    DrvPdev pdev{};
    EXPECT_EQ(Page_ColourSettled(&pdev), 1);
    EXPECT_EQ(Page_ForceColour(&pdev), -1);
    pdev.jobFlags = kJobSheetOpen | kJobBegun | kJobSideOpen;
    EXPECT_EQ(Page_ColourSettled(&pdev), 0);
    EXPECT_EQ(Page_ColourUndecided(&pdev), 1);
    pdev.jobLayout.grey = 1;
    EXPECT_EQ(Page_ColourUndecided(&pdev), 0);
    ASSERT_EQ(Page_ForceColour(&pdev), 0);
    EXPECT_EQ(pdev.pageColourMode, 2u);
    EXPECT_EQ(Page_ColourSettled(&pdev), 1);
    EXPECT_EQ(Page_ForceColour(&pdev), -1);
}
