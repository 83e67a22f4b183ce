// The scan settings record's defaults, reset, initialisation, negotiated values and range check.
#include "scan_settings.h"

#include <twain.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace twainsource {

namespace {

constexpr RECT kWholeGlass{0, 0, kGlassWidth, kGlassHeight};
constexpr RECT kDefaultScanArea{0, 0, kGlassWidth, 13200};
constexpr LONG kDefaultResolution = 300;
constexpr LONG kDefaultUserResolutions[3] = {50, 125, 250};
constexpr LONG kMinResolution = 50, kMaxResolution = 9600;
constexpr SHORT kDefaultScale = 100, kMinScale = 25, kMaxScale = 400;
constexpr double kDefaultPercent = 100.0;
constexpr SHORT kDefaultThreshold = 195;
constexpr SHORT kDefaultUnits = kUnitPixels;
constexpr SHORT kDefaultZoom = 100, kMaxZoom = 800;
constexpr SHORT kMaxSignedAdjust = 128;
constexpr SHORT kMaxGamma = 1000, kDefaultGamma = 100;
constexpr LONG kFeederSource = 2;
constexpr double kCentimetresPerInch = 2.54, kPicasPerInch = 6, kPointsPerInch = 72;
constexpr LONG kMinScaledResolution = 100;  // below it the scale is not applied
// Image types 8 to 11 are compressed colour kinds (compositions 16 to 19), 12 to 15 gray (32 to 35).
constexpr SHORT kFirstCompressedColour = 8, kFirstCompressedGray = 12, kCompressedKinds = 4;
constexpr SHORT kCompressedColourCodes = 16, kCompressedGrayCodes = 32;

constexpr LevelSet kDefaultLevels{255, 0, kDefaultGamma, 0, 255};

bool flag(LONG v) { return v == 0 || v == 1; }
bool inRange(LONG v, LONG low, LONG high) { return v >= low && v <= high; }

// A frame that is empty, inverted or not wholly on the bed of height h becomes the whole bed.
// Both ends of each side are bounded, so the widths and heights taken later cannot overflow.
void checkFrame(RECT& r, LONG h) {
    if (r.top >= r.bottom || r.left >= r.right || !inRange(r.top, 0, h) || !inRange(r.bottom, 0, h) ||
        !inRange(r.left, 0, kGlassWidth) || !inRange(r.right, 0, kGlassWidth))
        r = RECT{0, 0, kGlassWidth, h};
}

UnitValue defaultUnitValue() {
    UnitValue v{};
    v.unit = kUnitPercent;
    v.percent = kDefaultPercent;
    return v;
}

// A custom size whose percentage takes the resolution out of range goes back to 100 percent.
void checkCustom(ScanSettings& s, UnitValue& v) {
    const double r = double(s.resolutionX) * v.percent * 0.01;
    if (r > kMaxResolution || !(r >= kMinResolution)) {
        v.percent = kDefaultPercent;
        s.scaleIsCustom = 0;
    }
}

}  // namespace

void ResetToneCurve(ToneCurve& c) {
    for (int i = 0; i < 256; ++i) {
        c.table[i] = BYTE(i);
        c.points[i] = -1;
    }
    c.points[0] = 0;
    c.points[255] = 255;
}

void RecomputeUnitValue(UnitValue& v, LONG side, LONG resolution) {
    v.inches = v.percent / 100.0 * side / kBedUnitsPerInch;
    v.centimetres = v.inches * kCentimetresPerInch;
    v.millimetres = v.inches * kCentimetresPerInch * 10;
    v.pixels = v.inches * resolution;
    v.picas = v.inches * kPicasPerInch;
    v.points = v.inches * kPointsPerInch;
}

void ResetScanSettings(ScanSettings& s) {
    s.scanArea = s.glassScanArea = s.feederScanArea = kDefaultScanArea;
    s.previewArea = s.glassPreviewArea = s.feederPreviewArea = kWholeGlass;
    s.imageType = kTypeColour;
    s.resolutionX = s.resolutionY = kDefaultResolution;
    s.resolutionIsUserSet = 0;
    for (int i = 0; i < 3; ++i) s.userResolutions[i][0] = s.userResolutions[i][1] = kDefaultUserResolutions[i];
    s.scalePercent = kDefaultScale;
    s.scaleIsCustom = 0;
    s.customWidth = s.customHeight = defaultUnitValue();
    s.autoExposure = 0;
    s.favouriteIndex = 0;
    s.autoCorrection = 0;
    s.signedAdjust = 0;
    s.threshold = kDefaultThreshold;
    for (LevelSet& l : s.levels) l = kDefaultLevels;
    for (ToneCurve& c : s.toneCurves) ResetToneCurve(c);
    s.sharpness = 0;
    s.rotation = 0;
    s.inversion = 0;
    s.flipVertical = 0;
    s.negative = 0;
    s.scanSource = 0;
    s.previewTool = 0;
}

