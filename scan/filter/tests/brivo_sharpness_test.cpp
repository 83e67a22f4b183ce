// The chain's shared source check, its noise suppression and its luma sharpening: the kernels
// and tables exactly, the choice of level by shooting information, size and measured detail,
// and the filtered pixels against the numpy model.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "BrivoRecords.h"
#include "RstBrivoSharpness.h"
#include "RstColorType.h"
#include "RstColormap.h"
#include "RstHeader.h"
#include "brivo_fixture.h"
#include "thrown_status.h"

using namespace brivo_test;

namespace {

constexpr uint32_t kW = 640, kH = 480;

Bytes photo_640() { return photo(kW, kH, 7); }

// The level tables' slope and dead zone as the model takes them.
const char* const kLevelArgs[] = {"", "0.5 5", "0.6 4", "0.7 3", "0.9 3", "1.1 3"};

std::string sharpen_args(int level) { return "640 480 " + std::string(kLevelArgs[level]); }

const bool kRegistered = [] {
    for (int level = 1; level <= 5; ++level)
        register_model_case("sharpen_level" + std::to_string(level), {"sharpen", sharpen_args(level), photo_640});
    register_model_case("detail_photo", {"detail", "640 480 0.3 0.4", photo_640});
    register_model_case("noise_plus", {"noise", "640 480 plus", photo_640});
    register_model_case("noise_box", {"noise", "640 480 box", photo_640});
    return true;
}();

RstHeader with_colormap(RstHeader h) {
    h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    return h;
}

BrivoExifInfo exif_of(int scene, int sharpness, int gain = kBrivoNotRecorded) {
    BrivoExifInfo e;
    e.sceneType = scene;
    e.sharpness = sharpness;
    e.gainControl = gain;
    return e;
}

}  // namespace

