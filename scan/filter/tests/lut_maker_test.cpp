// LUTMaker's curve and compositions, the wrapper's table and convolution refusals, and the
// built-in kernels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "LUTMaker.h"
#include "RSTWrapper.h"
#include "RstContext.h"
#include "RstStatus.h"
#include "fgf_run.h"
#include "fgf_tables.h"

namespace {

using Table = std::array<BYTE, 256>;

Table curve(int g, int s, int h, int a, int b) {
    Table t{};
    lut_curve(t.data(), g, s, h, a, b);
    return t;
}

FgfParams identity_params() {
    FgfParams p;
    std::memset(&p, 0, sizeof p);
    for (int e = 0; e < 5; ++e) {
        p.tone.inputHighlight[e] = 255;
        p.tone.outputHighlight[e] = 255;
        p.tone.gamma[e] = 100;
    }
    p.mode = kFgfColor;
    return p;
}

bool is_identity(const BYTE* t) {
    for (int i = 0; i < 256; ++i)
        if (t[i] != i) return false;
    return true;
}

TEST(LUTMaker, GammaIsKeptInRange) {
    EXPECT_EQ(curve(0, 20, 230, 10, 240), curve(180, 20, 230, 10, 240));
    EXPECT_EQ(curve(5, 20, 230, 10, 240), curve(10, 20, 230, 10, 240));
    EXPECT_EQ(curve(-40, 20, 230, 10, 240), curve(10, 20, 230, 10, 240));
    EXPECT_EQ(curve(1200, 20, 230, 10, 240), curve(999, 20, 230, 10, 240));
    EXPECT_NE(curve(150, 20, 230, 10, 240), curve(100, 20, 230, 10, 240));
}

TEST(LUTMaker, CurveShapes) {
    EXPECT_TRUE(is_identity(curve(100, 0, 255, 0, 255).data()));
    const Table t = curve(140, 40, 200, 30, 220);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(t[i], 30) << i;
    for (int i = 201; i < 256; ++i) EXPECT_EQ(t[i], 220) << i;
    EXPECT_EQ(t[40], 30);
    EXPECT_EQ(t[200], 220);
    // Gamma above 100 lifts the middle tones.
    EXPECT_GT(t[120], curve(100, 40, 200, 30, 220)[120]);
    // An inverted output range falls.
    const Table f = curve(100, 0, 255, 255, 0);
    for (int i = 1; i < 256; ++i) EXPECT_LE(f[i], f[i - 1]) << i;
    EXPECT_EQ(f[0], 255);
    EXPECT_EQ(f[255], 0);
    // The straight line truncates: 255 - i for a falling identity.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(f[i], 255 - i) << i;
}

TEST(LUTMaker, EqualShadowAndHighlightThresholdAsTheThresholdStage) {
    for (int t : {0, 1, 100, 128, 254}) {
        const Table c = curve(100, t, t, 0, 255);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], i > t ? 255 : 0) << t << " " << i;
    }
}

TEST(LUTMaker, KindsComposeAndFailOutsideTheFour) {
    FgfParams p = identity_params();
    LUTMaker maker(&p);
    std::vector<BYTE> table(768, 0xEE);
    ASSERT_TRUE(maker.build(table.data(), kLUTToneCurves));
    for (int third = 0; third < 3; ++third) EXPECT_TRUE(is_identity(table.data() + 256 * third)) << third;
    ASSERT_TRUE(maker.build(table.data(), kLUTGrayCurve));
    EXPECT_TRUE(is_identity(table.data()));

    // Caller tables: the channel table first, table 0 on top; blue is pixel byte 0.
    for (int i = 0; i < 256; ++i) {
        p.tables[0][i] = BYTE(255 - i);
        p.tables[1][i] = BYTE(i / 2);       // red
        p.tables[2][i] = BYTE(i | 1);       // green
        p.tables[3][i] = BYTE(i ^ 0x0F);    // blue
    }
    ASSERT_TRUE(maker.build(table.data(), kLUTCallerTables));
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(table[i], 255 - (i ^ 0x0F));
        EXPECT_EQ(table[256 + i], 255 - (i | 1));
        EXPECT_EQ(table[512 + i], 255 - i / 2);
    }
    ASSERT_TRUE(maker.build(table.data(), kLUTCallerGray));
    EXPECT_EQ(std::memcmp(table.data(), p.tables[0], 256), 0);

    // Tone curves: each channel's own, the master on top.
    p.tone.outputShadow[3] = 100;   // blue rises from 100
    p.tone.outputShadow[0] = 255;   // the master inverts
    p.tone.outputHighlight[0] = 0;
    ASSERT_TRUE(maker.build(table.data(), kLUTToneCurves));
    EXPECT_EQ(table[0], 255 - 100);
    EXPECT_EQ(table[256], 255);
    EXPECT_EQ(table[512 + 255], 0);

    const std::vector<BYTE> before = table;
    EXPECT_FALSE(maker.build(table.data(), 4));
    EXPECT_EQ(table, before);
}

