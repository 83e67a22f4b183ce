// The scan settings record: what its reset, initialisation and the negotiated values touch and
// leave, and its range check as a table of stored values and what they become.
#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "native_transfer.h"
#include "scan_settings.h"
#include "source_session.h"
#include "transfer_setup.h"
#include "transfer_settings.h"

namespace {

using namespace twainsource;

// A record whose every byte is `fill`, so that a field nobody set shows.
ScanSettings filled(BYTE fill) {
    ScanSettings s;
    std::memset(&s, fill, sizeof s);
    return s;
}

bool sameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }
template <class T>
bool same(const T& a, const T& b) {
    return sameBytes(&a, &b, sizeof a);
}

void expectDefaults(const ScanSettings& s) {
    EXPECT_TRUE(same(s.scanArea, RECT{0, 0, 10199, 13200}));
    EXPECT_TRUE(same(s.glassScanArea, RECT{0, 0, 10199, 13200}));
    EXPECT_TRUE(same(s.feederScanArea, RECT{0, 0, 10199, 13200}));
    for (const RECT& r : {s.previewArea, s.glassPreviewArea, s.feederPreviewArea}) EXPECT_TRUE(same(r, RECT{0, 0, 10199, 14030}));
    EXPECT_EQ(s.imageType, kTypeColour);
    EXPECT_EQ(s.resolutionX, 300);
    EXPECT_EQ(s.resolutionY, 300);
    EXPECT_EQ(s.resolutionIsUserSet, 0);
    EXPECT_EQ(s.userResolutions[0][0], 50);
    EXPECT_EQ(s.userResolutions[1][1], 125);
    EXPECT_EQ(s.userResolutions[2][0], 250);
    EXPECT_EQ(s.scalePercent, 100);
    EXPECT_EQ(s.scaleIsCustom, 0);
    EXPECT_EQ(s.customWidth.unit, kUnitPercent);
    EXPECT_EQ(s.customHeight.percent, 100.0);
    EXPECT_EQ(s.threshold, 195);
    for (const LevelSet& l : s.levels) EXPECT_TRUE(same(l, LevelSet{255, 0, 100, 0, 255}));
    for (const ToneCurve& c : s.toneCurves) {
        EXPECT_EQ(c.table[77], 77);
        EXPECT_EQ(c.points[0], 0);
        EXPECT_EQ(c.points[255], 255);
        EXPECT_EQ(c.points[128], -1);
    }
    for (LONG v : {s.autoExposure, s.autoCorrection, s.inversion, s.flipVertical, s.negative, s.scanSource}) EXPECT_EQ(v, 0);
    for (SHORT v : {s.favouriteIndex, s.signedAdjust, s.sharpness, s.rotation, s.previewTool}) EXPECT_EQ(v, 0);
}

// The reset sets what the Defaults buttons set and leaves the unit, the preview zoom, the
// histograms and the run-time fields as they were.
TEST(ScanSettingsRecord, ResetTouchesExactlyItsFields) {
    const ScanSettings before = filled(0x5A);
    ScanSettings s = before;
    ResetScanSettings(s);
    expectDefaults(s);
    EXPECT_EQ(s.units, before.units);
    EXPECT_EQ(s.previewZoom, before.previewZoom);
    EXPECT_TRUE(same(s.histograms, before.histograms));
    EXPECT_EQ(s.histogramValid, before.histogramValid);
    EXPECT_EQ(s.levelChannel, before.levelChannel);
    EXPECT_EQ(s.transferMechanism, before.transferMechanism);
    EXPECT_TRUE(same(s.favouriteName, before.favouriteName));
    EXPECT_TRUE(same(s.pageRect, before.pageRect));
    EXPECT_EQ(s.previewWindow, before.previewWindow);
}

