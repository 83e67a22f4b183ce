// Tone tables built from a level curve, and the fixed auto-exposure table.
#include "tone_tables.h"

#include <cmath>
#include <cstring>

#include "fgf_exposure.h"

namespace twainsource {

namespace {

constexpr SHORT kDefaultGamma = 180, kMinGamma = 10, kMaxGamma = 999;

}  // namespace

const std::array<BYTE, 256> kAutoExposureTable = kFgfExposureTable;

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
