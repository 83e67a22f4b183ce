// The memorized sky colour: which scenes and images are searched, the block search's rules, the
// pull along the found-to-target segment, and the whole stage against the numpy model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BrivoRecords.h"
#include "RstBrivoSky.h"
#include "RstColorType.h"
#include "RstColormap.h"
#include "RstHeader.h"
#include "RstTransformColorMatrix.h"
#include "brivo_fixture.h"
#include "thrown_status.h"

using namespace brivo_test;

namespace {

constexpr uint32_t kW = 400, kH = 300;
using uchar = unsigned char;

// A landscape: a blue sky over the top third (a little noise), darker ground below.
Bytes sky_scene() { return landscape(kW, kH, 11); }

// A photograph whose blue stays below 150 everywhere.
Bytes dim_photo() {
    Bytes b = photo(kW, kH, 5);
    for (size_t i = 0; i < b.size(); i += 3) {
        b[i] = std::min<unsigned char>(b[i], 120);
        b[i + 1] = std::min<unsigned char>(b[i + 1], 128);
    }
    return b;
}

Bytes landscape_with_reduced_copy() {
    Bytes all = sky_scene();
    RstRead* reduced = brivo_reduce(source_of(ycc_header(kW, kH), sky_scene()));
    const Bytes rgb = pull(RstTransformColorMatrix::create(reduced, brivo_ycc_to_rgb(), RstRGBColorType::instance()));
    all.insert(all.end(), rgb.begin(), rgb.end());
    return all;
}

// A line of pixels around a sky colour: the pixel at it, near ones, far ones.
Bytes probe_line() {
    return {150, 170, 110,  // the found colour
            152, 172, 110, 140, 165, 115, 160, 175, 105, 150, 180, 110,  // near
            20,  128, 128, 250, 60,  200, 0,   0,   0,   255, 255, 255};  // far
}
constexpr uint32_t kProbePixels = 9;

// R, G, B of an 8-bit YCbCr pixel by the chain's matrix, in double.
BrivoSkyColor rgb_of(const unsigned char* p) {
    const RstMatrixD& m = brivo_ycc_to_rgb_8bit();
    double v[3];
    for (uint32_t i = 0; i < 3; ++i) v[i] = m.at(i, 0) * p[0] + m.at(i, 1) * p[1] + m.at(i, 2) * p[2] + m.at(i, 3);
    return {float(v[0]), float(v[1]), float(v[2])};
}

const BrivoSkyColor kFound = rgb_of(probe_line().data());
const BrivoSkyColor kTarget = {kFound.r - 12, kFound.g + 6, kFound.b + 25};
const BrivoSkyColor kGreenOnly = {kFound.r, kFound.g + 20, kFound.b};

std::string selective_args(const BrivoSkyColor& f, const BrivoSkyColor& t) {
    char s[256];
    snprintf(s, sizeof s, "%u 1 %.9g %.9g %.9g %.9g %.9g %.9g 76.5", kProbePixels, f.r, f.g, f.b, t.r, t.g, t.b);
    return s;
}

const bool kRegistered = [] {
    register_model_case("sky_landscape", {"sky", std::to_string(kW) + " " + std::to_string(kH) + " 320 240",
                                          landscape_with_reduced_copy});
    register_model_case("selective_probe", {"selective", selective_args(kFound, kTarget), probe_line});
    register_model_case("selective_green", {"selective", selective_args(kFound, kGreenOnly), probe_line});
    return true;
}();

BrivoExifInfo scene(int s) {
    BrivoExifInfo e;
    e.sceneType = s;
    return e;
}

// Every byte within 1 of the model's (float steps in another order).
void expect_within_one(const Bytes& got, const Bytes& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_LE(std::abs(int(got[i]) - int(want[i])), 1) << what << " byte " << i;
}

// The stage's output for one line of pixels.
Bytes adjust(const Bytes& line, const BrivoSkyColor& f, const BrivoSkyColor& t) {
    const uint32_t w = uint32_t(line.size() / 3);
    return pull(RstClarixSelectiveColorAdjustment::create(source_of(ycc_header(w, 1), line), &f, &t, 76.5f));
}

}  // namespace

TEST(BrivoSky, ScenesOutsideTheFlagsComeBackAsTheSource) {
    for (int s : {int(kBrivoScenePortrait), kBrivoNotRecorded, int(kBrivoSceneStandard), int(kBrivoSceneNight), 7}) {
        RstRead* src = source_of(ycc_header(kW, kH), sky_scene());
        RstRead* out = RstBrivoAdjustMemorizedColorForExifPrint::create(src, scene(s), nullptr, false);
        EXPECT_EQ(out, src) << "scene " << s;
        pull(out);
    }
    BrivoSkyTuning all;
    all.sceneFlags = 0x1F;
    RstRead* src = source_of(ycc_header(kW, kH), sky_scene());
    RstRead* out = RstBrivoAdjustMemorizedColorForExifPrint::create(src, scene(kBrivoScenePortrait), &all, false);
    EXPECT_NE(out, src);
    EXPECT_NE(pull(out), sky_scene());
}

