// Threshold and bit-depth stages: packing at the threshold, two-tone reduction, the threshold
// chosen from the histogram, the dark-neutral classification and the lightness inversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "RstColorType.h"
#include "RstConvertBits24To8.h"
#include "RstConvertBits32To1Threshold.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstConvertLabToiLab.h"
#include "RstReduceTone256To2Threshold.h"
#include "RstSimd.h"
#include "RstStatus.h"
#include "color_fixtures.h"

namespace {

// The scalar reference: bit x of the packed line is 1 when sample x > t.
std::vector<unsigned char> pack_reference(const std::vector<uint32_t>& s, uint32_t t) {
    std::vector<unsigned char> out((s.size() + 7) / 8, 0);
    for (size_t x = 0; x < s.size(); ++x)
        if (s[x] > t) out[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    return out;
}

TEST(Bits8To1, PacksAboveThresholdOnly) {
    struct Case {
        uint32_t threshold;
        std::vector<unsigned char> samples;
    } cases[] = {
        {254, {255, 254, 0, 255, 128, 255, 1, 2, 255, 254}},  // only 255 passes 254; width 10
        {128, {128, 129, 127, 200, 0, 255, 128, 129, 130}},   // equal gives 0
        {0, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
    };
    for (const Case& c : cases) {
        const uint32_t w = static_cast<uint32_t>(c.samples.size());
        RstRead* src = make_source(make_header(w, 8, 1, RstColorType::gray()), c.samples);
        RstRead* s = RstConvertBits8To1Threshold::create(src, c.threshold);
        StageRelease r(s);
        RstHeader h(s);
        EXPECT_EQ(h.bits_per_sample, 1);
        EXPECT_EQ(s->read_size(), static_cast<int>((w + 7) / 8));
        std::vector<uint32_t> wide(c.samples.begin(), c.samples.end());
        EXPECT_EQ(read_all(s), pack_reference(wide, c.threshold)) << "threshold " << c.threshold;
    }
}

TEST(Bits8To1, VectorPackingGivesThePortableBytes) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(81);
    for (uint32_t n : {0u, 1u, 3u, 4u, 5u, 31u, 32u, 33u, 310u})
        for (unsigned t : {0u, 1u, 127u, 128u, 200u, 254u}) {
            std::vector<unsigned char> samples(size_t(n) * 8);
            // Values on and around the threshold, and both halves of the byte range.
            for (unsigned char& v : samples) v = static_cast<unsigned char>(rng() % 3 == 0 ? t + rng() % 3 - 1 : rng());
            std::vector<unsigned char> want(n + 1, 0xA5), got(n + 1, 0xA5);
            rst_pack_above_portable(samples.data(), n, t, want.data());
            rst_pack_above_avx2(samples.data(), n, t, got.data());
            EXPECT_EQ(got, want) << n << " bytes, threshold " << t;
        }
}

TEST(Bits8To1, CreateChecks) {
    EXPECT_EQ(thrown_status([] { RstConvertBits8To1Threshold::create(nullptr, 10); }), RST_ERROR_ARGUMENT);
    RstRead* gray = make_source(make_header(4, 8, 1, RstColorType::gray()), {1, 2, 3, 4});
    EXPECT_EQ(thrown_status([&] { RstConvertBits8To1Threshold::create(gray, 255); }), RST_ERROR_ARGUMENT);
    gray->release();
    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {1, 2, 3});
    EXPECT_EQ(thrown_status([&] { RstConvertBits8To1Threshold::create(rgb, 10); }), RST_ERROR_UNSUITABLE);
    rgb->release();
    RstRead* one = make_source(make_header(8, 1, 1, RstColorType::gray()), {0xA5});
    EXPECT_EQ(RstConvertBits8To1Threshold::create(one, 10), one);
    one->release();
}

TEST(Bits32To1, UnsignedComparison) {
    const std::vector<uint32_t> samples = {0x80000000u, 5, 6, 0, 0xFFFFFFFFu, 4, 7, 1, 9, 5};
    std::vector<unsigned char> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    RstRead* src = make_source(make_header(10, 32, 1, RstColorType::none()), bytes);
    RstRead* s = RstConvertBits32To1Threshold::create(src, 5, RstColorType::gray_reverse());
    StageRelease r(s);
    RstHeader h(s);
    EXPECT_EQ(h.bits_per_sample, 1);
    EXPECT_EQ(h.color_type, RstColorType::gray_reverse());
    EXPECT_EQ(read_all(s), pack_reference(samples, 5));
    RstRead* gray = make_source(make_header(1, 8, 1, RstColorType::gray()), {1});
    EXPECT_EQ(thrown_status([&] { RstConvertBits32To1Threshold::create(gray, 5, nullptr); }), RST_ERROR_UNSUITABLE);
    gray->release();
}

TEST(ReduceTone, TwoValuesInPlace) {
    RstRead* src = make_source(make_header(5, 8, 1, RstColorType::gray()), {0, 99, 100, 101, 255});
    RstRead* s = RstReduceTone256To2Threshold::create(src, 100, 10, 200);
    StageRelease r(s);
    EXPECT_EQ(RstHeader(s).bits_per_sample, 8);
    EXPECT_EQ(s->skip(0), 0);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{10, 10, 10, 200, 200}));
    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {1, 2, 3});
    EXPECT_EQ(thrown_status([&] { RstReduceTone256To2Threshold::create(rgb, 1, 0, 255); }), RST_ERROR_UNSUITABLE);
    rgb->release();
}

