// The correction tables. The numbers are those the correction was tuned with: running sums and
// means in double over the single-precision histograms, curves in single precision, the
// saturation function in single precision, the stretch in 8.8 fixed point with 32-bit integers.
#include "clarix_tables.h"

#include "clarix_color.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct ModeRow {
    int lightStrength;
    double shadowLift, shadowCut, satStrength;
    int offset, knee;       // lightness curve
    double shadowTurn;      // shadow curve
    float partialSatPoint;  // saturation curve with the partial colour flag
    int levelsLimit;
};

constexpr ModeRow kModes[4] = {
    {40, 40, 15, 0.4, 5, 80, 0.25, 137, 235},
    {50, 40, 0, 0.3, 15, 50, 0.4, 130, 235},
    {50, 40, 35, 0.7, 0, 80, 0.4, 142, 250},
    {48, 50, 35, 0.4, 10, 80, 0.4, 142, 250},
};

const ModeRow& mode_row(const ClarixHandle& h) { return kModes[std::min<int>(h.mode, 3)]; }

constexpr float kFullSatPoint = 130;

void curve_table(const float* xs, const float* ys, int n, bool round, BYTE* out) {
    float values[kClarixLevels];
    clarix_curve(xs, ys, n, values);
    for (int i = 0; i < kClarixLevels; ++i) out[i] = static_cast<BYTE>(static_cast<int>(round ? values[i] + 0.5f : values[i]));
}

}  // namespace

int clarix_dark_point(const float* hist, double x) {
    double sum = 0;
    for (int i = 0; i < kClarixLevels; ++i) {
        sum += hist[i];
        if (sum > x) return i;
    }
    return 0;
}

int clarix_light_point(const float* hist, double x) {
    double sum = 0;
    for (int i = 253; i >= 0; --i) {
        sum += hist[i];
        if (sum > x) return i;
    }
    return 255;
}

double clarix_hist_mean(const float* hist) {
    double sum = 0;
    for (int i = 0; i < kClarixLevels; ++i) sum += i * static_cast<double>(hist[i]);
    return sum;
}

double clarix_band_sum(const float* hist, int a, int b) {
    double sum = 0;
    for (int i = a; i < b; ++i) sum += hist[i];
    return sum;
}

void clarix_stretch_table(int dark, int light, BYTE* table) {
    const LONG s = light - dark;
    if (s <= 0) {
        for (int i = 0; i < kClarixLevels; ++i) table[i] = static_cast<BYTE>(i);
        return;
    }
    const LONG step = 65280 / s;
    LONG acc = -dark * step;
    for (int i = 0; i < kClarixLevels; ++i, acc += step) table[i] = static_cast<BYTE>(clarix_clamp(acc >> 8));
}

void clarix_remap_hist(float* hist, const BYTE* table) {
    float out[kClarixLevels] = {};
    for (int i = 0; i < kClarixLevels; ++i) out[table[i]] += hist[i];
    std::memcpy(hist, out, sizeof out);
}

void clarix_curve(const float* xs, const float* ys, int n, float* values) {
    float c[4];
    for (int k = 0; k < n; ++k) c[k] = ys[k];
    for (int j = 1; j < n; ++j)
        for (int k = n - 1; k >= j; --k) c[k] = (c[k] - c[k - 1]) / (xs[k] - xs[k - j]);
    for (int i = 0; i < kClarixLevels; ++i) {
        const float x = static_cast<float>(i);
        float v = c[n - 1];
        for (int k = n - 2; k >= 0; --k) v = v * (x - xs[k]) + c[k];
        values[i] = std::clamp(v, 0.0f, 255.0f);
    }
}

float clarix_saturation(int s, int l, float gain, float base) {
    // Single precision: with the initial gain 0 and base 0.1 the factor is exactly 1, so the
    // function keeps every saturation.
    const float w = l < 128 ? l / 128.0f : (255 - l) / 127.0f;
    const float e = s < 40 ? s * 0.025f : (255 - s) / 215.0f;
    return std::clamp(s * (base + 0.9f + (gain + 0.1f - base) * e * w), 0.0f, 255.0f);
}

