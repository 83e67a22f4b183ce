// The records the photo enhancement chain shares: the shooting information that steers every
// stage, the switches and tuning blocks its caller may give, the photo-test counters, the form
// of image every stage accepts, and the YCbCr-to-RGB matrix its measuring stages work through.
// The records are byte-exact because callers fill them as blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RstMatrix.h"

class RstHeader;
class RstRead;

// -1 in an integer field: not recorded; no code matches it.
constexpr int32_t kBrivoNotRecorded = -1;
// The exposure bias quotient that says no bias was recorded.
constexpr int32_t kBrivoNoBias = -99999;

enum BrivoSceneType : int32_t {
    kBrivoSceneStandard = 0,
    kBrivoSceneLandscape = 1,
    kBrivoScenePortrait = 2,
    kBrivoSceneNight = 3,
};

// The shooting information, Exif's codes. The default holds "not recorded" everywhere and the
// bias as the reduced fraction -99999/1.
struct BrivoExifInfo {
    int32_t bypass = kBrivoNotRecorded;  // 1: the chain builds nothing
    int32_t sceneType = kBrivoNotRecorded;
    int32_t gainControl = kBrivoNotRecorded;
    int32_t flash = kBrivoNotRecorded;
    int32_t biasMode = kBrivoNotRecorded;
    int32_t exposureBiasNum = kBrivoNoBias;
    int32_t exposureBiasDen = 1;
    int32_t whiteBalance = kBrivoNotRecorded;
    int32_t reserved32 = kBrivoNotRecorded;
    int32_t contrast = kBrivoNotRecorded;  // 1, 2: the camera already changed it
    int32_t saturation = kBrivoNotRecorded;
    int32_t sharpness = kBrivoNotRecorded;
};
static_assert(sizeof(BrivoExifInfo) == 48);
static_assert(offsetof(BrivoExifInfo, sceneType) == 4);
static_assert(offsetof(BrivoExifInfo, biasMode) == 16);
static_assert(offsetof(BrivoExifInfo, exposureBiasDen) == 24);
static_assert(offsetof(BrivoExifInfo, whiteBalance) == 28);
static_assert(offsetof(BrivoExifInfo, contrast) == 36);
static_assert(offsetof(BrivoExifInfo, sharpness) == 44);

// Which optional stages the chain holds; nonzero: in. The core correction always is.
struct BrivoStageSwitches {
    uint8_t noise = 1;
    uint8_t memorizedColor = 1;
    uint8_t sharpness = 1;
};
static_assert(sizeof(BrivoStageSwitches) == 3);

// The core correction's constants. A scene set is brightness, saturation, contrast-up,
// contrast-down.
struct BrivoCoreTuning {
    int32_t photoTest = 0;
    float brightnessStep = 0;
    float saturationStep = 0;
    float contrastUpStep = 0;
    float contrastDownStep = 0;
    int32_t marginStep = 0;
    float sceneOther[4] = {30, 0.3f, 30, 15};
    float scenePortrait[4] = {40, 0.2f, 30, 0};
    float sceneLandscape[4] = {40, 0.5f, 30, 10};
    float sceneNight[4] = {15, 0, 0, 25};
    float brightnessPeak = 80;
    float brightnessLow = 10;
    float brightnessHigh = 140;
    float highlightKnee = 170;
    float highlightFactor = 0.2f;
    float saturationPeak = 30;
    float saturationLimit = 160;
    float darkReference = 0.25f;
    int32_t reserved120 = 20;
    float biasScale = 30;
    int32_t marginBase = 20;
};
static_assert(sizeof(BrivoCoreTuning) == 132);
static_assert(offsetof(BrivoCoreTuning, marginStep) == 20);
static_assert(offsetof(BrivoCoreTuning, sceneOther) == 24);
static_assert(offsetof(BrivoCoreTuning, sceneNight) == 72);
static_assert(offsetof(BrivoCoreTuning, brightnessPeak) == 88);
static_assert(offsetof(BrivoCoreTuning, darkReference) == 116);
static_assert(offsetof(BrivoCoreTuning, biasScale) == 124);
static_assert(offsetof(BrivoCoreTuning, marginBase) == 128);

// The sky correction's constants.
struct BrivoSkyTuning {
    int32_t blockPixels = 25;
    float targetRedRatio = 0.41666666f;
    float targetGreenRatio = 0.58333331f;
    float hueCloseness = 2500;
    float lumaCloseness = 22500;
    float radius = 76.5f;
    int32_t sceneFlags = 2;  // only the low byte is read
    int32_t minBlueSum = 3750;
    int32_t minBlueExcess = 375;
};
static_assert(sizeof(BrivoSkyTuning) == 36);
static_assert(offsetof(BrivoSkyTuning, radius) == 20);
static_assert(offsetof(BrivoSkyTuning, sceneFlags) == 24);
static_assert(offsetof(BrivoSkyTuning, minBlueExcess) == 32);

// The sharpening's constants; levels 1 to 5 at indices 0 to 4.
struct BrivoSharpnessTuning {
    float clipStart = 0.3f;
    float clipSize = 0.4f;
    float levelGain[5] = {0.5f, 0.6f, 0.7f, 0.9f, 1.1f};
    int32_t levelDeadZone[5] = {5, 4, 3, 3, 3};
    uint8_t analyse = 1;  // 1: measure the detail, else choose by size
    uint8_t reserved49[3] = {0, 0, 0};
};
static_assert(sizeof(BrivoSharpnessTuning) == 52);
static_assert(offsetof(BrivoSharpnessTuning, levelGain) == 8);
static_assert(offsetof(BrivoSharpnessTuning, levelDeadZone) == 28);
static_assert(offsetof(BrivoSharpnessTuning, analyse) == 48);

// Neighbouring pixel pairs of the reduced copy, for the photo test.
struct PhotoCounts {
    uint32_t pairs = 0;
    uint32_t lightnessVarying = 0;  // lightness differs by 3 to 40
    uint32_t lightnessEqual = 0;
    uint32_t hueVarying = 0;  // hue differs by more than 2
    uint32_t hueEqual = 0;
};
static_assert(sizeof(PhotoCounts) == 20);

// The image every stage accepts: 8-bit, three samples, the YCbCr instance itself, raw lines of
// plain unsigned components; with no_colormap also without a map.
bool brivo_source_image(const RstHeader& header, bool no_colormap);

// Reports -2 for no source and -3 for another image under text; true when the source passes.
bool brivo_check_source(RstRead* source, const char* text, bool no_colormap);

// Y, Cb, Cr in 0..1 with the chroma centred on 0.5, to R, G, B in 0..1 (affine 4 x 4): the form
// RstTransformColorMatrix applies.
const RstMatrixD& brivo_ycc_to_rgb();
// The same with its constants for 8-bit values (scaled by 255).
const RstMatrixD& brivo_ycc_to_rgb_8bit();

// The longer side of the reduced copies the measuring stages work on.
constexpr uint32_t kBrivoReducedSide = 320;

// Splits source into the branch that is corrected and the branch that is measured, with a
// page buffer or, when the source can be read again, without. False (nothing left to release
// but source) when the divider cannot be made or read.
bool brivo_split(RstRead* source, bool page_buffer, RstRead*& image, RstRead*& analysis);

// The analysis branch scaled so that its longer side is 320 pixels, each side at least one
// (height by dropping or repeating lines, then width by nearest neighbour).
RstRead* brivo_reduce(RstRead* analysis);