// An image of the given counts per value, one pixel per sample over a few lines.
LineSource* image_of_counts(const std::vector<std::pair<int, int>>& counts, uint32_t width) {
    std::vector<unsigned char> all;
    for (auto [value, n] : counts) all.insert(all.end(), static_cast<size_t>(n), static_cast<unsigned char>(value));
    EXPECT_EQ(all.size() % width, 0u);
    std::vector<std::vector<unsigned char>> lines;
    for (size_t i = 0; i < all.size(); i += width) lines.emplace_back(all.begin() + i, all.begin() + i + width);
    return new LineSource(make_header(width, 8, 1, RstColorType::gray(), RST_COMPONENT_UINT,
                                      static_cast<uint32_t>(lines.size())),
                          lines);
}

TEST(ReduceToneByHist, ThresholdFromTheDarkEnd) {
    // Bins over 0 … 40 by a rule, the rest of the 100000 pixels at 200 (so 1 % is 1000).
    struct Case {
        const char* name;
        int (*bin)(int v);
        int expected;
    } cases[] = {
        // Peak at 10, a straight fall to 10 pixels at 25, then rising: the local minimum wins.
        {"valley at 25", [](int v) { return v <= 10 ? 100 * v : v <= 25 ? 1000 - 66 * (v - 10) : 10 + 50 * (v - 25); },
         25},
        // Falling all the way without a minimum: the first bin below 20 % of the peak (S = 184).
        {"steady fall", [](int v) { return 1000 - 24 * v; }, 34},
        {"all white", [](int) { return 0; }, 40},
        {"peak at the limit", [](int v) { return v == 40 ? 5000 : 0; }, 40},
    };
    for (const Case& c : cases) {
        uint32_t bins[256] = {};
        uint32_t used = 0;
        for (int v = 0; v <= 40; ++v) used += bins[v] = static_cast<uint32_t>(c.bin(v));
        bins[200] = 100000 - used;
        EXPECT_EQ(RstReduceTone256To2ThresholdByHist::choose_threshold(bins, 100000), c.expected) << c.name;
    }
}

TEST(ReduceToneByHist, StageReadsTheImageTwice) {
    LineSource* src = image_of_counts({{3, 50}, {250, 50}}, 10);
    RstReduceTone256To2Threshold* s = RstReduceTone256To2ThresholdByHist::create(src);
    StageRelease r(s);
    const std::vector<unsigned char> out = read_all(s);
    ASSERT_EQ(out.size(), 100u);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i < 50 ? 0 : 255) << i;
    EXPECT_EQ(thrown_status([] { RstReduceTone256To2ThresholdByHist::create(nullptr); }), RST_ERROR_ARGUMENT);
}

TEST(Bits24To8, DarkNeutralPixelsAreInside) {
    RstRead* src = make_source(make_header(4, 8, 3, RstLABColorType::itu_instance()),
                               {20, 128, 96, 20, 140, 96, 60, 128, 96, 59, 131, 100});
    RstRead* s = RstConvertBits24To8::create(src, 60, 10, 1, 200);
    StageRelease r(s);
    RstHeader h(s);
    EXPECT_EQ(h.samples_per_pixel, 1);
    EXPECT_EQ(h.color_type, RstColorType::lstar());
    EXPECT_EQ(s->read_size(), 4);
    // distance 0 inside, 12 outside, L at the limit outside, distance 5 inside.
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{200, 1, 1, 200}));
    RstRead* rgb = make_source(make_header(1, 8, 3, RstColorType::rgb()), {1, 2, 3});
    EXPECT_EQ(thrown_status([&] { RstConvertBits24To8::create(rgb, 60, 10, 0, 1); }), RST_ERROR_UNSUITABLE);
    rgb->release();
}

TEST(LabToiLab, InvertsLightnessOnly) {
    RstRead* src = make_source(make_header(2, 8, 3, RstLABColorType::instance()), {0, 128, 96, 255, 10, 20});
    RstRead* s = RstConvertLabToiLab::create(src);
    StageRelease r(s);
    EXPECT_EQ(RstHeader(s).color_type, RstLABColorType::instance());
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{255, 128, 96, 0, 10, 20}));
    RstRead* gray = make_source(make_header(3, 8, 1, RstColorType::gray()), {1, 2, 3});
    EXPECT_EQ(thrown_status([&] { RstConvertLabToiLab::create(gray); }), RST_ERROR_UNSUITABLE);
    gray->release();
    EXPECT_EQ(thrown_status([] { RstConvertLabToiLab::create(nullptr); }), RST_ERROR_ARGUMENT);
}

}  // namespace
