// The colour-correction handle: one zero-filled block that holds the preview's statistics, the
// scene decision's flags and the correction tables the bands are corrected with.
#pragma once

#include <windows.h>

#include <cstddef>

inline constexpr int kClarixLevels = 256;
inline constexpr int kClarixColourListSize = 256;
inline constexpr WORD kClarixManyColours = 255;  // distinct-colour count: more than 120 seen
inline constexpr int kClarixSaturationTableSize = 65536;

enum ClarixChannel { kClarixRed = 0, kClarixGreen = 1, kClarixBlue = 2 };

enum ClarixColourFlag : BYTE {
    kClarixNoSaturation = 0,
    kClarixFullSaturation = 1,
    kClarixPartialSaturation = 2,
};

struct ClarixHandle {
    float lightHist[kClarixLevels];
    float satHist[kClarixLevels];
    float hueHist[kClarixLevels];
    float redHist[kClarixLevels];
    float greenHist[kClarixLevels];
    float blueHist[kClarixLevels];
    BYTE lightCurve[kClarixLevels];
    BYTE levels[3][kClarixLevels];  // red, green, blue
    BYTE shadowCurve[kClarixLevels];
    BYTE satCurve[kClarixLevels];
    BYTE finalTables[3][kClarixLevels];  // red, green, blue
    WORD colourCount;
    WORD applyFlag;
    DWORD sampledCount;
    DWORD colourList[kClarixColourListSize];
    DWORD pairsCompared;
    DWORD pairsLightChanged;  // lightness differs by 3 or more
    DWORD pairsLightEqual;
    DWORD pairsHueChanged;  // hue differs by 4 or more
    DWORD pairsHueEqual;
    float satGain;
    float satBase;
    BYTE curveFlag;
    BYTE colourFlag;  // ClarixColourFlag
    WORD stepA;       // adjustment steps: no entry point sets them, the sums still use them
    WORD stepB;
    WORD wideRange;
    WORD stepC;
    BYTE mode;
    BYTE* satTable;  // 65,536 entries S x 256 + L, a block of its own, or null
};

// The record is the 32-bit library's 9,524 bytes up to its one pointer, which is native here.
inline constexpr size_t kClarixPointerFreeSize = 9520;
static_assert(offsetof(ClarixHandle, satHist) == 1024);
static_assert(offsetof(ClarixHandle, blueHist) == 5120);
static_assert(offsetof(ClarixHandle, lightCurve) == 6144);
static_assert(offsetof(ClarixHandle, levels) == 6400);
static_assert(offsetof(ClarixHandle, shadowCurve) == 7168);
static_assert(offsetof(ClarixHandle, satCurve) == 7424);
static_assert(offsetof(ClarixHandle, finalTables) == 7680);
static_assert(offsetof(ClarixHandle, colourCount) == 8448);
static_assert(offsetof(ClarixHandle, applyFlag) == 8450);
static_assert(offsetof(ClarixHandle, sampledCount) == 8452);
static_assert(offsetof(ClarixHandle, colourList) == 8456);
static_assert(offsetof(ClarixHandle, pairsCompared) == 9480);
static_assert(offsetof(ClarixHandle, pairsHueEqual) == 9496);
static_assert(offsetof(ClarixHandle, satGain) == 9500);
static_assert(offsetof(ClarixHandle, satBase) == 9504);
static_assert(offsetof(ClarixHandle, curveFlag) == 9508);
static_assert(offsetof(ClarixHandle, colourFlag) == 9509);
static_assert(offsetof(ClarixHandle, stepA) == 9510);
static_assert(offsetof(ClarixHandle, wideRange) == 9514);
static_assert(offsetof(ClarixHandle, stepC) == 9516);
static_assert(offsetof(ClarixHandle, mode) == 9518);
static_assert(offsetof(ClarixHandle, satTable) == kClarixPointerFreeSize);
static_assert(sizeof(ClarixHandle) == kClarixPointerFreeSize + sizeof(void*));
static_assert(kClarixPointerFreeSize + 4 == 9524, "the 32-bit record");