TEST(BrivoSourceCheck, AcceptsOnlyTheYCbCrInstanceAndTheMapWhereAllowed) {
    struct Case {
        const char* what;
        RstHeader header;
        bool shared, without_map;
    } cases[] = {
        {"8-bit RGB", ycc_header(4, 4, RstRGBColorType::instance()), false, false},
        {"8-bit YCbCr", ycc_header(4, 4), true, true},
        {"YCbCr with a colour map", with_colormap(ycc_header(4, 4)), true, false},
        {"16-bit YCbCr", [] { RstHeader h = ycc_header(4, 4); h.bits_per_sample = 16; return h; }(), false, false},
        {"YCbCr of floats", [] { RstHeader h = ycc_header(4, 4); h.component_kind = RST_COMPONENT_FLOAT; return h; }(), false, false},
        {"one sample", [] { RstHeader h = ycc_header(4, 4); h.samples_per_pixel = 1; return h; }(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brivo_source_image(c.header, false), c.shared) << c.what;
        EXPECT_EQ(brivo_source_image(c.header, true), c.without_map) << c.what;
    }
}

TEST(BrivoSourceCheck, NoiseAndSharpnessRefuseAColourMapAndOtherImages) {
    const RstHeader mapped = with_colormap(ycc_header(kW, kH));
    const RstHeader rgb = ycc_header(kW, kH, RstRGBColorType::instance());
    for (const RstHeader* h : {&mapped, &rgb}) {
        RstRead* s = source_of(*h, photo_640());
        Released r(s);
        EXPECT_EQ(thrown_status([&] { RstBrivoNoiseSuppression::create(s, exif_of(3, -1, 1)); }), -3);
        EXPECT_EQ(thrown_status([&] { RstBrivoSharpnessForExifPrint::create(s, exif_of(0, 1), nullptr, true); }), -3);
        unsigned char table[256];
        brivo_sharpness_table(1, BrivoSharpnessTuning{}, table);
        EXPECT_EQ(thrown_status([&] { RstClarixSharpnessFilter::creator(s, brivo_boost_kernel(), table); }), -3);
    }
    {
        // Weights beyond 16 bits are not served.
        RstRead* s = source_of(ycc_header(16, 16), flat(16, 16, 9, 9, 9));
        Released r(s);
        unsigned char table[256];
        brivo_sharpness_table(1, BrivoSharpnessTuning{}, table);
        const int32_t wide[9] = {0, 0, 0, 0, 40000, 0, 0, 0, 0};
        RstKernel k;
        k.set(3, 3, 1, 1, wide);
        EXPECT_EQ(thrown_status([&] { RstClarixSharpnessFilter::creator(s, k, table); }), -50);
    }
    EXPECT_EQ(thrown_status([] { RstBrivoNoiseSuppression::create(nullptr, BrivoExifInfo{}); }), -2);
    EXPECT_EQ(thrown_status([] { RstBrivoSharpnessForExifPrint::create(nullptr, BrivoExifInfo{}, nullptr, true); }), -2);
}

TEST(BrivoSharpness, KernelWeightsAreTheTruncatedScaledTables) {
    int32_t detail[49], boost[49];
    brivo_detail_weights(detail);
    brivo_boost_weights(boost);
    const std::vector<std::vector<int32_t>> detail_rows = {{-74, -75, -76, -77, -76, -75, -74},
                                                           {-75, -78, -84, -88, -84, -78, -75},
                                                           {-76, -84, -107, -126, -107, -84, -76},
                                                           {-77, -88, -126, 4096, -126, -88, -77}};
    const std::vector<std::vector<int32_t>> boost_rows = {{-47, -63, -74, -78, -74, -63, -47},
                                                          {-63, -83, -98, -103, -98, -83, -63},
                                                          {-74, -98, -116, -122, -116, -98, -74},
                                                          {-78, -103, -122, 4095, -122, -103, -78}};
    for (int r = 0; r < 7; ++r) {
        const int q = r < 4 ? r : 6 - r;
        EXPECT_EQ(std::vector<int32_t>(detail + 7 * r, detail + 7 * r + 7), detail_rows[q]) << "detail row " << r;
        EXPECT_EQ(std::vector<int32_t>(boost + 7 * r, boost + 7 * r + 7), boost_rows[q]) << "boost row " << r;
    }
    EXPECT_EQ(std::accumulate(detail, detail + 49, 0), 16);
    EXPECT_EQ(std::accumulate(boost, boost + 49, 0), 19);
}

TEST(BrivoSharpness, CorrectionTablesHaveTheirDeadZoneAndReachTheEnds) {
    const BrivoSharpnessTuning t;
    unsigned char level1[256], level5[256];
    brivo_sharpness_table(1, t, level1);
    brivo_sharpness_table(5, t, level5);
    for (int response = -5; response <= 5; ++response) EXPECT_EQ(level1[128 + response], 128) << response;
    EXPECT_LT(level1[128 - 7], 128);
    EXPECT_GT(level1[128 + 7], 128);
    EXPECT_EQ(level5[0], 0);
    EXPECT_EQ(level5[255], 255);
    // A negative dead zone starts the ramp at the centre; one of 128 and more fills the bottom.
    BrivoSharpnessTuning odd = t;
    odd.levelDeadZone[0] = -1;
    odd.levelDeadZone[1] = 200;
    unsigned char none[256], full[256];
    brivo_sharpness_table(1, odd, none);
    brivo_sharpness_table(2, odd, full);
    EXPECT_EQ(none[128], (128 * 4096 - 2048 + 2048) >> 12);
    EXPECT_EQ(none[127], (128 * 4096 - 2 * 2048 + 2048) >> 12);
    for (int e = 0; e <= 128; ++e) EXPECT_EQ(full[e], 128) << e;
}

TEST(BrivoSharpness, LevelByShootingInformationSizeAndDetail) {
    BrivoSharpnessTuning by_size;
    by_size.analyse = 0;
    struct Case {
        const char* what;
        BrivoExifInfo exif;
        const BrivoSharpnessTuning* tuning;
        int level;  // 0: the image comes back unchanged
    } cases[] = {
        {"sharpness 2, portrait", exif_of(2, 2), nullptr, 0},
        {"sharpness 1, landscape", exif_of(1, 1), nullptr, 2},
        {"sharpness 1, standard", exif_of(0, 1), nullptr, 1},
        {"sharpness 2, not recorded", exif_of(-1, 2), nullptr, 1},
        {"by size, standard", exif_of(0, -1), &by_size, 2},
        {"by size, landscape", exif_of(1, -1), &by_size, 3},
        {"by size, portrait", exif_of(2, -1), &by_size, 1},
    };
    const Bytes in = photo_640();
    for (const Case& c : cases) {
        RstRead* s = source_of(ycc_header(kW, kH), in);
        RstRead* out = RstBrivoSharpnessForExifPrint::create(s, c.exif, c.tuning, true);
        if (c.level == 0) {
            EXPECT_EQ(out, s) << c.what;
        }
        const Bytes got = pull(out);
        if (c.level == 0)
            EXPECT_EQ(got, in) << c.what;
        else
            EXPECT_EQ(got, model_output("sharpen_level" + std::to_string(c.level))) << c.what;
    }
}

TEST(BrivoSharpness, MeasuredDetailPicksTheLevel) {
    const double mean = std::stod(std::string(reinterpret_cast<const char*>(model_output("detail_photo").data()),
                                              model_output("detail_photo").size()));
    const int measured = brivo_detail_level(mean, uint64_t(kW) * kH);
    ASSERT_GT(measured, 0) << "the test photo must have some detail, mean " << mean;
    for (bool page_buffer : {true, false}) {
        RstRead* s = source_of(ycc_header(kW, kH), photo_640());
        EXPECT_EQ(pull(RstBrivoSharpnessForExifPrint::create(s, exif_of(0, -1), nullptr, page_buffer)),
                  model_output("sharpen_level" + std::to_string(measured)))
            << "page buffer " << page_buffer;
        RstRead* l = source_of(ycc_header(kW, kH), photo_640());
        EXPECT_EQ(pull(RstBrivoSharpnessForExifPrint::create(l, exif_of(1, -1), nullptr, page_buffer)),
                  model_output("sharpen_level" + std::to_string(measured + 1)))
            << "landscape, page buffer " << page_buffer;
    }
}

TEST(BrivoSharpness, SmallImagesAndFlatOnesAreNotSharpened) {
    {
        RstRead* s = source_of(ycc_header(639, 480), photo(639, 480, 3));
        Released r(s);
        EXPECT_EQ(RstBrivoSharpnessForExifPrint::create(s, exif_of(0, 1), nullptr, true), s);
    }
    {
        RstRead* s = source_of(ycc_header(640, 480), photo_640());
        RstRead* out = RstBrivoSharpnessForExifPrint::create(s, exif_of(0, 1), nullptr, true);
        EXPECT_NE(out, s);
        EXPECT_EQ(pull(out), model_output("sharpen_level1"));
    }
    for (int scene : {-1, 0, 2, 3}) {
        const Bytes in = flat(kW, kH, 90, 140, 110);
        EXPECT_EQ(pull(RstBrivoSharpnessForExifPrint::create(source_of(ycc_header(kW, kH), in), exif_of(scene, -1),
                                                             nullptr, true)),
                  in)
            << "scene " << scene;
    }
}

TEST(BrivoSharpness, AResponseOfZeroLeavesYAndChromaNeverChanges) {
    unsigned char table[256];
    brivo_sharpness_table(5, BrivoSharpnessTuning{}, table);
    const RstKernel k = brivo_boost_kernel();
    // Y 0 everywhere gives a response of exactly 0.
    const Bytes black = flat(32, 16, 0, 200, 30);
    EXPECT_EQ(pull(RstClarixSharpnessFilter::creator(source_of(ycc_header(32, 16), black), k, table)), black);
    const Bytes in = photo_640();
    const Bytes out = pull(RstClarixSharpnessFilter::creator(source_of(ycc_header(kW, kH), in), k, table));
    ASSERT_EQ(out.size(), in.size());
    size_t changed_y = 0;
    for (size_t i = 0; i < in.size(); i += 3) {
        changed_y += out[i] != in[i];
        ASSERT_EQ(out[i + 1], in[i + 1]) << i;
        ASSERT_EQ(out[i + 2], in[i + 2]) << i;
    }
    EXPECT_GT(changed_y, 0u);
    EXPECT_EQ(out, model_output("sharpen_level5"));
}

TEST(BrivoNoise, KernelByGainAndScene) {
    struct Case {
        const char* what;
        BrivoExifInfo exif;
        const char* model;  // none: the source itself
    } cases[] = {
        {"default record", BrivoExifInfo{}, nullptr},
        {"gain 1", exif_of(0, -1, 1), "noise_plus"},
        {"gain 2, not recorded scene", exif_of(-1, -1, 2), "noise_plus"},
        {"gain 0", exif_of(0, -1, 0), nullptr},
        {"night, gain 2", exif_of(3, -1, 2), "noise_box"},
        {"night, gain 1", exif_of(3, -1, 1), "noise_box"},
        {"night, gain not recorded", exif_of(3, -1, -1), "noise_plus"},
    };
    const Bytes in = photo_640();
    for (const Case& c : cases) {
        RstRead* s = source_of(ycc_header(kW, kH), in);
        RstRead* out = RstBrivoNoiseSuppression::create(s, c.exif);
        if (!c.model) {
            EXPECT_EQ(out, s) << c.what;
            EXPECT_EQ(pull(out), in) << c.what;
        } else {
            EXPECT_NE(out, s) << c.what;
            EXPECT_EQ(pull(out), model_output(c.model)) << c.what;
        }
    }
    EXPECT_EQ(std::vector<int32_t>(kBrivoNoisePlus, kBrivoNoisePlus + 9),
              (std::vector<int32_t>{0, 819, 0, 819, 819, 819, 0, 819, 0}));
}

TEST(BrivoRecords, DefaultShootingInformationRecordsNothing) {
    const BrivoExifInfo e;
    const int32_t* f = reinterpret_cast<const int32_t*>(&e);
    for (int i = 0; i < 12; ++i) {
        const int32_t expected = i == 5 ? -99999 : i == 6 ? 1 : -1;
        EXPECT_EQ(f[i], expected) << "field " << i;
    }
}

TEST(BrivoSharpness, ACentreThatCannotBeReadLeavesTheImageUnsharpened) {
    const Bytes in = photo_640();
    std::vector<Bytes> lines;
    for (uint32_t y = 0; y < kH; ++y) lines.emplace_back(in.begin() + y * kW * 3, in.begin() + (y + 1) * kW * 3);
    lines[kH / 2].resize(100);
    {
        RstRead* s = RstTestLineSource::create(ycc_header(kW, kH), lines);
        RstRead* out = RstBrivoSharpnessForExifPrint::create(s, exif_of(0, -1), nullptr, false);
        Released r(out);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(dynamic_cast<RstClarixSharpnessFilter*>(out), nullptr);
    }
    {
        // The page buffer cannot be filled: there is no image to give back.
        RstRead* s = RstTestLineSource::create(ycc_header(kW, kH), lines);
        Released r(s);
        EXPECT_EQ(RstBrivoSharpnessForExifPrint::create(s, exif_of(0, -1), nullptr, true), nullptr);
    }
}