void InitialiseScanSettings(ScanSettings& s) {
    s.units = kDefaultUnits;
    s.levelChannel = s.levelChannelShown = s.curveChannel = 0;
    s.rotation = 0;
    s.inversion = 0;
    s.flipVertical = 0;
    s.favouriteIndex = 0;
    s.previewWindow = nullptr;
    s.pageRect = s.levelPageRect = RECT{};
    s.histogramValid = 0;
    s.previewZoom = kDefaultZoom;
    std::memset(s.histograms, 0, sizeof s.histograms);
    ResetScanSettings(s);
}

void ApplyNegotiatedSettings(ScanSettings& s, const TransferSettings& t) {
    // An application that enabled the feeder has its originals there: the dialog opening on the
    // glass would scan the wrong sheet. The frames stay kept per source, as the Scan from list
    // keeps them.
    const LONG source = t.source != 0 ? kFeederSource : 0;
    if (t.sourceSetByApp && source != s.scanSource) {
        const bool feeder = s.scanSource >= 1;
        (feeder ? s.feederScanArea : s.glassScanArea) = s.scanArea;
        (feeder ? s.feederPreviewArea : s.glassPreviewArea) = s.previewArea;
        s.scanSource = source;
        s.scanArea = source >= 1 ? s.feederScanArea : s.glassScanArea;
        s.previewArea = source >= 1 ? s.feederPreviewArea : s.glassPreviewArea;
    }
    if (t.frameSetByApp) s.scanArea = RECT{t.frame.left, t.frame.top, t.frame.right, t.frame.bottom};
    if (t.pixelTypeSetByApp) {
        switch (t.pixelType) {
        case TWPT_BW: s.imageType = t.bitDepthReduction == TWBR_DIFFUSION ? kTypeDiffusion : kTypeLineArt; break;
        case TWPT_GRAY: s.imageType = kTypeGray; break;
        case TWPT_RGB: s.imageType = t.composition == kCompositionColour48 ? kTypeColour48 : kTypeColour; break;
        case TWPT_PALETTE: s.imageType = kTypePalette; break;
        default: break;
        }
    }
    if (t.resolutionSetByApp) {
        s.resolutionX = t.xResolution;
        s.resolutionY = t.yResolution;
    }
    s.transferMechanism = SHORT(t.xferMech);
}

void CheckLoadedSettings(ScanSettings& s) {
    if (!inRange(s.scanSource, 0, kFeederSource)) s.scanSource = 0;
    if (!inRange(s.units, kUnitInches, kUnitPoints)) s.units = kDefaultUnits;
    const LONG bed = s.scanSource == kFeederSource ? kFeederHeight : kGlassHeight;
    checkFrame(s.scanArea, bed);
    checkFrame(s.previewArea, bed);
    // The kept frames come back as the selection when the user switches the source.
    checkFrame(s.glassScanArea, kGlassHeight);
    checkFrame(s.glassPreviewArea, kGlassHeight);
    checkFrame(s.feederScanArea, kFeederHeight);
    checkFrame(s.feederPreviewArea, kFeederHeight);
    switch (s.imageType) {
    case kTypeLineArt:
    case kTypeDiffusion:
    case kTypeColour:
    case kTypeGray:
    case kTypeColour48: break;
    default: s.imageType = kTypeColour;
    }
    if (!inRange(s.resolutionX, kMinResolution, kMaxResolution) || !inRange(s.resolutionY, kMinResolution, kMaxResolution))
        s.resolutionX = s.resolutionY = kDefaultResolution;
    if (!flag(s.resolutionIsUserSet)) s.resolutionIsUserSet = 0;
    for (int i = 0; i < 3; ++i)
        for (LONG& r : s.userResolutions[i])
            if (!inRange(r, kMinResolution, kMaxResolution)) r = kDefaultUserResolutions[i];
    if (!inRange(s.scalePercent, kMinScale, kMaxScale) ||
        !inRange(LONG(int64_t(s.resolutionX) * s.scalePercent / 100), kMinResolution, kMaxResolution)) {
        s.scalePercent = kDefaultScale;
        s.scaleIsCustom = 0;
    }
    if (!flag(s.scaleIsCustom)) s.scaleIsCustom = 0;
    for (UnitValue* v : {&s.customWidth, &s.customHeight}) {
        if (!inRange(v->unit, kUnitInches, kUnitPercent)) v->unit = kUnitPercent;
        checkCustom(s, *v);
    }
    RecomputeUnitValue(s.customWidth, s.scanArea.right - s.scanArea.left, s.resolutionX);
    RecomputeUnitValue(s.customHeight, s.scanArea.bottom - s.scanArea.top, s.resolutionX);
    for (LONG* f : {&s.autoExposure, &s.autoCorrection, &s.histogramValid, &s.inversion, &s.flipVertical, &s.negative})
        if (!flag(*f)) *f = 0;
    if (!inRange(s.signedAdjust, -kMaxSignedAdjust, kMaxSignedAdjust)) s.signedAdjust = 0;
    if (!inRange(s.threshold, 0, 255)) s.threshold = kDefaultThreshold;
    for (LevelSet& l : s.levels) {
        if (!inRange(l.inHighlight, 0, 255)) l.inHighlight = 255;
        if (!inRange(l.outHighlight, 0, 255)) l.outHighlight = 255;
        if (!inRange(l.inShadow, 0, 255)) l.inShadow = 0;
        if (!inRange(l.outShadow, 0, 255)) l.outShadow = 0;
        if (!inRange(l.gamma, 0, kMaxGamma)) l.gamma = kDefaultGamma;
    }
    for (ToneCurve& c : s.toneCurves) {
        c.points[0] = 0;
        c.points[255] = 255;
        for (int i = 1; i < 255; ++i)
            if (!inRange(c.points[i], 0, 255)) c.points[i] = -1;
    }
    for (SHORT* f : {&s.sharpness, &s.rotation, &s.levelChannel, &s.levelChannelShown, &s.curveChannel})
        if (!inRange(*f, 0, 3)) *f = 0;
    if (s.previewZoom < kDefaultZoom || s.previewZoom > kMaxZoom || s.previewZoom % kDefaultZoom != 0)
        s.previewZoom = kDefaultZoom;
}