TEST(BrivoSky, ALandscapeSkyIsPulledAsTheModelPullsIt) {
    const Bytes model = model_output("sky_landscape");
    const size_t n = size_t(kW) * kH * 3;
    ASSERT_GT(model.size(), n);
    const std::string colours(model.begin() + n, model.end());
    ASSERT_NE(colours, "none") << "the model found no sky";
    float want[6];
    ASSERT_EQ(sscanf(colours.c_str(), "%f %f %f %f %f %f", &want[0], &want[1], &want[2], &want[3], &want[4], &want[5]), 6);
    BrivoSkyColor found, target;
    RstRead* reduced = brivo_reduce(source_of(ycc_header(kW, kH), sky_scene()));
    RstRead* search = RstBrivoAnalyzeSkyColorForExifPrint::create(reduced, &found, &target, BrivoSkyTuning{});
    ASSERT_NE(search, nullptr);
    search->release();
    const float got[6] = {found.r, found.g, found.b, target.r, target.g, target.b};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
    const Bytes out = pull(
        RstBrivoAdjustMemorizedColorForExifPrint::create(source_of(ycc_header(kW, kH), sky_scene()), scene(1), nullptr, false));
    expect_within_one(out, Bytes(model.begin(), model.begin() + n), "landscape");
    EXPECT_NE(out, sky_scene());
}

TEST(BrivoSky, ImagesWithoutASearchableSkyComeBackUnchanged) {
    struct Case {
        const char* what;
        uint32_t w, h;
        Bytes in;
    } cases[] = {
        {"no block of mean blue over 150", kW, kH, dim_photo()},
        {"reduced copy of exactly 4 lines", 320, 4, flat(320, 4, 128, 170, 108)},
        {"reduced copy of 3 lines, not searchable", 1000, 10, flat(1000, 10, 128, 170, 108)},
    };
    for (const Case& c : cases) {
        const Bytes out = pull(
            RstBrivoAdjustMemorizedColorForExifPrint::create(source_of(ycc_header(c.w, c.h), c.in), scene(1), nullptr, false));
        EXPECT_EQ(out, c.in) << c.what;
    }
    BrivoSkyColor found{1, 1, 1}, target{1, 1, 1};
    RstRead* search =
        RstBrivoAnalyzeSkyColorForExifPrint::create(source_of(ycc_header(320, 4), flat(320, 4, 128, 170, 108)), &found,
                                                    &target, BrivoSkyTuning{});
    ASSERT_NE(search, nullptr);
    search->release();
    EXPECT_EQ(found.b, 0.0f);
    EXPECT_EQ(target.b, 0.0f);
}

TEST(BrivoSky, ASkyAlreadyAtItsTargetIsLeftAlone) {
    // Look for a pixel whose colour is its own target within 1.275, as a sky already corrected.
    Bytes grid;
    for (int y = 96; y < 256; y += 2)
        for (int cb = 128; cb < 256; cb += 2)
            for (int cr = 64; cr < 160; cr += 2) grid.insert(grid.end(), {uchar(y), uchar(cb), uchar(cr)});
    const Bytes rgb = pull(RstTransformColorMatrix::create(source_of(ycc_header(uint32_t(grid.size() / 3), 1), grid),
                                                           brivo_ycc_to_rgb(), RstRGBColorType::instance()));
    size_t pick = SIZE_MAX;
    for (size_t i = 0; i < rgb.size() && pick == SIZE_MAX; i += 3) {
        const BrivoSkyColor c{float(rgb[i]), float(rgb[i + 1]), float(rgb[i + 2])};
        if (!(c.b > 150 && c.g < c.b && c.r < c.b && std::min(c.r, c.g) + 15 < c.b)) continue;
        const BrivoSkyColor t = brivo_target_sky(c, BrivoSkyTuning{});
        if ((t.r - c.r) * (t.r - c.r) + (t.g - c.g) * (t.g - c.g) + (t.b - c.b) * (t.b - c.b) < 1.0f) pick = i;
    }
    ASSERT_NE(pick, SIZE_MAX);
    const Bytes in = flat(kW, kH, grid[pick], grid[pick + 1], grid[pick + 2]);
    const Bytes out = pull(
        RstBrivoAdjustMemorizedColorForExifPrint::create(source_of(ycc_header(kW, kH), in), scene(1), nullptr, false));
    EXPECT_EQ(out, in);
}