TEST(LUTMaker, ApplyingAnUnknownKindAddsNoStage) {
    FgfParams p = identity_params();
    std::vector<BYTE> band(4 * 3, 9);
    RSTWrapper w(band.data(), 1, 4, 8, 3);
    EXPECT_FALSE(fgf_apply_table(w, p, 4));
    EXPECT_EQ(w.last(), nullptr);
    // A kind the layout has no room for: a 768-byte kind for a preview gray band.
    p.mode = kFgfGray;
    p.preview = 1;
    EXPECT_FALSE(fgf_apply_table(w, p, kLUTToneCurves));
    EXPECT_EQ(w.last(), nullptr);
    // A 256-byte table under a 3-channel stage would be read past its end.
    EXPECT_FALSE(fgf_apply_table(w, p, kLUTGrayCurve));
}

TEST(RSTWrapper, ConvolutionRefusesBitsAndTwoChannels) {
    const double* k = fgf_sharpness_kernel(1, 2);
    std::vector<BYTE> band(64, 0x55);
    RSTWrapper bits(band.data(), 4, 16, 1, 1);
    EXPECT_EQ(bits.convolve(k, kFgfKernelSize), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstConvolutionFilter::create()");
    EXPECT_EQ(bits.last(), nullptr);
    RSTWrapper two(band.data(), 4, 8, 8, 2);
    EXPECT_EQ(two.convolve(k, kFgfKernelSize), RST_ERROR_COMBINATION);
    EXPECT_EQ(two.last(), nullptr);
    RSTWrapper none(nullptr, 4, 8, 8, 3);
    EXPECT_EQ(none.convolve(k, kFgfKernelSize), RST_ERROR_ARGUMENT);
    EXPECT_EQ(none.runTo(band.data()), 0);
}

TEST(RSTWrapper, TheErrorContextIsCleanAfterACall) {
    std::vector<BYTE> band(16);
    {
        RSTWrapper two(band.data(), 1, 8, 8, 2);
        EXPECT_LT(two.convolve(fgf_sharpness_kernel(0, 1), kFgfKernelSize), 0);
        EXPECT_NE(rst_context()->last_status(), RST_NO_REPORT);
    }
    EXPECT_EQ(rst_context()->last_status(), RST_NO_REPORT);
    EXPECT_EQ(rst_context()->last_text(), "");
}

TEST(FgfTables, KernelsSumToOneAndAreSymmetric) {
    for (int cls = 0; cls < 3; ++cls)
        for (int s = 1; s < kFgfSharpnessLevels; ++s) {
            const double* k = fgf_sharpness_kernel(cls, s);
            double sum = 0;
            for (int i = 0; i < 25; ++i) sum += k[i];
            EXPECT_NEAR(sum, 1.0, 0.000005) << cls << " " << s;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c) {
                    EXPECT_EQ(k[r * 5 + c], k[c * 5 + r]);
                    EXPECT_EQ(k[r * 5 + c], k[(4 - r) * 5 + c]);
                    EXPECT_EQ(k[r * 5 + c], k[r * 5 + 4 - c]);
                }
        }
    const struct {
        DWORD dpi;
        int cls;
    } classes[] = {{0, 0}, {200, 0}, {201, 1}, {400, 1}, {401, 2}, {0xFFFFFFFF, 2}};
    for (const auto& c : classes) EXPECT_EQ(fgf_resolution_class(c.dpi), c.cls) << c.dpi;
}

}  // namespace
