// TransferSettings: the one negotiated record from which every transfer takes its parameters,
// set through capabilities (or, later, from the scan dialog), with its defaults and the
// invariants its setters keep.
#pragma once

#include <windows.h>

#include <cstdint>

namespace twainsource {

// Lengths on the scanner bed are in 1/1200 inch.
constexpr int kBedUnitsPerInch = 1200;
constexpr LONG kGlassWidth = 10199;
constexpr LONG kGlassHeight = 14030;

// The device's image composition codes (its vocabulary, not the protocol's).
constexpr SHORT kCompositionLineArt = 0;
constexpr SHORT kCompositionHalftone = 1;
constexpr SHORT kCompositionGray = 2;
constexpr SHORT kCompositionColour = 5;
constexpr SHORT kCompositionGray16 = 0x4002;
constexpr SHORT kCompositionColour48 = 0x4005;

struct LevelSet {
    SHORT inHighlight;
    SHORT inShadow;
    SHORT gamma;  // x 100
    SHORT outShadow;
    SHORT outHighlight;
};

struct Frame {
    LONG left, top, right, bottom;
};

struct TransferSettings {
    LONG frameSetByApp;
    LONG pixelTypeSetByApp;
    LONG resolutionSetByApp;
    WORD xferMech;
    WORD pixelFlavor;
    WORD planarChunky;
    WORD compression;
    float physicalWidth;   // inch
    float physicalHeight;  // inch
    WORD units;
    WORD sessionOpen;
    WORD pixelType;
    WORD bitDepthBw, bitDepthGray, bitDepthRgb, bitDepthPalette;
    WORD bitOrder;
    WORD supportedSize;
    SHORT xResolution, yResolution;
    SHORT pendingXfers;  // -1: as long as the feeder has originals
    WORD imageFileFormat;
    WORD indicators;
    WORD uiControllable;
    DWORD bytesPerLine;
    char fileName[256];
    DWORD widthPixels;
    DWORD lengthLines;
    SHORT bitsPerPixel;
    DWORD imageSize;  // 0xFFFFFFFF when it does not fit 32 bits
    Frame frame;
    SHORT bitDepthReduction;
    LONG autoExposure;
    SHORT threshold;
    SHORT channelMode;
    LevelSet levels[4];  // master, red, green, blue
    BYTE toneTables[4][256];
    SHORT sharpness;
    SHORT rotation;
    LONG inversion;
    LONG flipVertical;
    LONG negative;
    HANDLE colourCorrection;
    SHORT scalePercent;
    LONG source;  // 0 glass, 1 feeder one sheet, 2 feeder
    SHORT masterGamma;
    SHORT composition;
    LONG feederLoaded;
    // Set when the application chose glass or feeder (CAP_FEEDERENABLED): the dialog then opens
    // on that source.
    LONG sourceSetByApp;
};

// The defaults every successful open starts from; `module` names the default transfer file
// (the module's path with its extension replaced by "tmp").
void ResetTransferSettings(TransferSettings& s, HMODULE module);
// The default transfer file: the module's path with its extension replaced by "tmp", or empty.
void DefaultTransferFileName(HMODULE module, char name[256]);
// The four levels and tone tables back to identity.
void ResetToneSettings(TransferSettings& s);
// DWORD-aligned bytes of a line of `pixels` pixels at `bitsPerPixel`.
DWORD AlignedLineBytes(DWORD pixels, int bitsPerPixel);
// widthPixels and lengthLines from the frame and resolutions, then bytesPerLine and imageSize.
void RecomputeGeometry(TransferSettings& s);
// bytesPerLine and imageSize from widthPixels, lengthLines and bitsPerPixel.
void RecomputeSizes(TransferSettings& s);

}  // namespace twainsource
