// The TWAIN data source's auto-exposure table, which imgfilter also applies as its background
// deletion: levels up to the knee stay, levels from the white point become white, and the
// levels between rise in a straight line to white. One definition for both deliverables.
#pragma once

#include <windows.h>

constexpr int kFgfExposureKnee = 147;
constexpr int kFgfExposureWhite = 190;

constexpr BYTE fgf_exposure_level(int v) {
    if (v <= kFgfExposureKnee) return BYTE(v < 0 ? 0 : v);
    if (v >= kFgfExposureWhite) return 255;
    const int rise = 255 - kFgfExposureKnee, run = kFgfExposureWhite - kFgfExposureKnee;
    return BYTE(kFgfExposureKnee + ((v - kFgfExposureKnee) * rise + run / 2) / run);
}
