// sRGB ↔ range-encoded L*a*b*: the fixed points, the round trip over a 17³ grid, and agreement
// of the D50 conversion with lcms2 doing the same transform.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <memory>

#include "RstColorType.h"
#include "RstMatrix.h"
#include "RstStatus.h"
#include "RstTransformColorSRGBToITULAB.h"
#include "RstWhiteAdaptation.h"
#include "color_fixtures.h"

namespace {

std::vector<unsigned char> grid17() {
    std::vector<unsigned char> rgb;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                rgb.insert(rgb.end(), {uint8_t(std::min(255, r * 16)), uint8_t(std::min(255, g * 16)),
                                       uint8_t(std::min(255, b * 16))});
    return rgb;
}

std::vector<unsigned char> to_lab(const std::vector<unsigned char>& rgb, const RstLabRange& range,
                                  const RstColorType* type) {
    RstRead* src = make_source(make_header(static_cast<uint32_t>(rgb.size() / 3), 8, 3, RstColorType::rgb()), rgb);
    RstRead* lab = RstTransformColorSRGBToITULAB::create(src, range, rst_d50_white, type);
    StageRelease r(lab);
    return read_all(lab);
}

std::vector<unsigned char> to_rgb(const std::vector<unsigned char>& lab, const RstLabRange& range) {
    RstRead* src = make_source(make_header(static_cast<uint32_t>(lab.size() / 3), 8, 3, RstLABColorType::itu_instance()), lab);
    RstRead* rgb = RstTransformColorITULABToSRGB::create(src, range, rst_d50_white, RstColorType::rgb());
    StageRelease r(rgb);
    return read_all(rgb);
}

void expect_near(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int tolerance) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

TEST(SrgbLab, MatrixOfSrgbPrimaries) {
    const RstMatrixD m = rst_srgb_to_xyz_matrix();
    const double expected[9] = {0.412411, 0.357584, 0.180454, 0.21265, 0.715169, 0.072182, 0.019332, 0.119195, 0.950393};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.values[i], expected[i], 1e-6) << i;
}

TEST(SrgbLab, WhiteAndBlack) {
    expect_near(to_lab({255, 255, 255, 0, 0, 0}, rst_itu_lab_default_range, RstLABColorType::itu_instance()),
                {255, 128, 96, 0, 128, 96}, 1);
    expect_near(to_lab({255, 255, 255, 0, 0, 0}, rst_lab_default_range, RstLABColorType::instance()),
                {255, 128, 128, 0, 128, 128}, 1);
    expect_near(to_rgb({255, 128, 96}, rst_itu_lab_default_range), {255, 255, 255}, 1);
}

TEST(SrgbLab, StageChainAndHeader) {
    RstRead* src = make_source(make_header(1, 8, 3, RstColorType::rgb()), {1, 2, 3});
    RstRead* lab = RstTransformColorSRGBToITULAB::create(src, rst_itu_lab_default_range, rst_d50_white,
                                                        RstLABColorType::itu_instance());
    StageRelease r(lab);
    RstHeader h(lab);
    EXPECT_EQ(h.bits_per_sample, 8);
    EXPECT_EQ(h.color_type, RstLABColorType::itu_instance());
    // gamma → XYZ → lightness → encoding: three stages before the returned one.
    int depth = 0;
    for (RstRoot* s = lab; s != src; s = s->inputs().front()) ++depth;
    EXPECT_EQ(depth, 4);
    EXPECT_EQ(RstHeader(static_cast<RstRead*>(lab->inputs().front())).bits_per_sample, 16);
}

TEST(SrgbLab, RoundTripOverA17CubeWithinOne) {
    const std::vector<unsigned char> rgb = grid17();
    const std::vector<unsigned char> lab = to_lab(rgb, rst_itu_lab_default_range, RstLABColorType::itu_instance());
    const std::vector<unsigned char> back = to_rgb(lab, rst_itu_lab_default_range);
    const std::vector<unsigned char> lab2 = to_lab(back, rst_itu_lab_default_range, RstLABColorType::itu_instance());
    int checked = 0;
    for (size_t p = 0; p < rgb.size(); p += 3) {
        // Saturated blues and some reds and yellows lie outside the ITU default range; their a*
        // or b* clamps and they cannot come back.
        const bool clamped = lab[p + 1] == 0 || lab[p + 1] == 255 || lab[p + 2] == 0 || lab[p + 2] == 255;
        if (clamped) continue;
        ++checked;
        // Every colour the encoding holds comes back to its L*a*b* code within one.
        for (int c = 0; c < 3; ++c) ASSERT_NEAR(lab2[p + c], lab[p + c], 1) << "pixel " << p / 3 << " channel " << c;
        // In sRGB one L*a*b* code is up to several codes near 0, where the 2.2 curve is steep;
        // on the gray axis and where every component is at least 144 it is within one.
        const int low = std::min<int>(rgb[p], std::min(rgb[p + 1], rgb[p + 2]));
        const bool gray = rgb[p] == rgb[p + 1] && rgb[p + 1] == rgb[p + 2];
        if (gray || low >= 144) {
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(back[p + c], rgb[p + c], 1) << "pixel " << p / 3 << " channel " << c;
        }
    }
    EXPECT_GT(checked, 4000);  // of 4913: the clamped ones are the exception
}

