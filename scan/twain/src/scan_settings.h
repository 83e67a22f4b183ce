// ScanSettings: the one record the scan dialog, its pages, the preview and the transfer share,
// with its defaults, its reset and initialisation, the values taken over from negotiation and
// the range check of a record read back from the registry.
#pragma once

#include <windows.h>

#include "transfer_settings.h"

namespace twainsource {

constexpr LONG kFeederHeight = 16799;  // usable height of the feeder, 1/1200 inch

// Display and entry units of the dialog, and the percentage a UnitValue may be held in.
enum Unit : SHORT { kUnitInches, kUnitCentimetres, kUnitMillimetres, kUnitPixels, kUnitPicas, kUnitPoints, kUnitPercent };

// Image types of the dialog.
constexpr SHORT kTypeLineArt = 0, kTypeDiffusion = 3, kTypeColour = 4, kTypePalette = 5, kTypeGray = 6,
                kTypeColour48 = 7;

// One length held in every unit, all computed from the percentage.
struct UnitValue {
    SHORT unit;
    double inches, centimetres, millimetres, pixels, picas, points;
    double percent;
};

struct ChannelHistogram {
    LONG bins[256];
};

// A look-up table and its control points by input level (-1: no point).
struct ToneCurve {
    BYTE table[256];
    LONG points[256];
};

struct ScanSettings {
    SHORT units;
    RECT scanArea, previewArea, glassScanArea, feederScanArea, glassPreviewArea, feederPreviewArea;
    SHORT imageType;
    LONG resolutionX, resolutionY;
    LONG resolutionIsUserSet;
    LONG userResolutions[3][2];
    SHORT scalePercent;
    LONG scaleIsCustom;
    UnitValue customWidth, customHeight;
    LONG autoExposure;
    SHORT favouriteIndex;
    LONG autoCorrection;
    SHORT signedAdjust;
    SHORT threshold;
    LevelSet levels[4];
    LONG histogramValid;
    ChannelHistogram histograms[4];
    ToneCurve toneCurves[4];
    SHORT sharpness;
    SHORT rotation;
    LONG inversion;
    LONG flipVertical;
    LONG negative;
    SHORT levelChannel, levelChannelShown, curveChannel;
    HWND previewWindow;
    SHORT previewTool;
    SHORT previewZoom;
    RECT pageRect, levelPageRect;
    LONG scanSource;  // 0 glass, 2 feeder
    SHORT transferMechanism;
    char favouriteName[26];
    void* previewImage;
};

static_assert(sizeof(UnitValue) == 64 && sizeof(ToneCurve) == 1280 && sizeof(LevelSet) == 10);

// The Defaults buttons' reset: every field but units, the preview zoom and the histograms.
void ResetScanSettings(ScanSettings& s);
// A record for a dialog opening without a stored one: the run-time fields cleared, then the reset.
void InitialiseScanSettings(ScanSettings& s);
// What the application negotiated: the source (glass or feeder, each with its kept frames), the
// frame, image type and resolutions it set, and always the transfer mechanism.
void ApplyNegotiatedSettings(ScanSettings& s, const TransferSettings& t);
// The range check of a record read back: each field out of its range back to its default.
void CheckLoadedSettings(ScanSettings& s);
// The dialog's settings copied into the transfer's when the user presses Scan: rotation and the
// image options, the scaled resolution, levels and tables, the pixel type and composition of
// the image type, the geometry (width and lines exchanged by a quarter turn), threshold,
// negative, auto exposure and the source. False for an unknown image type, the fields before
// the type's copied.
bool ApplyDialogSettings(const ScanSettings& d, TransferSettings& t);
// The six lengths of `v` from its percentage, for a frame side of `side` bed units at
// `resolution` dpi (pixels).
void RecomputeUnitValue(UnitValue& v, LONG side, LONG resolution);
// The identity curve: table[i] = i, points only at 0 and 255.
void ResetToneCurve(ToneCurve& c);

}  // namespace twainsource
