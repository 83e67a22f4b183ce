// The image path's pieces on their own: the tone tables a level curve and auto exposure give, and
// the block the image filter's fgf_Run receives, read at the offsets of the 32-bit record.
#include <wingdi.h>

#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "image_path.h"
#include "native_transfer.h"
#include "place_lines.h"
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

// A 16-bit field of the block at its 32-bit offset: past the three pointer slots the native
// record lies further on by their growth.
SHORT field16(const FgfParams& p, size_t offset) {
    SHORT v;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(&p) + offset + kFgfPointerShift, sizeof v);
    return v;
}
DWORD field32(const FgfParams& p, size_t offset) {
    DWORD v;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(&p) + offset + kFgfPointerShift, sizeof v);
    return v;
}
constexpr size_t kTone = 40;  // the tone record's offset in the block

TransferSettings settingsFor(WORD pixelType) {
    TransferSettings s{};
    ResetTransferSettings(s, nullptr);
    s.pixelType = pixelType;
    s.threshold = 100;
    s.sharpness = 2;
    s.channelMode = 0;  // the band path takes it as 1 whatever it holds
    s.xResolution = s.yResolution = 300;
    s.levels[0] = LevelSet{200, 10, 100, 0, 255};
    s.levels[1] = LevelSet{250, 5, 120, 1, 254};
    s.levels[2] = LevelSet{240, 6, 130, 2, 253};
    s.levels[3] = LevelSet{230, 7, 140, 3, 252};
    s.masterGamma = 100;
    return s;
}

