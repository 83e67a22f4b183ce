// The TWAIN data source's fixed auto-exposure table, which imgfilter also applies as its
// background deletion: levels up to the knee stay, levels from the white point become white,
// and the levels between climb to white in the table's own steps. One definition for both
// deliverables.
#pragma once

#include <windows.h>

#include <array>

constexpr int kFgfExposureKnee = 147;
constexpr int kFgfExposureWhite = 190;

namespace fgf_detail {
// Entries 148 to 189: the steps up to white.
constexpr BYTE kExposureSteps[kFgfExposureWhite - kFgfExposureKnee - 1] = {
    149, 150, 151, 152, 154, 155, 156, 158, 159, 160, 162, 163, 165, 167, 168, 170, 172, 174, 175, 177, 179,
    181, 184, 186, 188, 190, 193, 195, 198, 201, 204, 207, 210, 213, 217, 220, 224, 229, 233, 238, 243, 249};

constexpr std::array<BYTE, 256> exposureTable() {
    std::array<BYTE, 256> v{};
    for (int i = 0; i < 256; ++i)
        v[size_t(i)] = i <= kFgfExposureKnee ? BYTE(i)
                       : i < kFgfExposureWhite ? kExposureSteps[i - kFgfExposureKnee - 1]
                                               : BYTE(255);
    return v;
}
}  // namespace fgf_detail

inline constexpr std::array<BYTE, 256> kFgfExposureTable = fgf_detail::exposureTable();

// The table's entry for a level; levels below 0 are black and above 255 white.
constexpr BYTE fgf_exposure_level(int v) { return v < 0 ? BYTE(0) : v > 255 ? BYTE(255) : kFgfExposureTable[size_t(v)]; }