// The initialisation clears the run-time fields, the histograms and the channels, then resets.
TEST(ScanSettingsRecord, InitialiseClearsTheRunTimeFieldsThenResets) {
    const ScanSettings before = filled(0x5A);
    ScanSettings s = before;
    InitialiseScanSettings(s);
    expectDefaults(s);
    EXPECT_EQ(s.units, kUnitPixels);
    EXPECT_EQ(s.previewZoom, 100);
    EXPECT_EQ(s.histogramValid, 0);
    EXPECT_EQ(s.histograms[3].bins[255], 0);
    EXPECT_EQ(s.levelChannel, 0);
    EXPECT_EQ(s.levelChannelShown, 0);
    EXPECT_EQ(s.curveChannel, 0);
    EXPECT_EQ(s.previewWindow, nullptr);
    EXPECT_TRUE(same(s.levelPageRect, RECT{}));
    EXPECT_EQ(s.transferMechanism, before.transferMechanism) << "the negotiation's to set";
}

// What the application set through capabilities comes in; what it did not set stays.
TEST(ScanSettingsRecord, NegotiatedValuesComeInOnlyWhereTheApplicationSetThem) {
    const struct {
        const char* what;
        WORD pixelType;
        SHORT reduction, composition;
        SHORT type;
    } types[] = {{"line art", TWPT_BW, 0, 0, kTypeLineArt},     {"diffusion", TWPT_BW, 3, 1, kTypeDiffusion},
                 {"gray", TWPT_GRAY, 0, 2, kTypeGray},          {"colour", TWPT_RGB, 0, 5, kTypeColour},
                 {"48-bit", TWPT_RGB, 0, 0x4005, kTypeColour48}, {"palette", TWPT_PALETTE, 0, 5, kTypePalette}};
    for (const auto& c : types) {
        SCOPED_TRACE(c.what);
        TransferSettings t{};
        ResetTransferSettings(t, nullptr);
        t.pixelTypeSetByApp = 1;
        t.pixelType = c.pixelType;
        t.bitDepthReduction = c.reduction;
        t.composition = c.composition;
        t.xferMech = TWSX_MEMORY;
        t.frame = Frame{100, 200, 300, 400};
        t.xResolution = t.yResolution = 600;
        ScanSettings s = filled(0);
        InitialiseScanSettings(s);
        ApplyNegotiatedSettings(s, t);
        EXPECT_EQ(s.imageType, c.type);
        EXPECT_EQ(s.transferMechanism, TWSX_MEMORY) << "always";
        EXPECT_TRUE(same(s.scanArea, RECT{0, 0, 10199, 13200})) << "the frame was not set";
        EXPECT_EQ(s.resolutionX, 300) << "the resolution was not set";
        t.frameSetByApp = t.resolutionSetByApp = 1;
        t.pixelTypeSetByApp = 0;
        s.imageType = kTypeGray;
        ApplyNegotiatedSettings(s, t);
        EXPECT_TRUE(same(s.scanArea, RECT{100, 200, 300, 400}));
        EXPECT_EQ(s.resolutionX, 600);
        EXPECT_EQ(s.resolutionY, 600);
        EXPECT_EQ(s.imageType, kTypeGray) << "the type was not set this time";
    }
}