ClarixModeParams clarix_mode_params(const ClarixHandle& h) {
    const ModeRow& row = mode_row(h);
    // The steps are signed adjustments.
    const int a = static_cast<SHORT>(h.stepA), b = static_cast<SHORT>(h.stepB), c = static_cast<SHORT>(h.stepC);
    return {row.lightStrength + 5 * a, row.shadowLift + 5 * c, row.shadowCut + 5 * c, row.satStrength + 0.1 * b,
            20 + 50 * h.wideRange};
}

void clarix_build_levels(ClarixHandle& h) {
    const float* hists[3] = {h.redHist, h.greenHist, h.blueHist};
    int dark[3], light[3];
    for (int c = 0; c < 3; ++c) {
        dark[c] = clarix_dark_point(hists[c], 0.003);
        light[c] = clarix_light_point(hists[c], 0.003);
    }
    int minDark = std::min({dark[0], dark[1], dark[2]});
    const int maxDark = std::max({dark[0], dark[1], dark[2]});
    const int minLight = std::min({light[0], light[1], light[2]});
    int maxLight = std::max({light[0], light[1], light[2]});
    const int span = minLight - maxDark;
    // Already a full-range image: nothing to correct.
    if (maxDark >= 51 && minLight <= 174) {
        h.curveFlag = 0;
        h.colourFlag = kClarixNoSaturation;
        return;
    }
    const double meanL = clarix_hist_mean(h.lightHist);
    if (maxDark > 10) h.colourFlag = maxDark < 31 ? kClarixPartialSaturation : kClarixNoSaturation;
    if (minLight < 170 || meanL > 160) h.colourFlag = kClarixNoSaturation;

    const ModeRow& row = mode_row(h);
    const int rangeLimit = clarix_mode_params(h).rangeLimit;
    bool common = true;
    if (maxDark - minDark <= 30 && (maxDark <= 20 || dark[kClarixGreen] < maxDark - 18)) {
        const int lightSpread = maxLight - minLight;
        const int lR = light[kClarixRed], lG = light[kClarixGreen], lB = light[kClarixBlue];
        if (lightSpread > 7 && minLight + 12 >= lG && (std::abs(std::min(lR, lB) - lG) > 5 || lB <= lR)) {
            common = true;
        } else if (rangeLimit < lightSpread) {
            float stretched[3][kClarixLevels];
            for (int c = 0; c < 3; ++c) {
                BYTE table[kClarixLevels];
                clarix_stretch_table(dark[c], light[c], table);
                std::memcpy(stretched[c], hists[c], sizeof stretched[c]);
                clarix_remap_hist(stretched[c], table);
            }
            static constexpr int kQuarters[4][2] = {{0, 64}, {65, 128}, {129, 192}, {193, 255}};
            double v = 0;
            for (const auto& q : kQuarters) {
                double sums[3];
                for (int c = 0; c < 3; ++c) sums[c] = clarix_band_sum(stretched[c], q[0], q[1]);
                v = std::max(v, std::max({sums[0], sums[1], sums[2]}) - std::min({sums[0], sums[1], sums[2]}));
            }
            if (v >= 0.153) {
                common = !(minLight == lR && v > 0.21 && v < 0.3 && lightSpread <= 64);
            } else if (minLight == lB) {
                const double meanG = clarix_hist_mean(stretched[kClarixGreen]);
                common = !((meanG < 60 || meanG > 135) && lightSpread < 130 && span <= 199);
            } else {
                common = lightSpread > 34;
            }
        } else {
            common = span > row.levelsLimit;
        }
    }
    if (h.mode == 3) {
        for (int c = 0; c < 3; ++c) {
            dark[c] = clarix_dark_point(hists[c], 0.01);
            light[c] = clarix_light_point(hists[c], 0.007);
        }
        minDark = std::min({dark[0], dark[1], dark[2]});
        maxLight = std::max({light[0], light[1], light[2]});
    }
    if (maxDark < 31) {
        for (int& d : dark) d = maxDark / 3;
        minDark = maxDark / 3;
    }
    for (int c = 0; c < 3; ++c)
        clarix_stretch_table(common ? minDark : dark[c], common ? maxLight : light[c], h.levels[c]);
}