// lcms2's sRGB-like → L*a*b* (D50) for the cube, with the given white and primaries and a
// pure 2.2 curve.
std::vector<cmsCIELab> lcms_lab(const std::vector<unsigned char>& rgb, const cmsCIExyY& white,
                                const cmsCIExyYTRIPLE& primaries) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE rgb_profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsHPROFILE lab_profile = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHTRANSFORM xf = cmsCreateTransform(rgb_profile, TYPE_RGB_8, lab_profile, TYPE_Lab_DBL,
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    std::vector<cmsCIELab> ref(rgb.size() / 3);
    if (xf) cmsDoTransform(xf, rgb.data(), ref.data(), static_cast<cmsUInt32Number>(ref.size()));
    if (xf) cmsDeleteTransform(xf);
    cmsCloseProfile(rgb_profile);
    cmsCloseProfile(lab_profile);
    cmsFreeToneCurve(curve);
    return ref;
}

cmsCIExyY xyY(double X, double Y, double Z) {
    return {X / (X + Y + Z), Y / (X + Y + Z), Y};
}

// Largest difference per channel, in 8-bit codes of the plain L*a*b* encoding.
std::array<double, 3> worst_difference(const std::vector<unsigned char>& ours, const std::vector<cmsCIELab>& ref) {
    std::array<double, 3> worst = {0, 0, 0};
    for (size_t i = 0; i < ref.size(); ++i) {
        const double expected[3] = {ref[i].L * 2.55, ref[i].a + 128, ref[i].b + 128};
        for (int c = 0; c < 3; ++c) {
            const double e = std::min(255.0, std::max(0.0, expected[c]));
            worst[c] = std::max(worst[c], std::fabs(ours[3 * i + c] - e));
        }
    }
    return worst;
}

TEST(SrgbLab, AgreesWithLcms2) {
    const std::vector<unsigned char> rgb = grid17();
    const std::vector<unsigned char> ours = to_lab(rgb, rst_lab_default_range, RstLABColorType::instance());

    // The same model in lcms2: the sRGB primaries carried to D50 by our adaptation matrix, a D50
    // white (so lcms2 adapts nothing) and the 2.2 curve. Tolerance 1 code: the final rounding to
    // 8 bits costs half a code, and the 16-bit steps after the curve, the matrix and the
    // lightness table add a little more where lcms2 computes in floating point (0.51 measured).
    const RstWhiteAdaptation adaptation{RstWhitePoint{rst_srgb_white}, RstWhitePoint{rst_d50_white},
                                        RstWhiteAdaptation::default_primaries()};
    const RstMatrixD q = adaptation.matrix() * rst_srgb_to_xyz_matrix();
    const cmsCIExyYTRIPLE adapted = {xyY(q.at(0, 0), q.at(1, 0), q.at(2, 0)), xyY(q.at(0, 1), q.at(1, 1), q.at(2, 1)),
                                     xyY(q.at(0, 2), q.at(1, 2), q.at(2, 2))};
    const auto same = worst_difference(ours, lcms_lab(rgb, xyY(0.9642, 1, 0.8249), adapted));
    std::printf("worst difference to lcms2, same model (codes): L %.3f a %.3f b %.3f\n", same[0], same[1], same[2]);
    for (int c = 0; c < 3; ++c) EXPECT_LE(same[c], 1.0) << c;

    // lcms2's own sRGB primaries with D65 white adapts with Bradford, which moves saturated
    // blues by a few L* units against the adaptation primaries this library uses; the bound
    // records that the two stay within 6 L* codes and 16 a*/b* codes, as measured.
    const cmsCIExyYTRIPLE srgb = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    const auto bradford = worst_difference(ours, lcms_lab(rgb, xyY(0.95045, 1, 1.08892), srgb));
    std::printf("worst difference to lcms2, Bradford (codes): L %.3f a %.3f b %.3f\n", bradford[0], bradford[1],
                bradford[2]);
    EXPECT_LE(bradford[0], 6.0);
    EXPECT_LE(bradford[1], 16.0);
    EXPECT_LE(bradford[2], 16.0);
}

TEST(SrgbLab, FactoryFailureEndsTheCreation) {
    RstRead* src = make_source(make_header(1, 32, 3, RstColorType::rgb(), RST_COMPONENT_FLOAT), {0});
    EXPECT_EQ(thrown_status([&] {
                  RstTransformColorSRGBToITULAB::create(src, rst_itu_lab_default_range, rst_d50_white, nullptr);
              }),
              RST_ERROR_COMBINATION);
    src->release();
}

}  // namespace
