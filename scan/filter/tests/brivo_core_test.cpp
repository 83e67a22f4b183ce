// The core correction: the decisions and curves against the float32 numpy model over measured
// histograms, the named rules one by one, the pair counting, and the whole stage's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BrivoRecords.h"
#include "ClarixCurves.h"
#include "RstBrivoCore.h"
#include "RstColorType.h"
#include "RstHistogram.h"
#include "brivo_fixture.h"
#include "thrown_status.h"

using namespace brivo_test;

namespace {

constexpr uint32_t kW = 400, kH = 300;

struct Measured {
    std::vector<RstHistogramData> rgb, hsl;
};

// The reduced copy's histograms, measured by the stage's own measure.
Measured measure(const Bytes& image, uint32_t w, uint32_t h) {
    Measured m;
    PhotoCounts counts;
    EXPECT_TRUE(RstBrivoCoreForExifPrint::measure(source_of(ycc_header(w, h), image), false, m.rgb, m.hsl, counts));
    return m;
}

Bytes dim_photo() {
    Bytes b = photo(kW, kH, 21);
    for (size_t i = 0; i < b.size(); i += 3) b[i] = static_cast<unsigned char>(b[i] / 2 + 10);
    return b;
}

Bytes vivid_photo() {
    Bytes b = photo(kW, kH, 4);
    for (size_t i = 0; i < b.size(); i += 3) {
        b[i + 1] = static_cast<unsigned char>(std::clamp(128 + (int(b[i + 1]) - 128) * 3, 0, 255));
        b[i + 2] = static_cast<unsigned char>(std::clamp(128 + (int(b[i + 2]) - 128) * 3, 0, 255));
    }
    return b;
}

struct CurveCase {
    const char* name;
    Bytes (*image)();
    int scene, flash, bias_mode, num, den, white_balance, contrast, saturation;
};

const CurveCase kCurveCases[] = {
    {"standard", [] { return photo(kW, kH, 2); }, -1, -1, -1, -99999, 1, -1, -1, -1},
    {"landscape", [] { return photo(kW, kH, 2); }, 1, -1, -1, -99999, 1, -1, -1, -1},
    {"portrait", [] { return photo(kW, kH, 2); }, 2, 16, -1, -99999, 1, -1, -1, -1},
    {"night_flash", dim_photo, 3, 1, -1, -99999, 1, -1, -1, -1},
    {"night_no_flash", dim_photo, 3, 0, -1, -99999, 1, -1, -1, -1},
    {"bias_plus_one", [] { return photo(kW, kH, 2); }, 0, -1, 1, 1, 1, -1, -1, -1},
    {"bias_mode_2", vivid_photo, 0, -1, 2, -2, 3, -1, -1, -1},
    {"flash_fired", vivid_photo, 0, 5, -1, -99999, 1, 1, -1, -1},
    {"camera_contrast", vivid_photo, 0, -1, -1, -99999, 1, -1, 1, -1},
    {"camera_saturation", vivid_photo, 0, -1, -1, -99999, 1, -1, -1, 2},
    {"dim", dim_photo, 0, -1, -1, -99999, 1, -1, -1, -1},
};

BrivoExifInfo exif_of(const CurveCase& c) {
    BrivoExifInfo e;
    e.sceneType = c.scene;
    e.flash = c.flash;
    e.biasMode = c.bias_mode;
    e.exposureBiasNum = c.num;
    e.exposureBiasDen = c.den;
    e.whiteBalance = c.white_balance;
    e.contrast = c.contrast;
    e.saturation = c.saturation;
    return e;
}

Bytes histogram_bytes(const Measured& m) {
    Bytes out;
    for (const auto* set : {&m.rgb, &m.hsl})
        for (const RstHistogramData& h : *set)
            for (uint32_t i = 0; i < 256; ++i) {
                const uint32_t v = h.get(i);
                out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
            }
    return out;
}

const bool kRegistered = [] {
    for (const CurveCase& c : kCurveCases) {
        const std::string args = std::to_string(c.scene) + " " + std::to_string(c.flash) + " " +
                                 std::to_string(c.bias_mode) + " " + std::to_string(c.num) + " " + std::to_string(c.den) +
                                 " " + std::to_string(c.white_balance) + " " + std::to_string(c.contrast) + " " +
                                 std::to_string(c.saturation);
        register_model_case(std::string("clarix_") + c.name,
                            {"clarix", args, [&c] { return histogram_bytes(measure(c.image(), kW, kH)); }});
    }
    return true;
}();

// A histogram uniform over [from, to].
ClarixHistogram uniform(int from, int to) {
    ClarixHistogram h{};
    for (int i = from; i <= to; ++i) h[i] = 1.0f / float(to - from + 1);
    return h;
}

ClarixState state(ClarixHistogram r, ClarixHistogram g, ClarixHistogram b, ClarixHistogram l) {
    ClarixState st;
    st.r = r;
    st.g = g;
    st.b = b;
    st.l = l;
    st.s = uniform(0, 100);
    st.lightness_mean = 100;
    st.saturation_mean = 50;
    clarix_working_parameters(st);
    return st;
}

bool identity(const ClarixTable& t) {
    for (int i = 0; i < 256; ++i)
        if (t[i] != i) return false;
    return true;
}

void expect_within_one(const unsigned char* got, const unsigned char* want, size_t n, const std::string& what) {
    for (size_t i = 0; i < n; ++i) ASSERT_LE(std::abs(int(got[i]) - int(want[i])), 1) << what << " entry " << i;
}

}  // namespace