bool ApplyDialogSettings(const ScanSettings& d, TransferSettings& t) {
    t.rotation = d.rotation;
    t.inversion = d.inversion;
    t.flipVertical = d.flipVertical;
    t.sharpness = d.sharpness;
    t.channelMode = d.levelChannel;
    t.scalePercent = d.resolutionX >= kMinScaledResolution ? d.scalePercent : kDefaultScale;
    LONG resolution = LONG(int64_t(d.resolutionX) * t.scalePercent / 100);
    t.masterGamma = d.levels[0].gamma;
    std::memcpy(t.levels, d.levels, sizeof t.levels);
    for (int c = 0; c < 4; ++c) std::memcpy(t.toneTables[c], d.toneCurves[c].table, 256);
    const SHORT type = d.imageType;
    if (type == kTypeColour48 || type == kTypeLineArt || type == kTypeDiffusion) {
        // Unscaled, and without the options these types do not carry.
        t.rotation = t.sharpness = t.channelMode = 0;
        t.inversion = t.flipVertical = 0;
        resolution = d.resolutionX;
        if (type == kTypeLineArt) ResetToneSettings(t);
    }
    t.xResolution = t.yResolution = SHORT(resolution);
    switch (type) {
    case kTypeLineArt: t.pixelType = TWPT_BW, t.composition = kCompositionLineArt, t.bitDepthReduction = 0; break;
    case kTypeDiffusion:
        t.pixelType = TWPT_BW, t.composition = kCompositionHalftone, t.bitDepthReduction = TWBR_DIFFUSION;
        break;
    case kTypeColour: t.pixelType = TWPT_RGB, t.composition = kCompositionColour; break;
    case kTypePalette: t.pixelType = TWPT_PALETTE; break;
    case kTypeGray: t.pixelType = TWPT_GRAY, t.composition = kCompositionGray; break;
    case kTypeColour48: t.pixelType = TWPT_RGB, t.composition = kCompositionColour48; break;
    default:
        if (type >= kFirstCompressedColour && type < kFirstCompressedColour + kCompressedKinds) {
            t.pixelType = TWPT_RGB, t.composition = SHORT(kCompressedColourCodes + type - kFirstCompressedColour);
        } else if (type >= kFirstCompressedGray && type < kFirstCompressedGray + kCompressedKinds) {
            t.pixelType = TWPT_GRAY, t.composition = SHORT(kCompressedGrayCodes + type - kFirstCompressedGray);
        } else {
            return false;
        }
    }
    const RECT& f = d.scanArea;
    t.frame = Frame{f.left, f.top, f.right, f.bottom};
    const int64_t width = int64_t(f.right) - f.left, height = int64_t(f.bottom) - f.top;
    const bool quarter = t.rotation == 1 || t.rotation == 2;
    t.widthPixels = DWORD(std::max<int64_t>(0, (quarter ? height * t.yResolution : width * t.xResolution) / kBedUnitsPerInch));
    t.lengthLines = DWORD(std::max<int64_t>(0, (quarter ? width * t.xResolution : height * t.yResolution) / kBedUnitsPerInch));
    t.bitsPerPixel = t.pixelType == TWPT_BW ? 1 : t.pixelType == TWPT_RGB ? (t.composition == kCompositionColour48 ? 48 : 24) : 8;
    t.bytesPerLine = AlignedLineBytes(t.widthPixels, t.bitsPerPixel);
    // A page one line short of 4 GB counts as too large: the bitmap readers add a line.
    const uint64_t size = (uint64_t(t.lengthLines) + 1) * t.bytesPerLine;
    t.imageSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(uint64_t(t.lengthLines) * t.bytesPerLine);
    t.threshold = d.threshold;
    t.negative = d.negative;
    t.autoExposure = d.autoExposure;
    t.pendingXfers = d.scanSource == kFeederSource ? -1 : 1;
    t.source = d.scanSource;
    return true;
}

}  // namespace twainsource