void clarix_build_light_curve(ClarixHandle& h) {
    const ModeRow& row = mode_row(h);
    const int a = clarix_mode_params(h).lightStrength;
    const int low = clarix_dark_point(h.lightHist, 0.005);
    const int high = clarix_light_point(h.lightHist, 0.005);
    BYTE stretch[kClarixLevels];
    clarix_stretch_table(low, high, stretch);
    clarix_remap_hist(h.lightHist, stretch);
    const int high2 = clarix_light_point(h.lightHist, 0.015);
    const double m = clarix_hist_mean(h.lightHist) - 0.4 * low;
    const double k = high2 < 170 ? 1.0 : 2.6 - high2 * 0.00941176;
    double lift;
    if (m < 25)
        lift = 0;
    else if (m <= row.knee)
        lift = (m - 25) / (row.knee - 25);
    else if (m <= 140)
        lift = (m - 140) / (row.knee - 140);
    else
        lift = (140 - m) / 115;
    if (lift >= 0 && low <= 30) lift *= k;
    float xs[3] = {0, 128, 255}, ys[3] = {0, 128, 255};
    if (m <= 40 || m >= 140) {
        ys[1] = static_cast<float>(128 + lift * a);
    } else {
        xs[1] = static_cast<float>(m);
        ys[1] = static_cast<float>(m + lift * a + row.offset);
    }
    curve_table(xs, ys, 3, true, h.lightCurve);
}

void clarix_build_shadow_curve(ClarixHandle& h) {
    const ClarixModeParams p = clarix_mode_params(h);
    const double t = mode_row(h).shadowTurn;
    clarix_remap_hist(h.lightHist, h.lightCurve);
    const double dark = clarix_band_sum(h.lightHist, 0, 65);
    double d = 0, e = 0;
    if (dark > 0.15 && dark < 0.74) {
        e = dark - t;
        d = e >= 0 ? p.shadowLift / (1 - t) * e : p.shadowCut / t * e;
    }
    const float xs[4] = {0, 64, 192, 255};
    const float ys[4] = {0, static_cast<float>(64 + d), static_cast<float>(e >= 0 ? 192 + d / 2 : 192), 255};
    curve_table(xs, ys, 4, true, h.shadowCurve);
}

void clarix_compose(ClarixHandle& h) {
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kClarixLevels; ++i) h.finalTables[c][i] = h.shadowCurve[h.lightCurve[h.levels[c][i]]];
}

void clarix_build_saturation(ClarixHandle& h) {
    const ClarixModeParams p = clarix_mode_params(h);
    const double b = p.satStrength;
    const int medL = clarix_dark_point(h.lightHist, 0.5);
    const int medS = clarix_dark_point(h.satHist, 0.5);
    // A light, nearly gray image keeps its colours.
    if (medL >= 121 && medS <= 24) {
        h.colourFlag = kClarixNoSaturation;
        return;
    }
    const double meanS = clarix_hist_mean(h.satHist);
    const double gain = meanS <= 20 ? meanS * b * 0.05 : (meanS > 150 ? 0 : b * (150 - meanS) / 130);
    if (gain < 0.1) {
        h.colourFlag = kClarixNoSaturation;
        return;
    }
    const float xs[3] = {0, 120, 255};
    const float ys[3] = {0, h.colourFlag == kClarixPartialSaturation ? mode_row(h).partialSatPoint : kFullSatPoint,
                         255};
    curve_table(xs, ys, 3, false, h.satCurve);
    h.satGain = static_cast<float>(gain);
    h.satBase = static_cast<float>(b == 0 ? 0.1 : (1 - gain / b) * 0.1);
    if (h.colourFlag != kClarixFullSaturation || h.sampledCount <= 4096) return;
    // A table left by an earlier finish is refilled, not leaked.
    if (!h.satTable) {
        HGLOBAL block = GlobalAlloc(GHND, kClarixSaturationTableSize);
        if (!block) return;
        h.satTable = static_cast<BYTE*>(GlobalLock(block));
        if (!h.satTable) {
            GlobalFree(block);
            return;
        }
    }
    for (int s = 0; s < kClarixLevels; ++s)
        for (int l = 0; l < kClarixLevels; ++l)
            h.satTable[s * 256 + l] = static_cast<BYTE>(static_cast<int>(clarix_saturation(s, l, h.satGain, h.satBase)));
    return;
}

void clarix_free_saturation_table(ClarixHandle& h) {
    if (!h.satTable) return;
    HGLOBAL block = GlobalHandle(h.satTable);
    GlobalUnlock(block);
    GlobalFree(block);
    h.satTable = nullptr;
}