TEST(BrivoSky, OfEquallyUniformBlocksTheFirstWins) {
    // Two skies of spread 0: left and right halves, then top and bottom halves.
    const unsigned char a[3] = {128, 170, 108}, b[3] = {140, 190, 100};
    struct Case {
        const char* what;
        bool left_right;
    } cases[] = {{"left before right", true}, {"top before bottom", false}};
    for (const Case& c : cases) {
        const uint32_t w = 40, h = 12;
        Bytes img(size_t(w) * h * 3);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const bool first = c.left_right ? x < w / 2 : y < h / 2;
                std::copy(first ? a : b, (first ? a : b) + 3, &img[(size_t(y) * w + x) * 3]);
            }
        const Bytes rgb_a = pull(RstTransformColorMatrix::create(source_of(ycc_header(1, 1), Bytes(a, a + 3)),
                                                                 brivo_ycc_to_rgb(), RstRGBColorType::instance()));
        BrivoSkyColor found, target;
        RstRead* search =
            RstBrivoAnalyzeSkyColorForExifPrint::create(source_of(ycc_header(w, h), img), &found, &target, BrivoSkyTuning{});
        ASSERT_NE(search, nullptr);
        search->release();
        EXPECT_EQ(found.r, rgb_a[0]) << c.what;
        EXPECT_EQ(found.g, rgb_a[1]) << c.what;
        EXPECT_EQ(found.b, rgb_a[2]) << c.what;
        EXPECT_GT(target.b, 0) << c.what;
    }
}

TEST(BrivoSky, TheFoundColourLandsOnTheTargetAndFarPixelsKeepTheirBytes) {
    struct Case {
        const char* what;
        BrivoSkyColor target;
        const char* model;
    } cases[] = {{"target apart in all three", kTarget, "selective_probe"},
                 {"target apart in green only", kGreenOnly, "selective_green"}};
    const Bytes in = probe_line();
    for (const Case& c : cases) {
        const Bytes out = adjust(in, kFound, c.target);
        expect_within_one(out, model_output(c.model), c.what);
        // The found pixel lands where the inverse matrix puts the target.
        std::unique_ptr<RstMatrixD> inverse = brivo_ycc_to_rgb_8bit().inverse();
        const double t[3] = {c.target.r, c.target.g, c.target.b};
        for (uint32_t i = 0; i < 3; ++i) {
            const double v = inverse->at(i, 0) * t[0] + inverse->at(i, 1) * t[1] + inverse->at(i, 2) * t[2] + inverse->at(i, 3);
            EXPECT_NEAR(out[i], v, 1.0) << c.what << " channel " << i;
        }
        for (size_t i = 5 * 3; i < in.size(); ++i) EXPECT_EQ(out[i], in[i]) << c.what << " far byte " << i;
        EXPECT_NE(Bytes(out.begin() + 3, out.begin() + 15), Bytes(in.begin() + 3, in.begin() + 15)) << c.what;
    }
}

TEST(BrivoSky, MovesPastTheRangeAreHeldAtItsEdge) {
    const Bytes bright = {250, 200, 128};
    const BrivoSkyColor f = rgb_of(bright.data());
    const BrivoSkyColor t = {f.r + 40, f.g + 40, f.b + 40};
    const Bytes out = adjust(bright, f, t);
    EXPECT_EQ(out[0], 255);  // not the low byte of about 290
}

TEST(BrivoSky, RefusalsAndColoursTooCloseToMove) {
    RstHeader mapped = ycc_header(kProbePixels, 1);
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    RstRead* s = source_of(mapped, probe_line());
    Released r(s);
    EXPECT_EQ(thrown_status([&] { RstClarixSelectiveColorAdjustment::create(s, &kFound, &kTarget, 76.5f); }), -3);
    EXPECT_EQ(thrown_status([&] { RstClarixSelectiveColorAdjustment::create(s, nullptr, &kTarget, 76.5f); }), -2);
    const BrivoSkyColor close = {kFound.r + 1.0f, kFound.g + 0.5f, kFound.b};
    EXPECT_EQ(RstClarixSelectiveColorAdjustment::create(s, &kFound, &close, 76.5f), s);
    EXPECT_EQ(RstClarixSelectiveColorAdjustment::create(s, &kFound, &kTarget, 0.0f), s);
    EXPECT_EQ(thrown_status([] { RstBrivoAdjustMemorizedColorForExifPrint::create(nullptr, scene(1), nullptr, true); }), -2);
    RstRead* rgb = source_of(ycc_header(4, 4, RstRGBColorType::instance()), Bytes(48, 0));
    Released rr(rgb);
    EXPECT_EQ(thrown_status([&] { RstBrivoAdjustMemorizedColorForExifPrint::create(rgb, scene(1), nullptr, true); }), -3);
    EXPECT_EQ(thrown_status([&] { RstBrivoAdjustSkyColorForExifPrint::create(rgb, scene(1), nullptr, true); }), -3);
}
