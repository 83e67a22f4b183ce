// The correction's helpers on worked values: hue, saturation and lightness and the way back,
// the stretch table, dark and light points, the curves through their control points, the
// shadow lift, the saturation gain and function, and the two saturation paths of a band.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "clarix_analysis.h"
#include "clarix_color.h"
#include "clarix_correct.h"
#include "clarix_tables.h"

namespace {

struct HandleDeleter {
    void operator()(ClarixHandle* h) const {
        clarix_free_saturation_table(*h);
        delete h;
    }
};
using Handle = std::unique_ptr<ClarixHandle, HandleDeleter>;

Handle reset_handle(BYTE mode = 0) {
    Handle h(new ClarixHandle{});
    clarix_reset(*h);
    h->mode = mode;
    return h;
}

TEST(ClarixColour, HueSaturationLightnessOfWorkedColours) {
    struct Case {
        int r, g, b, h, s, l;
    };
    const Case cases[] = {
        {255, 0, 0, 1, 255, 127},      {0, 255, 0, 86, 255, 127},   {0, 0, 255, 171, 255, 127},
        {255, 255, 0, 44, 255, 127},   {128, 128, 128, 0, 0, 128},  {200, 100, 50, 15, 153, 125},
        {255, 0, 100, 240, 255, 127},  // red maximum, negative hue wraps by 255
        {250, 240, 245, 235, 127, 245},  // light: the saturation divides by 510 - max - min
        {0, 10, 5, 107, 255, 5},
    };
    for (const Case& c : cases) {
        const ClarixHsl hsl = clarix_to_hsl(c.r, c.g, c.b);
        EXPECT_EQ(hsl.h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(hsl.s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(hsl.l, c.l) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ClarixColour, BackConversionOfWorkedValues) {
    struct Case {
        int h, s, l, r, g, b;
    };
    const Case cases[] = {
        {15, 153, 125, 200, 102, 50},  // not an exact inverse: green was 100
        {0, 0, 77, 77, 77, 77},        // gray
        {86, 255, 127, 0, 254, 5},     // m2 = L + S x L / 255
        {171, 255, 200, 147, 145, 255},  // light: m2 = L + S - t; red's hue 256 wraps by 255
        {300, 100, 100, 138, 139, 61},  // red's hue 385 wraps by 255
    };
    for (const Case& c : cases) {
        LONG r, g, b;
        clarix_from_hsl(c.h, c.s, c.l, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(g, c.g) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(b, c.b) << c.h << "," << c.s << "," << c.l;
    }
}

TEST(ClarixTables, StretchTableOfWorkedValues) {
    BYTE t[256];
    clarix_stretch_table(20, 220, t);  // step 65280 / 200 = 326
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[19], 0);
    EXPECT_EQ(t[20], 0);
    EXPECT_EQ(t[21], 1);      // 326 >> 8
    EXPECT_EQ(t[120], 127);   // 100 x 326 = 32600 >> 8
    EXPECT_EQ(t[220], 254);   // 65200 >> 8
    EXPECT_EQ(t[221], 255);   // 65526 >> 8
    EXPECT_EQ(t[255], 255);
    for (auto [d, l] : {std::pair{100, 100}, std::pair{200, 100}}) {
        clarix_stretch_table(d, l, t);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i) << d << ".." << l;
    }
}

TEST(ClarixTables, DarkAndLightPoints) {
    float hist[256] = {};
    EXPECT_EQ(clarix_dark_point(hist, 0.003), 0);    // none exceeds
    EXPECT_EQ(clarix_light_point(hist, 0.003), 255);
    hist[255] = 0.5f;
    hist[254] = 0.375f;  // the two top bins are not counted from above
    hist[100] = 0.125f;
    EXPECT_EQ(clarix_light_point(hist, 0.003), 100);
    EXPECT_EQ(clarix_dark_point(hist, 0.003), 100);
    EXPECT_EQ(clarix_dark_point(hist, 0.125), 254);  // the running sum must exceed, not reach
    EXPECT_EQ(clarix_hist_mean(hist), 100 * 0.125 + 254 * 0.375 + 255 * 0.5);
    EXPECT_EQ(clarix_band_sum(hist, 100, 255), 0.5);  // up to 254, without 255
}

TEST(ClarixTables, CurvesPassThroughTheirControlPoints) {
    struct Case {
        std::vector<float> xs, ys;
    };
    const Case cases[] = {
        {{0, 128, 255}, {0, 150, 255}},
        {{0, 97.5f, 255}, {0, 131.25f, 255}},
        {{0, 64, 192, 255}, {0, 77, 199, 255}},
        {{0, 120, 255}, {0, 130, 255}},
    };
    for (const Case& c : cases) {
        float v[256];
        clarix_curve(c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()), v);
        for (size_t k = 0; k < c.xs.size(); ++k) {
            const double x = c.xs[k];
            if (x != std::floor(x)) continue;
            EXPECT_NEAR(v[static_cast<int>(x)], c.ys[k], 1e-3) << x;
        }
        // Between the points: the one polynomial through them, evaluated the naive way.
        for (int i = 0; i < 256; ++i) {
            double lagrange = 0;
            for (size_t k = 0; k < c.xs.size(); ++k) {
                double term = c.ys[k];
                for (size_t j = 0; j < c.xs.size(); ++j)
                    if (j != k) term *= (i - c.xs[j]) / (c.xs[k] - c.xs[j]);
                lagrange += term;
            }
            // Single precision against double: a few units in the last place of 255.
            EXPECT_NEAR(v[i], std::clamp(lagrange, 0.0, 255.0), 2e-4 * 255) << i;
        }
    }
}

TEST(ClarixTables, ShadowLiftOfWorkedDarkShares) {
    struct Case {
        BYTE mode;
        float dark;  // share of the samples in the darkest quarter
        int at64, at192;
    };
    const Case cases[] = {
        {0, 0.5f, 77, 199},   // e = 0.25, d = 40 / 0.75 x 0.25 = 13.33: (64, 77.33), (192, 198.67)
        {0, 0.2f, 61, 192},   // e = -0.05, d = 15 / 0.25 x -0.05 = -3
        {1, 0.5f, 71, 195},   // t = 0.4: e = 0.1, d = 40 / 0.6 x 0.1 = 6.67
        {0, 0.1f, 64, 192},   // outside 0.15 .. 0.74: no lift
        {0, 0.8f, 64, 192},
    };
    for (const Case& c : cases) {
        Handle h = reset_handle(c.mode);
        h->lightHist[10] = c.dark;
        h->lightHist[200] = 1 - c.dark;
        clarix_build_shadow_curve(*h);  // through the identity lightness curve
        EXPECT_EQ(h->shadowCurve[0], 0);
        EXPECT_EQ(h->shadowCurve[64], c.at64) << c.dark;
        EXPECT_EQ(h->shadowCurve[192], c.at192) << c.dark;
        EXPECT_EQ(h->shadowCurve[255], 255);
    }
}

TEST(ClarixTables, SaturationFunctionIsTheIdentityAfterInitialisation) {
    Handle h = reset_handle();
    for (int s = 0; s < 256; ++s)
        for (int l = 0; l < 256; ++l)
            ASSERT_EQ(static_cast<int>(clarix_saturation(s, l, h->satGain, h->satBase)), s) << s << "," << l;
}

TEST(ClarixTables, SaturationFunctionOfWorkedValues) {
    // w = 1 at L 128; e = (255 - 100) / 215; base 0: 100 x (0.9 + 0.5 x e) = 126.05.
    EXPECT_NEAR(clarix_saturation(100, 128, 0.4f, 0.0f), 100 * (0.9 + 0.5 * 155.0 / 215), 1e-4);
    // S below 40: e = S x 0.025; L 64: w = 0.5.
    EXPECT_NEAR(clarix_saturation(20, 64, 0.3f, 0.05f), 20 * (0.05 + 0.9 + (0.3 + 0.1 - 0.05) * 0.5 * 0.5), 1e-4);
    EXPECT_EQ(clarix_saturation(255, 128, 2.0f, 0.1f), 255);  // e = 0 at 255: S x (f + 0.9)
    EXPECT_EQ(clarix_saturation(250, 128, 2.0f, 0.5f), 255);  // clamped
}

// A handle after a natural finish's curves: the saturation step alone, on a lightness and
// saturation histogram put where the case needs them.
TEST(ClarixTables, SaturationGainAndItsThresholds) {
    struct Case {
        const char* what;
        BYTE mode;
        BYTE colourFlag;
        int light, sat;  // all samples at these levels
        DWORD samples;
        BYTE flagAfter;
        double gain;
        int curveAt120;
        bool table;
    };
    const Case cases[] = {
        {"mean 5: gain 5 x 0.4 x 0.05 = 0.1", 0, 1, 100, 5, 5000, 1, 0.1, 130, true},
        {"mean 4: gain 0.08 < 0.1", 0, 1, 100, 4, 5000, 0, 0, 120, false},
        {"mean 60: gain 0.4 x 90 / 130", 0, 1, 100, 60, 5000, 1, 0.4 * 90 / 130, 130, true},
        {"mean above 150: no gain", 0, 1, 100, 151, 5000, 0, 0, 120, false},
        {"4096 samples: no table", 0, 1, 100, 60, 4096, 1, 0.4 * 90 / 130, 130, false},
        {"light and nearly gray: kept", 0, 1, 121, 24, 5000, 0, 0, 120, false},
        {"lightness 120 is not light", 0, 1, 120, 24, 5000, 1, 0.4 * 126 / 130, 130, true},
        {"saturation 25 is not gray", 0, 1, 121, 25, 5000, 1, 0.4 * 125 / 130, 130, true},
        {"partial, mode 0", 0, 2, 100, 60, 5000, 2, 0.4 * 90 / 130, 137, false},
        {"partial, mode 1", 1, 2, 100, 60, 5000, 2, 0.3 * 90 / 130, 130, false},
        {"partial, mode 3", 3, 2, 100, 60, 5000, 2, 0.4 * 90 / 130, 142, false},
        {"mode 2 strength 0.7", 2, 1, 100, 60, 5000, 1, 0.7 * 90 / 130, 130, true},
    };
    for (const Case& c : cases) {
        Handle h = reset_handle(c.mode);
        h->colourFlag = c.colourFlag;
        h->lightHist[c.light] = 1;
        h->satHist[c.sat] = 1;
        h->sampledCount = c.samples;
        clarix_build_saturation(*h);
        EXPECT_EQ(h->colourFlag, c.flagAfter) << c.what;
        if (c.flagAfter) {
            EXPECT_FLOAT_EQ(h->satGain, static_cast<float>(c.gain)) << c.what;
            EXPECT_FLOAT_EQ(h->satBase, static_cast<float>((1 - c.gain / clarix_mode_params(*h).satStrength) * 0.1))
                << c.what;
        }
        EXPECT_EQ(h->satCurve[120], c.curveAt120) << c.what;
        EXPECT_EQ(h->satTable != nullptr, c.table) << c.what;
        if (!h->satTable) continue;
        for (int s = 0; s < 256; s += 17) {
            for (int l = 0; l < 256; l += 5) {
                ASSERT_EQ(h->satTable[s * 256 + l], static_cast<int>(clarix_saturation(s, l, h->satGain, h->satBase)))
                    << s << "," << l;
            }
        }
    }
}

TEST(ClarixCorrect, TableAndPerPixelSaturationAgree) {
    Handle h = reset_handle();
    h->lightHist[100] = 1;
    h->satHist[60] = 1;
    h->sampledCount = 5000;
    clarix_build_saturation(*h);
    ASSERT_NE(h->satTable, nullptr);
    std::mt19937 rng(9);
    std::vector<BYTE> px(3 * 100000);
    for (BYTE& b : px) b = static_cast<BYTE>(rng());
    std::vector<BYTE> withTable(px.size()), perPixel(px.size());
    clarix_correct(*h, px.data(), withTable.data(), px.size() / 3);
    clarix_free_saturation_table(*h);
    clarix_correct(*h, px.data(), perPixel.data(), px.size() / 3);
    EXPECT_EQ(withTable, perPixel);
    EXPECT_NE(withTable, px);
}

TEST(ClarixCorrect, PartialSaturationUsesTheCurveAlone) {
    Handle h = reset_handle();
    h->colourFlag = kClarixPartialSaturation;
    for (int i = 0; i < 256; ++i) h->satCurve[i] = static_cast<BYTE>(std::min(255, i + 20));
    h->satGain = 3.0f;  // would change S further if it were applied
    const BYTE px[3] = {50, 100, 200};  // blue, green, red: H 15, S 153, L 125
    BYTE out[3];
    clarix_correct(*h, px, out, 1);
    LONG r, g, b;
    clarix_from_hsl(15, 173, 125, &r, &g, &b);
    EXPECT_EQ(out[0], b);
    EXPECT_EQ(out[1], g);
    EXPECT_EQ(out[2], r);
}

}  // namespace
