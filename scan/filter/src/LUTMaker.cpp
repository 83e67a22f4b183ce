// LUTMaker: the curve and the two compositions.
#include "LUTMaker.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kGammaDefault = 180;
constexpr int kGammaMin = 10;
constexpr int kGammaMax = 999;

// Level elements and gamma elements (the two arrays are in different orders).
constexpr int kLevelMaster = 0, kLevelRed = 1, kLevelGreen = 2, kLevelBlue = 3;
constexpr int kGammaRed = 0, kGammaGreen = 1, kGammaBlue = 2, kGammaMaster = 3, kGammaGray = 4;

// Thirds of a 768-byte table by pixel byte.
constexpr int kBlueThird = 0, kGreenThird = 256, kRedThird = 512;

}  // namespace

int lut_kind_size(int kind) {
    switch (kind) {
    case kLUTToneCurves:
    case kLUTCallerTables: return 768;
    case kLUTGrayCurve:
    case kLUTCallerGray: return 256;
    default: return 0;
    }
}

void lut_curve(BYTE* out, int g, int s, int h, int a, int b) {
    if (g == 0)
        g = kGammaDefault;
    else if (g < kGammaMin)
        g = kGammaMin;
    else if (g > kGammaMax)
        g = kGammaMax;
    const double e = 100.0 / g;
    for (int i = 0; i < 256; ++i) {
        if (i < s) {
            out[i] = static_cast<BYTE>(a);
        } else if (i > h) {
            out[i] = static_cast<BYTE>(b);
        } else if (h == s) {
            // The single entry between equal shadow and highlight: taken at x = 0, so that
            // s = h = t thresholds at t.
            out[i] = static_cast<BYTE>(a);
        } else {
            const double x = double(i - s) / double(h - s);
            out[i] = static_cast<BYTE>(static_cast<int32_t>(std::pow(x, e) * (b - a) + a));
        }
    }
}

void LUTMaker::curve(BYTE* out, int e, int g) const {
    const ToneParams& t = params_->tone;
    lut_curve(out, t.gamma[g], t.inputShadow[e], t.inputHighlight[e], t.outputShadow[e], t.outputHighlight[e]);
}

void LUTMaker::compose(BYTE* table) const {
    for (int i = 0; i < 768; ++i) table[i] = master_[channel_[i]];
}

bool LUTMaker::build(BYTE* table, int kind) {
    switch (kind) {
    case kLUTToneCurves:
        curve(master_, kLevelMaster, kGammaMaster);
        std::memcpy(master_ + 256, master_, 256);
        std::memcpy(master_ + 512, master_, 256);
        curve(channel_ + kRedThird, kLevelRed, kGammaRed);
        curve(channel_ + kGreenThird, kLevelGreen, kGammaGreen);
        curve(channel_ + kBlueThird, kLevelBlue, kGammaBlue);
        compose(table);
        return true;
    case kLUTGrayCurve: curve(table, kLevelMaster, kGammaGray); return true;
    case kLUTCallerTables:
        for (int third = 0; third < 3; ++third) std::memcpy(master_ + 256 * third, params_->tables[0], 256);
        std::memcpy(channel_ + kRedThird, params_->tables[1], 256);
        std::memcpy(channel_ + kGreenThird, params_->tables[2], 256);
        std::memcpy(channel_ + kBlueThird, params_->tables[3], 256);
        compose(table);
        return true;
    case kLUTCallerGray: std::memcpy(table, params_->tables[0], 256); return true;
    default: return false;
    }
}
