// Tone tables built from a level curve, and the fixed auto-exposure table.
#include "tone_tables.h"

#include <cmath>
#include <cstring>

namespace twainsource {

namespace {

constexpr SHORT kDefaultGamma = 180, kMinGamma = 10, kMaxGamma = 999;
constexpr int kExposureKnee = 147, kExposureWhite = 190;
// Entries 148 to 189: the table's steps up to white.
constexpr BYTE kExposureSteps[kExposureWhite - kExposureKnee - 1] = {
    149, 150, 151, 152, 154, 155, 156, 158, 159, 160, 162, 163, 165, 167, 168, 170, 172, 174, 175, 177, 179,
    181, 184, 186, 188, 190, 193, 195, 198, 201, 204, 207, 210, 213, 217, 220, 224, 229, 233, 238, 243, 249};

constexpr std::array<BYTE, 256> exposureTable() {
    std::array<BYTE, 256> v{};
    for (int i = 0; i < 256; ++i)
        v[size_t(i)] = i <= kExposureKnee ? BYTE(i) : i < kExposureWhite ? kExposureSteps[i - kExposureKnee - 1] : 255;
    return v;
}

}  // namespace

const std::array<BYTE, 256> kAutoExposureTable = exposureTable();

void BuildToneTable(bool autoExposure, BYTE table[256], SHORT gamma, SHORT inShadow, SHORT inHighlight,
                    SHORT outShadow, SHORT outHighlight) {
    if (autoExposure) {
        std::memcpy(table, kAutoExposureTable.data(), 256);
        return;
    }
    if (gamma == 0) gamma = kDefaultGamma;
    if (gamma >= kMaxGamma) gamma = kMaxGamma;
    if (gamma <= kMinGamma) gamma = kMinGamma;
    const double exponent = 100.0 / gamma;
    for (int i = 0; i < 256; ++i) {
        // At or below the shadow the output shadow, which is also where a shadow equal to its
        // highlight leaves the curve: there is no span to divide.
        if (i <= inShadow) {
            table[i] = BYTE(outShadow);
        } else if (i > inHighlight) {
            table[i] = BYTE(outHighlight);
        } else {
            const double x = double(i - inShadow) / double(inHighlight - inShadow);
            table[i] = BYTE(int(std::pow(x, exponent) * (outHighlight - outShadow) + outShadow));
        }
    }
}

void BuildMasterToneTable(const TransferSettings& s, bool autoExposure, BYTE table[256]) {
    const LevelSet& m = s.levels[0];
    BuildToneTable(autoExposure, table, s.masterGamma, m.inShadow, m.inHighlight, m.outShadow, m.outHighlight);
}

}  // namespace twainsource