// The source the application chose opens the dialog there, with that source's kept frames; the
// one it left alone stays the stored one.
TEST(ScanSettingsRecord, TheDialogOpensOnTheSourceTheApplicationChose) {
    const RECT glass{10, 20, 3000, 4000}, feeder{500, 0, 9000, 15000};
    const struct {
        const char* what;
        LONG storedSource;
        bool set;
        LONG appSource;
        LONG opensOn;
        RECT area;
    } cases[] = {{"feeder enabled over a stored glass", 0, true, 1, 2, feeder},
                 {"glass chosen over a stored feeder", 2, true, 0, 0, glass},
                 {"feeder enabled over a stored feeder", 2, true, 1, 2, feeder},
                 {"nothing chosen keeps the stored glass", 0, false, 1, 0, glass},
                 {"nothing chosen keeps the stored feeder", 2, false, 0, 2, feeder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanSettings s = filled(0);
        InitialiseScanSettings(s);
        s.glassScanArea = glass;
        s.feederScanArea = feeder;
        s.scanSource = c.storedSource;
        s.scanArea = c.storedSource ? feeder : glass;
        TransferSettings t{};
        ResetTransferSettings(t, nullptr);
        t.source = c.appSource;
        t.sourceSetByApp = c.set;
        ApplyNegotiatedSettings(s, t);
        EXPECT_EQ(s.scanSource, c.opensOn);
        EXPECT_TRUE(same(s.scanArea, c.area));
        // A frame the application set is taken on the source it chose.
        t.frameSetByApp = 1;
        t.frame = Frame{137, 0, 10061, 14030};
        ApplyNegotiatedSettings(s, t);
        EXPECT_EQ(s.scanSource, c.opensOn);
        EXPECT_TRUE(same(s.scanArea, RECT{137, 0, 10061, 14030}));
    }
}

// The range check of a stored record, a case at a time from the initialised record.
TEST(ScanSettingsRecord, TheRangeCheckPutsEachStoredValueInItsRange) {
    using Change = std::function<void(ScanSettings&)>;
    using Check = std::function<void(const ScanSettings&)>;
    const struct {
        const char* what;
        Change stored;
        Check becomes;
    } cases[] = {
        {"a glass frame reaching below the glass becomes the whole glass",
         [](ScanSettings& s) { s.scanArea = RECT{100, 100, 5000, 15000}; },
         [](const ScanSettings& s) { EXPECT_TRUE(same(s.scanArea, RECT{0, 0, 10199, 14030})); }},
        {"the same frame stays for the feeder",
         [](ScanSettings& s) { s.scanSource = 2, s.scanArea = RECT{100, 100, 5000, 15000}; },
         [](const ScanSettings& s) { EXPECT_TRUE(same(s.scanArea, RECT{100, 100, 5000, 15000})); }},
        {"a feeder frame past its 16799 becomes the whole feeder",
         [](ScanSettings& s) { s.scanSource = 2, s.previewArea = RECT{0, 0, 100, 16800}; },
         [](const ScanSettings& s) { EXPECT_TRUE(same(s.previewArea, RECT{0, 0, 10199, 16799})); }},
        {"a negative origin becomes the whole glass", [](ScanSettings& s) { s.scanArea = RECT{-2147483647 - 1, -5, 5000, 6000}; },
         [](const ScanSettings& s) {
             EXPECT_TRUE(same(s.scanArea, RECT{0, 0, 10199, 14030}));
             EXPECT_DOUBLE_EQ(s.customWidth.inches, 10199.0 / 1200);
         }},
        {"kept frames off the bed become the whole bed of their source",
         [](ScanSettings& s) {
             s.glassScanArea = RECT{0, -1, 100, 100}, s.feederScanArea = RECT{-1, 0, 100, 100};
             s.glassPreviewArea = RECT{0, 0, 100, 14031}, s.feederPreviewArea = RECT{0, 0, 100, 16799};
         },
         [](const ScanSettings& s) {
             EXPECT_TRUE(same(s.glassScanArea, RECT{0, 0, 10199, 14030}));
             EXPECT_TRUE(same(s.feederScanArea, RECT{0, 0, 10199, 16799}));
             EXPECT_TRUE(same(s.glassPreviewArea, RECT{0, 0, 10199, 14030}));
             EXPECT_TRUE(same(s.feederPreviewArea, RECT{0, 0, 100, 16799}));
         }},
        {"an empty frame", [](ScanSettings& s) { s.scanArea = RECT{500, 100, 500, 200}; },
         [](const ScanSettings& s) { EXPECT_TRUE(same(s.scanArea, RECT{0, 0, 10199, 14030})); }},
        {"source 3 is the glass", [](ScanSettings& s) { s.scanSource = 3; },
         [](const ScanSettings& s) { EXPECT_EQ(s.scanSource, 0); }},
        {"source -1 is the glass", [](ScanSettings& s) { s.scanSource = -1; },
         [](const ScanSettings& s) { EXPECT_EQ(s.scanSource, 0); }},
        {"type 5 becomes 4", [](ScanSettings& s) { s.imageType = kTypePalette; },
         [](const ScanSettings& s) { EXPECT_EQ(s.imageType, kTypeColour); }},
        {"type 7 stays", [](ScanSettings& s) { s.imageType = kTypeColour48; },
         [](const ScanSettings& s) { EXPECT_EQ(s.imageType, kTypeColour48); }},
        {"a resolution of 20 makes both 300", [](ScanSettings& s) { s.resolutionX = 600, s.resolutionY = 20; },
         [](const ScanSettings& s) { EXPECT_EQ(s.resolutionX, 300); EXPECT_EQ(s.resolutionY, 300); }},
        {"a user resolution of 20 takes its own default, the scan resolution unchanged",
         [](ScanSettings& s) { s.resolutionX = s.resolutionY = 600, s.userResolutions[1][0] = 20; },
         [](const ScanSettings& s) {
             EXPECT_EQ(s.userResolutions[1][0], 125);
             EXPECT_EQ(s.userResolutions[1][1], 125);
             EXPECT_EQ(s.resolutionX, 600);
         }},
        {"9600 dpi at 200 % goes back to 100 %",
         [](ScanSettings& s) { s.resolutionX = s.resolutionY = 9600, s.scalePercent = 200, s.scaleIsCustom = 1; },
         [](const ScanSettings& s) { EXPECT_EQ(s.scalePercent, 100); EXPECT_EQ(s.scaleIsCustom, 0); }},
        {"a scale below 25 % goes back to 100 % though the scaled resolution fits",
         [](ScanSettings& s) { s.resolutionX = s.resolutionY = 9600, s.scalePercent = 1; },
         [](const ScanSettings& s) { EXPECT_EQ(s.scalePercent, 100); }},
        {"a scale of 400 % stays", [](ScanSettings& s) { s.resolutionX = s.resolutionY = 600, s.scalePercent = 400; },
         [](const ScanSettings& s) { EXPECT_EQ(s.scalePercent, 400); }},
        {"a custom size's unknown unit becomes percent",
         [](ScanSettings& s) { s.customWidth.unit = 7, s.customHeight.unit = -1; },
         [](const ScanSettings& s) { EXPECT_EQ(s.customWidth.unit, kUnitPercent); EXPECT_EQ(s.customHeight.unit, kUnitPercent); }},
        {"a custom width beyond 9600 dpi goes back to 100 percent and recomputes",
         [](ScanSettings& s) { s.resolutionX = 4800, s.customWidth.percent = 300, s.scaleIsCustom = 1; },
         [](const ScanSettings& s) {
             EXPECT_EQ(s.customWidth.percent, 100.0);
             EXPECT_EQ(s.scaleIsCustom, 0);
             EXPECT_DOUBLE_EQ(s.customWidth.inches, 10199.0 / 1200);
             EXPECT_DOUBLE_EQ(s.customWidth.pixels, 10199.0 / 1200 * 4800);
             EXPECT_DOUBLE_EQ(s.customHeight.points, 13200.0 / 1200 * 72);
         }},
        {"units 7 become pixels", [](ScanSettings& s) { s.units = 7; },
         [](const ScanSettings& s) { EXPECT_EQ(s.units, kUnitPixels); }},
        {"threshold 300 becomes 195", [](ScanSettings& s) { s.threshold = 300; },
         [](const ScanSettings& s) { EXPECT_EQ(s.threshold, 195); }},
        {"signedAdjust 200 becomes 0, -128 stays", [](ScanSettings& s) { s.signedAdjust = 200, s.autoExposure = 2; },
         [](const ScanSettings& s) { EXPECT_EQ(s.signedAdjust, 0); EXPECT_EQ(s.autoExposure, 0); }},
        {"flags other than 0 or 1", [](ScanSettings& s) { s.negative = 5, s.inversion = -1, s.flipVertical = 2, s.histogramValid = 1; },
         [](const ScanSettings& s) {
             EXPECT_EQ(s.negative, 0); EXPECT_EQ(s.inversion, 0); EXPECT_EQ(s.flipVertical, 0); EXPECT_EQ(s.histogramValid, 1);
         }},
        {"a gamma of 1001 becomes 100, levels outside 0 to 255 their ends",
         [](ScanSettings& s) { s.levels[2] = LevelSet{300, -1, 1001, 256, -5}; },
         [](const ScanSettings& s) { EXPECT_TRUE(same(s.levels[2], LevelSet{255, 0, 100, 0, 255})); }},
        {"tone points 1 to 254 outside 0 to 255 become -1, the ends 0 and 255",
         [](ScanSettings& s) {
             s.toneCurves[1].points[0] = 7, s.toneCurves[1].points[255] = 9, s.toneCurves[1].points[40] = 256;
             s.toneCurves[1].points[41] = -7, s.toneCurves[1].points[42] = 200;
         },
         [](const ScanSettings& s) {
             const ToneCurve& c = s.toneCurves[1];
             EXPECT_EQ(c.points[0], 0); EXPECT_EQ(c.points[255], 255); EXPECT_EQ(c.points[40], -1);
             EXPECT_EQ(c.points[41], -1); EXPECT_EQ(c.points[42], 200);
         }},
        {"channels and rotation outside 0 to 3", [](ScanSettings& s) { s.rotation = 4, s.curveChannel = -1, s.sharpness = 3; },
         [](const ScanSettings& s) { EXPECT_EQ(s.rotation, 0); EXPECT_EQ(s.curveChannel, 0); EXPECT_EQ(s.sharpness, 3); }},
        {"previewZoom 150 becomes 100, 800 stays", [](ScanSettings& s) { s.previewZoom = 150, s.levelChannel = 2; },
         [](const ScanSettings& s) { EXPECT_EQ(s.previewZoom, 100); EXPECT_EQ(s.levelChannel, 2); }},
        {"previewZoom 800 stays", [](ScanSettings& s) { s.previewZoom = 800; },
         [](const ScanSettings& s) { EXPECT_EQ(s.previewZoom, 800); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScanSettings s = filled(0);
        InitialiseScanSettings(s);
        c.stored(s);
        CheckLoadedSettings(s);
        c.becomes(s);
    }
}

// A dialog record of the given type with every option set, 300 dpi at 200 percent.
ScanSettings dialogOf(SHORT type) {
    ScanSettings d = filled(0);
    InitialiseScanSettings(d);
    d.imageType = type;
    d.rotation = 3;
    d.inversion = d.flipVertical = d.negative = 1;
    d.sharpness = 2;
    d.levelChannel = 1;
    d.scalePercent = 200;
    d.levels[0] = LevelSet{200, 10, 150, 5, 250};
    d.toneCurves[2].table[9] = 99;
    d.threshold = 77;
    d.scanArea = RECT{0, 0, 1200, 2400};
    return d;
}

// Each image type's pixel type, composition and bit depth reduction; line art, diffusion and
// 48-bit colour without rotation, mirror, flip, sharpness, channel mode and scale, line art
// also with identity levels and tables.
TEST(DialogSettings, EachImageTypeGivesItsPixelTypeAndComposition) {
    const struct {
        SHORT type;
        WORD pixelType;
        SHORT composition, reduction, bits;
        bool plain;
    } cases[] = {{0, TWPT_BW, 0, 0, 1, true},          {3, TWPT_BW, 1, 3, 1, true},        {4, TWPT_RGB, 5, 9, 24, false},
                 {5, TWPT_PALETTE, 42, 9, 8, false},    {6, TWPT_GRAY, 2, 9, 8, false},     {7, TWPT_RGB, 0x4005, 9, 48, true},
                 {8, TWPT_RGB, 16, 9, 24, false},       {11, TWPT_RGB, 19, 9, 24, false},   {12, TWPT_GRAY, 32, 9, 8, false},
                 {15, TWPT_GRAY, 35, 9, 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TransferSettings t{};
        ResetTransferSettings(t, nullptr);
        t.composition = 42;
        t.bitDepthReduction = 9;
        ASSERT_TRUE(ApplyDialogSettings(dialogOf(c.type), t));
        EXPECT_EQ(t.pixelType, c.pixelType);
        EXPECT_EQ(t.composition, c.composition);
        EXPECT_EQ(t.bitDepthReduction, c.reduction);
        EXPECT_EQ(t.bitsPerPixel, c.bits);
        EXPECT_EQ(t.rotation, c.plain ? 0 : 3);
        EXPECT_EQ(t.inversion, c.plain ? 0 : 1);
        EXPECT_EQ(t.flipVertical, c.plain ? 0 : 1);
        EXPECT_EQ(t.sharpness, c.plain ? 0 : 2);
        EXPECT_EQ(t.channelMode, c.plain ? 0 : 1);
        EXPECT_EQ(t.xResolution, c.plain ? 300 : 600);
        EXPECT_EQ(t.negative, 1);
        EXPECT_EQ(t.threshold, 77);
        const bool identity = c.type == 0;
        EXPECT_EQ(t.levels[0].inShadow, identity ? 0 : 10);
        EXPECT_EQ(t.toneTables[2][9], identity ? 9 : 99);
        EXPECT_EQ(t.masterGamma, 150);
        EXPECT_EQ(t.pendingXfers, 1);
    }
}

// The scale and the geometry: 300 dpi at 200 percent is 600 dpi that DAT_IMAGEINFO and the
// bitmap header report as 300; below 100 dpi the scale is 100; a quarter turn exchanges width
// and lines; the image size gives up once a line more would pass 32 bits; the feeder counts -1;
// an unknown type fails with what came before it copied.
TEST(DialogSettings, ScaleGeometrySizeAndSource) {
    TransferSettings t{};
    ResetTransferSettings(t, nullptr);
    ScanSettings d = dialogOf(kTypeColour);
    d.rotation = 0;
    ASSERT_TRUE(ApplyDialogSettings(d, t));
    EXPECT_EQ(t.xResolution, 600);
    EXPECT_EQ(t.yResolution, 600);
    EXPECT_EQ(t.scalePercent, 200);
    EXPECT_EQ(t.widthPixels, 600u);
    EXPECT_EQ(t.lengthLines, 1200u);
    SourceSession s;
    s.settings = t;
    TW_IMAGEINFO info{};
    ASSERT_EQ(OnImageInfo(s, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.XResolution.Whole, 300);
    EXPECT_EQ(info.YResolution.Whole, 300);
    BYTE header[40];
    WriteBitmapHeader(t, header);
    LONG pels = 0;
    std::memcpy(&pels, header + 24, 4);
    EXPECT_EQ(pels, 11811);

    d.resolutionX = d.resolutionY = 75;
    ASSERT_TRUE(ApplyDialogSettings(d, t));
    EXPECT_EQ(t.scalePercent, 100);
    EXPECT_EQ(t.xResolution, 75);

    d = dialogOf(kTypeColour);
    d.rotation = 1;
    d.scalePercent = 100;
    ASSERT_TRUE(ApplyDialogSettings(d, t));
    EXPECT_EQ(t.widthPixels, 600u) << "from the frame's height";
    EXPECT_EQ(t.lengthLines, 300u) << "from the frame's width";
    EXPECT_EQ(t.imageSize, 300u * 1800);

    // 9600 dpi gray from the feeder: 81528-byte lines (10191 bed units). 52680 lines fit 32 bits
    // but not with a line more, so the size gives up; 52672 lines are counted exactly.
    d = dialogOf(kTypeGray);
    d.rotation = 0;
    d.scalePercent = 100;
    d.resolutionX = d.resolutionY = 9600;
    d.scanSource = 2;
    d.scanArea = RECT{0, 0, 10191, 6585};
    ASSERT_TRUE(ApplyDialogSettings(d, t));
    EXPECT_EQ(t.bytesPerLine, 81528u);
    EXPECT_EQ(t.lengthLines, 52680u);
    EXPECT_LE(uint64_t(t.lengthLines) * t.bytesPerLine, 0xFFFFFFFFull);
    EXPECT_EQ(t.imageSize, 0xFFFFFFFFu);
    EXPECT_EQ(t.pendingXfers, -1) << "the feeder";
    EXPECT_EQ(t.source, 2);
    d.scanArea.bottom = 6584;
    ASSERT_TRUE(ApplyDialogSettings(d, t));
    EXPECT_EQ(t.imageSize, 52672u * 81528u);

    d = dialogOf(kTypeColour);
    d.imageType = 16;
    d.threshold = 12;
    t.threshold = 0;
    t.pixelType = TWPT_GRAY;
    EXPECT_FALSE(ApplyDialogSettings(d, t));
    EXPECT_EQ(t.xResolution, 600) << "copied before the type";
    EXPECT_EQ(t.pixelType, TWPT_GRAY) << "not set";
    EXPECT_EQ(t.threshold, 0) << "not reached";
}

}  // namespace