TEST(FilterBlock, EachPixelTypeFillsItsFieldsAtTheirOffsets) {
    const struct {
        const char* what;
        WORD pixelType;
        SHORT reduction, composition;
        DWORD mode;
        std::vector<std::pair<size_t, SHORT>> tone;  // offset within the tone record, value
    } cases[] = {
        {"RGB", TWPT_RGB, 0, kCompositionColour, kFgfColor,
         {{60, 6}, {62, 4}, {64, -1}, {162, 2}, {164, 1}, {166, 3}, {168, 1}, {170, 2}, {172, 10}, {174, 5}, {180, 10},
          {182, 200}, {184, 250}, {202, 255}, {204, 254}, {214, 0}, {216, 128}, {218, 0}, {220, 1}, {222, 120},
          {224, 130}, {226, 140}, {228, 100}, {230, 100}}},
        {"gray", TWPT_GRAY, 0, kCompositionGray, kFgfGray,
         {{60, 3}, {62, 4}, {162, 2}, {168, 1}, {170, 5}, {216, 128}, {218, 0}, {220, 5}}},
        {"line art", TWPT_BW, 0, kCompositionLineArt, kFgfBilevelThreshold,
         {{60, 0x101}, {62, 1}, {162, 1}, {164, 1}, {168, 0}, {170, 5}, {214, 0}, {216, 100}, {220, 5}}},
        {"diffusion", TWPT_BW, TWBR_DIFFUSION, kCompositionHalftone, kFgfBilevelDiffusion,
         {{60, 0x501}, {62, 1}, {168, 1}, {214, 3200}, {216, 128}}},
        {"48-bit colour", TWPT_RGB, 0, kCompositionColour48, kFgfColor48, {{60, 6}, {162, 1}, {164, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferSettings s = settingsFor(c.pixelType);
        s.bitDepthReduction = c.reduction;
        BYTE band[16] = {};
        FgfParams p;
        ASSERT_TRUE(BuildFilterParams(s, BandScan{c.composition, true, false}, band, 4, 1, p));
        EXPECT_EQ(p.source, band);
        EXPECT_EQ(p.destination, band);
        EXPECT_EQ(field32(p, 12), c.mode);
        EXPECT_EQ(field32(p, 16), 4u);
        EXPECT_EQ(field32(p, 20), 1u);
        for (const auto& [offset, value] : c.tone) EXPECT_EQ(field16(p, kTone + offset), value) << "tone " << offset;
        EXPECT_EQ(field32(p, 1396), 300u);
        EXPECT_EQ(field32(p, 1400), 300u);
    }
}

TEST(FilterBlock, ThePreviewHardwareGrayAndCorrectionFlagsAndTheMasterTable) {
    TransferSettings s = settingsFor(TWPT_GRAY);
    BYTE band[4] = {};
    FgfParams p;
    ASSERT_TRUE(BuildFilterParams(s, BandScan{kCompositionGray, true, false}, band, 4, 1, p));
    EXPECT_EQ(field32(p, 36), 0u);
    EXPECT_EQ(field32(p, 1388), 1u) << "UseHardwareGrayScale";
    EXPECT_EQ(field32(p, 1392), 0u) << "no correction handle";
    EXPECT_EQ(field32(p, 352), 0u);
    BYTE master[256];
    BuildToneTable(false, master, 100, 10, 200, 0, 255);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(&p) + 356 + kFgfPointerShift, master, 256), 0);
    EXPECT_EQ(p.tables[0][105], 127);

    int handle = 0;
    s.colourCorrection = &handle;
    ASSERT_TRUE(BuildFilterParams(s, BandScan{kCompositionColour, false, true}, band, 4, 1, p));
    EXPECT_EQ(field32(p, 36), 1u) << "the preview keeps colour output";
    EXPECT_EQ(field32(p, 1388), 0u);
    EXPECT_NE(field32(p, 1392), 0u) << "correction runs";
    EXPECT_EQ(field32(p, 12), kFgfGray) << "the preview's gray stays gray";
    ASSERT_TRUE(BuildFilterParams(s, BandScan{kCompositionColour, false, false}, band, 4, 1, p));
    EXPECT_EQ(field32(p, 12), kFgfColor) << "corrected gray is filtered as colour";

    s.colourCorrection = nullptr;
    s.autoExposure = 1;
    ASSERT_TRUE(BuildFilterParams(s, BandScan{kCompositionGray, true, false}, band, 4, 1, p));
    EXPECT_EQ(field32(p, 1384), 1u);
    EXPECT_EQ(std::memcmp(p.tables[0], kAutoExposureTable.data(), 256), 0);
    s.pixelType = TWPT_PALETTE;
    EXPECT_FALSE(BuildFilterParams(s, BandScan{kCompositionColour, true, false}, band, 4, 1, p)) << "no palette mode";
}

// Rotation 1 of a 100 x 50 frame is a 50 x 100 image; a band line longer than the image is high
// places its surplus nowhere, not on pixel 0.
TEST(PlaceLines, PositionsOutsideTheImageAreDropped) {
    constexpr DWORD W = 50, H = 100, lineWidth = 120, lines = 50;
    std::vector<BYTE> image(size_t(AlignedLineBytes(W, 8)) * H, 0x77);
    std::vector<BYTE> band(size_t(lineWidth) * lines);
    for (DWORD y = 0; y < lines; ++y)
        for (DWORD x = 0; x < lineWidth; ++x) band[size_t(y) * lineWidth + x] = BYTE(x);
    TransferSettings s{};
    s.rotation = 1;
    const PlacedImage placed{image.data(), W, H, AlignedLineBytes(W, 8), TWPT_GRAY, false};
    PlaceLines(placed, BandLines{band.data(), lineWidth, lineWidth, 0, lines, kCompositionGray}, s);
    int wrong = 0;
    for (DWORD y = 0; y < H; ++y)
        for (DWORD x = 0; x < W; ++x) wrong += image[size_t(y) * placed.stride + x] != BYTE(y);  // (W-1-y', x') <- (x', y')
    EXPECT_EQ(wrong, 0);
}

// The palette's pixels: the nearest entry of the 3-3-2 palette exactly as GetNearestPaletteIndex
// finds it in the palette the source reports.
TEST(PlaceLines, PalettePixelsTakeTheIndexGetNearestPaletteIndexGives) {
    std::vector<BYTE> logical(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(logical.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = SourcePaletteEntry(TWPT_PALETTE, i);
        lp->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    HPALETTE palette = CreatePalette(lp);
    ASSERT_NE(palette, nullptr);
    // Every level of each channel against the others at a few levels, and random pixels.
    std::vector<BYTE> pixels;
    for (int v = 0; v < 256; ++v)
        for (int o : {0, 37, 128, 255}) {
            const BYTE a = BYTE(v), b = BYTE(o);
            pixels.insert(pixels.end(), {a, b, b, b, a, b, b, b, a});
        }
    std::mt19937 random(5);
    for (int i = 0; i < 30000; ++i) pixels.push_back(BYTE(random()));
    const DWORD width = DWORD(pixels.size() / 3);
    std::vector<BYTE> image(AlignedLineBytes(width, 8));
    TransferSettings s{};
    PlaceLines(PlacedImage{image.data(), width, 1, DWORD(image.size()), TWPT_PALETTE, false},
               BandLines{pixels.data(), width, DWORD(pixels.size()), 0, 1, kCompositionColour}, s);
    int wrong = 0;
    for (DWORD x = 0; x < width; ++x) {
        const BYTE* bgr = &pixels[size_t(x) * 3];
        wrong += image[x] != GetNearestPaletteIndex(palette, RGB(bgr[2], bgr[1], bgr[0]));
    }
    EXPECT_EQ(wrong, 0);
    DeleteObject(palette);
}

}  // namespace