TEST(ClarixCurves, DecisionsAndCurvesMatchTheModel) {
    for (const CurveCase& c : kCurveCases) {
        const Measured m = measure(c.image(), kW, kH);
        ClarixState st = clarix_state_of(m.rgb, m.hsl, exif_of(c), BrivoCoreTuning{}, kClarixSaturationFull);
        ClarixCorrection corr;
        const bool corrected = clarix_compute(st, PhotoCounts{}, corr);
        const Bytes want = model_output(std::string("clarix_") + c.name);
        ASSERT_GE(want.size(), 2u + 768 + 256) << c.name;
        EXPECT_EQ(corrected, want[0] == 1) << c.name;
        EXPECT_EQ(st.saturation_mode, want[1]) << c.name;
        if (!corrected || want[0] != 1) continue;
        for (int ch = 0; ch < 3; ++ch)
            expect_within_one(corr.curves[ch].data(), &want[2 + 256 * ch], 256, std::string(c.name) + " curve " + std::to_string(ch));
        expect_within_one(corr.saturation.data(), &want[2 + 768], 256, std::string(c.name) + " saturation");
        ASSERT_EQ(corr.lightness.size(), want.size() - (2 + 768 + 256)) << c.name;
        expect_within_one(corr.lightness.data(), &want[2 + 768 + 256], corr.lightness.size(), std::string(c.name) + " lightness");
    }
}

TEST(ClarixCurves, StretchOfTheFullRangeOrOfNoRangeIsTheIdentity) {
    EXPECT_TRUE(identity(clarix_stretch(0, 255)));
    EXPECT_TRUE(identity(clarix_stretch(100, 100)));
    EXPECT_TRUE(identity(clarix_stretch(120, 40)));
    const ClarixTable t = clarix_stretch(20, 200);
    EXPECT_EQ(t[20], 0);
    EXPECT_EQ(t[200], 254);  // step 65280 / 180 = 362, (180 × 362) >> 8
    EXPECT_EQ(t[255], 255);
}

TEST(ClarixCurves, HighPointsNeverCountTheTopTwoBins) {
    ClarixHistogram h{};
    h[254] = 0.5f;
    h[255] = 0.5f;
    EXPECT_EQ(clarix_high_point(h, 0.003f), 255);
    h[253] = 0.01f;
    EXPECT_EQ(clarix_high_point(h, 0.003f), 253);
}

TEST(ClarixCurves, ADarkFlatImageIsRefused) {
    ClarixState st = state(uniform(60, 150), uniform(60, 150), uniform(60, 150), uniform(60, 150));
    ClarixTable levels[3];
    EXPECT_FALSE(clarix_levels(st, levels));
    EXPECT_EQ(st.saturation_mode, kClarixSaturationOff);
    ClarixState whole = state(uniform(60, 150), uniform(60, 150), uniform(60, 150), uniform(60, 150));
    ClarixCorrection corr;
    EXPECT_FALSE(clarix_compute(whole, PhotoCounts{}, corr));
}

