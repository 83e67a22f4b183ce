// Error diffusion: both weight sets against the numpy model on random images of odd widths,
// the uniform and extreme lines, padding bits, reset, and the creates' refusals.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstColormap.h"
#include "RstContext.h"
#include "RstConvertBits8To1ED.h"
#include "RstHeader.h"
#include "RstStatus.h"
#include "color_fixtures.h"
#include "filter_model.h"

namespace {

using filter_test::ModelBatch;
using Create = std::function<RstRead*(RstRead*)>;

const Create kTypes[2] = {[](RstRead* s) { return RstConvertBits8To1EDType1::create(s); },
                          [](RstRead* s) { return RstConvertBits8To1EDType2::create(s); }};

LineSource* gray_image(uint32_t w, uint32_t h, const std::vector<unsigned char>& pixels) {
    std::vector<std::vector<unsigned char>> lines;
    for (uint32_t y = 0; y < h; ++y) lines.emplace_back(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    return new LineSource(make_header(w, 8, 1, RstColorType::gray(), RST_COMPONENT_UINT, h), lines);
}

std::vector<unsigned char> diffuse(int type, uint32_t w, uint32_t h, const std::vector<unsigned char>& pixels) {
    RstRead* s = kTypes[type](gray_image(w, h, pixels));
    StageRelease r(s);
    EXPECT_EQ(RstHeader(s).bits_per_sample, 1);
    EXPECT_EQ(s->read_size(), int((w + 7) / 8));
    return read_all(s);
}

TEST(Diffusion, BothTypesEqualTheModelOnRandomImages) {
    const struct {
        uint32_t w, h;
    } sizes[] = {{37, 13}, {101, 9}, {1, 5}, {9, 4}, {63, 7}};
    ModelBatch model("diffuse");
    std::vector<std::vector<unsigned char>> got;
    std::mt19937 rng(3);
    int n = 0;
    for (const auto& sz : sizes)
        for (int type = 0; type < 2; ++type) {
            std::vector<unsigned char> px(size_t(sz.w) * sz.h);
            // Mid-tones give the longest error chains; some full-range noise reaches the clamps.
            for (auto& v : px) v = static_cast<unsigned char>(n % 2 ? rng() : 100 + rng() % 56);
            got.push_back(diffuse(type, sz.w, sz.h, px));
            model.add("image" + std::to_string(n), "diffuse",
                      std::to_string(sz.w) + " " + std::to_string(sz.h) + " " + std::to_string(type + 1), px);
            ++n;
        }
    ASSERT_TRUE(model.run());
    for (int i = 0; i < n; ++i) EXPECT_EQ(got[size_t(i)], model.out("image" + std::to_string(i))) << "image " << i;
}

TEST(Diffusion, UniformAndExtremeLines) {
    for (int type = 0; type < 2; ++type) {
        // 128 sets the first pixel (error -127), which clears the next ones for a while.
        const std::vector<unsigned char> mid = diffuse(type, 21, 1, std::vector<unsigned char>(21, 128));
        EXPECT_EQ(mid[0] & 0xC0, 0x80) << type;
        // All 0 stays clear; all 255 is all set with nothing carried; bits past 21 are 0.
        EXPECT_EQ(diffuse(type, 21, 3, std::vector<unsigned char>(63, 0)), std::vector<unsigned char>(9, 0)) << type;
        std::vector<unsigned char> white;
        for (int y = 0; y < 3; ++y) white.insert(white.end(), {0xFF, 0xFF, 0xF8});
        EXPECT_EQ(diffuse(type, 21, 3, std::vector<unsigned char>(63, 255)), white) << type;
    }
}

TEST(Diffusion, PaddingBitsAreClearAndResetRepeatsTheLines) {
    std::mt19937 rng(8);
    std::vector<unsigned char> px(13 * 6);
    for (auto& v : px) v = static_cast<unsigned char>(rng());
    for (int type = 0; type < 2; ++type) {
        RstRead* s = kTypes[type](gray_image(13, 6, px));
        StageRelease r(s);
        const std::vector<unsigned char> first = read_all(s);
        ASSERT_EQ(first.size(), 12u);
        for (size_t y = 0; y < 6; ++y) EXPECT_EQ(first[2 * y + 1] & 0x07, 0) << y;
        s->reset();
        EXPECT_EQ(read_all(s), first);
        std::vector<unsigned char> line(2);
        EXPECT_EQ(s->read(line.data()), 0);
    }
}

TEST(Diffusion, CreatesReturnBitsAndRefuseOtherLayouts) {
    const char* texts[2] = {"RstConvertBits8To1EDType1::create()", "RstConvertBits8To1EDType2::create()"};
    for (int type = 0; type < 2; ++type) {
        RstRead* one = make_source(make_header(8, 1, 1, RstColorType::gray()), {0x5A});
        EXPECT_EQ(kTypes[type](one), one);
        one->release();
        RstRead* rgb = make_source(make_header(2, 8, 3, RstColorType::rgb()), {1, 2, 3, 4, 5, 6});
        EXPECT_EQ(thrown_status([&] { kTypes[type](rgb); }), RST_ERROR_UNSUITABLE);
        EXPECT_EQ(rst_context()->last_text(), texts[type]);
        rgb->release();
        RstHeader mapped = make_header(4, 8, 1, RstColorType::gray());
        mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
        RstRead* indexed = make_source(mapped, {0, 1, 0, 1});
        EXPECT_EQ(thrown_status([&] { kTypes[type](indexed); }), RST_ERROR_UNSUITABLE);
        indexed->release();
        EXPECT_EQ(thrown_status([&] { kTypes[type](nullptr); }), RST_ERROR_ARGUMENT);
    }
}

}  // namespace
