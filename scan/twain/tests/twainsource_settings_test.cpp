// The scan settings record: what its reset, initialisation and the negotiated values touch and
// leave, and its range check as a table of stored values and what they become.
#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "scan_settings.h"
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
        {"an empty frame", [](ScanSettings& s) { s.scanArea = RECT{500, 100, 500, 200}; },
         [](const ScanSettings& s) { EXPECT_TRUE(same(s.scanArea, RECT{0, 0, 10199, 14030})); }},
        {"source 3 is the glass", [](ScanSettings& s) { s.scanSource = 3; },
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
        {"flags other than 0 or 1", [](ScanSettings& s) { s.negative = 5, s.inversion = -1, s.histogramValid = 1; },
         [](const ScanSettings& s) { EXPECT_EQ(s.negative, 0); EXPECT_EQ(s.inversion, 0); EXPECT_EQ(s.histogramValid, 1); }},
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

}  // namespace