TEST(ClarixCurves, BiasModeTwoStretchesTheChannelsAlike) {
    // Lows 5, 10, 15 and highs 240, 245, 246: the cast test keeps the channels apart.
    const ClarixHistogram r = uniform(5, 240), g = uniform(10, 245), b = uniform(15, 246);
    ClarixState apart = state(r, g, b, uniform(0, 255));
    ClarixTable t[3];
    ASSERT_TRUE(clarix_levels(apart, t));
    EXPECT_NE(t[0], t[2]);
    ClarixState alike = state(r, g, b, uniform(0, 255));
    alike.exif.biasMode = 2;
    ASSERT_TRUE(clarix_levels(alike, t));
    EXPECT_EQ(t[0], t[1]);
    EXPECT_EQ(t[1], t[2]);
}

TEST(ClarixCurves, NoSaturationAndNightScenesTurnTheSaturationOff) {
    ClarixState gray = state(uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
    gray.s = ClarixHistogram{};
    gray.s[0] = 1.0f;
    ClarixCorrection corr;
    EXPECT_TRUE(clarix_compute(gray, PhotoCounts{}, corr));  // the levels still apply
    EXPECT_EQ(gray.saturation_mode, kClarixSaturationOff);
    EXPECT_TRUE(identity(corr.saturation));
    ClarixState night = state(uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
    night.exif.sceneType = kBrivoSceneNight;
    EXPECT_TRUE(clarix_compute(night, PhotoCounts{}, corr));
    EXPECT_EQ(night.saturation_mode, kClarixSaturationOff);
    EXPECT_TRUE(corr.lightness.empty());
}

TEST(ClarixCurves, PhotoTestNeedsMoreThanAHundredPairs) {
    const PhotoCounts photo_like{100, 30, 20, 10, 40};
    struct Case {
        uint32_t pairs;
        bool corrected;
    } cases[] = {{0, false}, {100, false}, {101, true}};
    for (const Case& c : cases) {
        ClarixState st = state(uniform(0, 255), uniform(0, 255), uniform(0, 255), uniform(0, 255));
        st.tuning.photoTest = 1;
        PhotoCounts counts = photo_like;
        counts.pairs = c.pairs;
        ClarixCorrection corr;
        EXPECT_EQ(clarix_compute(st, counts, corr), c.corrected) << c.pairs;
    }
    EXPECT_FALSE(clarix_photo_test({200, 10, 0, 0, 0}, 0));    // lightness hardly varies
    EXPECT_FALSE(clarix_photo_test({200, 60, 130, 0, 0}, 0));  // most of the rest equal
    EXPECT_TRUE(clarix_photo_test({200, 100, 40, 20, 10}, 2));
}

TEST(ClarixCurves, ExposureBiasOffsets) {
    struct Case {
        int mode, num, den, offset;
    } cases[] = {{1, 1, 1, 23}, {1, -1, 1, -26}, {2, 1, 1, 23}, {-1, 1, 1, 0}, {1, -99999, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}};
    for (const Case& c : cases) {
        BrivoExifInfo e;
        e.biasMode = c.mode;
        e.exposureBiasNum = c.num;
        e.exposureBiasDen = c.den;
        EXPECT_EQ(clarix_bias_offset(e, 30), c.offset) << c.mode << " " << c.num << "/" << c.den;
    }
}

TEST(ClarixCurves, TheMiddleHeightIsHeldBetween30And230) {
    for (int num : {5, -5}) {
        ClarixHistogram dark{};
        dark[0] = 1;
        ClarixState st = state(dark, dark, dark, dark);
        st.lightness_mean = 0;
        st.tuning.biasScale = 1000;
        st.exif.biasMode = 1;
        st.exif.exposureBiasNum = num;
        st.exif.exposureBiasDen = 2;
        EXPECT_EQ(clarix_brightness(st)[128], num > 0 ? 230 : 30) << num;
    }
}

TEST(ClarixCurves, ADarkShareAtEitherLimitGivesTheIdentityContrast) {
    ClarixTable same;
    for (int i = 0; i < 256; ++i) same[i] = static_cast<unsigned char>(i);
    for (float e : {0.15f, 0.74f, 0.5f}) {
        ClarixHistogram l{};
        l[10] = e;
        l[200] = 1 - e;
        ClarixState st = state(l, l, l, l);
        EXPECT_EQ(identity(clarix_contrast(st, same)), e != 0.5f) << e;
    }
}

TEST(ClarixCountIGIndex, NarrowLinesCountNoPairs) {
    PhotoCounts c;
    const unsigned char line[18] = {10, 0, 50, 10, 0, 50, 10, 0, 50, 20, 0, 52, 30, 0, 90, 30, 0, 90};
    RstClarixCountIGIndex::count_line(line, 12, c);
    EXPECT_EQ(c.pairs, 0u);
    RstClarixCountIGIndex::count_line(line, 18, c);  // one pair: pixels 2 and 3
    EXPECT_EQ(c.pairs, 1u);
    EXPECT_EQ(c.hueVarying, 1u);
    EXPECT_EQ(c.lightnessEqual, 0u);
    for (uint32_t w : {1u, 4u, 5u}) {
        RstHeader h = ycc_header(w, 8, RstHSLColorType::instance());
        const Bytes img(size_t(w) * 8 * 3, 50);
        PhotoCounts counts{9, 9, 9, 9, 9};
        RstRead* s = RstClarixCountIGIndex::create(source_of(h, img), &counts);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(pull(s), img);
        EXPECT_EQ(counts.pairs, w == 5 ? 4u : 0u) << w;  // every other of 8 lines, one pair each
    }
    EXPECT_EQ(thrown_status([] { RstClarixCountIGIndex::create(nullptr, nullptr); }), -2);
}

TEST(BrivoCore, ImagesLeftAloneComeBackUnchanged) {
    Bytes bright = photo(kW, kH, 9);
    for (size_t i = 0; i < bright.size(); i += 3) bright[i] = static_cast<unsigned char>(200 + bright[i] % 40);
    BrivoCoreTuning photo_test;
    photo_test.photoTest = 1;
    struct Case {
        const char* what;
        uint32_t w, h;
        Bytes in;
        const BrivoCoreTuning* tuning;
    } cases[] = {
        {"a bright page", kW, kH, bright, nullptr},
        {"a one-pixel-wide copy counts no pairs", 1, 600, photo(1, 600, 3), &photo_test},
        {"a four-pixel-wide copy counts no pairs", 4, 320, photo(4, 320, 3), &photo_test},
    };
    for (const Case& c : cases) {
        for (bool page : {true, false}) {
            RstRead* out = RstBrivoCoreForExifPrint::create(source_of(ycc_header(c.w, c.h), c.in), BrivoExifInfo{},
                                                            c.tuning, page);
            EXPECT_EQ(pull(out), c.in) << c.what << ", page buffer " << page;
        }
    }
    // And a photograph is corrected.
    const Bytes p = photo(kW, kH, 2);
    EXPECT_NE(pull(RstBrivoCoreForExifPrint::create(source_of(ycc_header(kW, kH), p), BrivoExifInfo{}, nullptr, true)), p);
}

TEST(BrivoCore, ACopyThatCannotBeReadLeavesTheImageUncorrected) {
    const Bytes in = photo(kW, kH, 2);
    std::vector<Bytes> lines;
    for (uint32_t y = 0; y < kH; ++y) lines.emplace_back(in.begin() + y * kW * 3, in.begin() + (y + 1) * kW * 3);
    lines[kH / 2].resize(30);
    RstRead* out = RstBrivoCoreForExifPrint::create(RstTestLineSource::create(ycc_header(kW, kH), lines), BrivoExifInfo{},
                                                    nullptr, false);
    Released r(out);
    ASSERT_NE(out, nullptr);
    Bytes line(kW * 3);
    EXPECT_EQ(out->read(line.data()), int(kW * 3));
    EXPECT_EQ(line, lines[0]);
}

TEST(BrivoCore, RefusesWhatIsNotAYCbCrImage) {
    EXPECT_EQ(thrown_status([] { RstBrivoCoreForExifPrint::create(nullptr, BrivoExifInfo{}, nullptr, true); }), -2);
    RstRead* rgb = source_of(ycc_header(8, 8, RstRGBColorType::instance()), Bytes(192, 0));
    Released r(rgb);
    EXPECT_EQ(thrown_status([&] { RstBrivoCoreForExifPrint::create(rgb, BrivoExifInfo{}, nullptr, true); }), -3);
    RstBrivoCoreParamForExifPrint param;
    EXPECT_EQ(thrown_status([&] { param.init({}, {}, nullptr, brivo_ycc_to_rgb()); }), -2);
}
