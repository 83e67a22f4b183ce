// Noise reduction as one table of patterns: each case a small bilevel picture, a type and the
// picture that must come out, run from 8-bit (0/255) and from 1-bit sources; then the
// creates' refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstNoiseReduction3x3.h"
#include "RstStatus.h"
#include "color_fixtures.h"

namespace {

// '#' set, '.' clear; every row the same length.
using Picture = std::vector<std::string>;

struct Case {
    const char* what;
    int type;
    Picture in, out;
};

const Case kCases[] = {
    {"lone pixel, type 0", 0, {".....", "..#..", "....."}, {".....", ".....", "....."}},
    {"lone pixel, type 1", 1, {".....", "..#..", "....."}, {".....", ".....", "....."}},
    {"lone pixel, type 2", 2, {".....", "..#..", "....."}, {".....", ".....", "....."}},
    {"horizontal line survives type 1 but its ends", 1, {".......", ".#####.", "......."}, {".......", "..###..", "......."}},
    {"vertical line survives type 1 but its ends", 1, {"...", ".#.", ".#.", ".#.", ".#.", "..."}, {"...", "...", ".#.", ".#.", "...", "..."}},
    {"line does not survive type 2", 2, {".......", ".#####.", "......."}, {".......", ".......", "......."}},
    {"two neighbours survive type 0, one does not", 0, {"#....", ".#...", "..#.."}, {".....", ".#...", "....."}},
    {"right angle with its inner corner stays (6)", 1, {"....", ".##.", ".##.", "...."}, {"....", ".##.", ".##.", "...."}},
    {"right angle without it goes (5)", 1, {"....", ".##.", ".#..", "...."}, {"....", "....", "....", "...."}},
    {"the border sees clear pixels", 2, {"###", "###", "###"}, {".#.", "###", ".#."}},
    {"a full block keeps everything for type 1", 1, {"###", "###", "###"}, {"###", "###", "###"}},
};

RstRead* source_of(const Picture& p, int bits) {
    const uint32_t w = uint32_t(p[0].size()), h = uint32_t(p.size());
    std::vector<std::vector<unsigned char>> lines;
    for (const std::string& row : p) {
        std::vector<unsigned char> l(bits == 8 ? w : (w + 7) / 8, 0);
        for (uint32_t x = 0; x < w; ++x)
            if (row[x] == '#') {
                if (bits == 8)
                    l[x] = 255;
                else
                    l[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        lines.push_back(l);
    }
    return new LineSource(make_header(w, bits, 1, RstColorType::gray(), RST_COMPONENT_UINT, h), lines);
}

Picture picture_of(const std::vector<unsigned char>& bytes, uint32_t w) {
    Picture p;
    for (size_t y = 0; y * w < bytes.size(); ++y) {
        std::string row;
        for (uint32_t x = 0; x < w; ++x) row += bytes[y * w + x] ? '#' : '.';
        p.push_back(row);
    }
    return p;
}

TEST(NoiseReduction, PatternTable) {
    for (const Case& c : kCases)
        for (int bits : {8, 1}) {
            RstRead* s = RstNoiseReduction3x3::create(source_of(c.in, bits), c.type);
            ASSERT_NE(s, nullptr) << c.what;
            StageRelease r(s);
            const RstHeader h(s);
            EXPECT_EQ(h.bits_per_sample, 8);
            const std::vector<unsigned char> out = read_all(s);
            for (unsigned char v : out) EXPECT_TRUE(v == 0 || v == 255);
            EXPECT_EQ(picture_of(out, uint32_t(c.in[0].size())), c.out) << c.what << ", " << bits << "-bit";
        }
}

TEST(NoiseReduction, KeptPixelsKeepTheirValue) {
    auto* src = new LineSource(make_header(3, 8, 1, RstColorType::gray(), RST_COMPONENT_UINT, 3),
                               {{0, 7, 0}, {0, 9, 0}, {0, 5, 0}});
    RstRead* s = RstNoiseReduction3x3::create(src, 1);
    StageRelease r(s);
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{0, 0, 0, 0, 9, 0, 0, 0, 0}));
}

TEST(NoiseReduction, LevelsTypesAndLayoutsOutsideTheFilters) {
    RstRead* gray = make_source(make_header(4, 8, 1, RstColorType::gray()), {0, 255, 0, 255});
    EXPECT_EQ(RstNoiseReductionFilter3x3::create(gray, 9), gray);
    EXPECT_EQ(RstNoiseReductionFilter3x3::create(gray, 200), gray);
    EXPECT_EQ(thrown_status([&] { RstNoiseReductionFilter3x3::create(gray, 0); }), RST_ERROR_ARGUMENT);
    // Type 3 is no stage, and nothing is reported.
    rst_context()->exchange_status(RST_NO_REPORT);
    EXPECT_EQ(RstNoiseReduction3x3::create(gray, 3), nullptr);
    EXPECT_EQ(rst_context()->last_status(), RST_NO_REPORT);
    gray->release();

    RstRead* rgb = make_source(make_header(2, 8, 3, RstColorType::rgb()), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(thrown_status([&] { RstNoiseReduction3x3::create(rgb, 1); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstNoiseReduction3x3::create()");
    EXPECT_EQ(thrown_status([&] { RstNoiseReductionFilter3x3::create(rgb, 2); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstReduceNoiseReductionFilter3x3::create()");
    EXPECT_EQ(thrown_status([&] { RstNoiseReductionFilter3x3Check4::create(rgb); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(rst_context()->last_text(), "RstReduceNoiseReductionFilter3x3Check4::create()");
    rgb->release();
    EXPECT_EQ(thrown_status([] { RstNoiseReduction3x3::create(nullptr, 0); }), RST_ERROR_ARGUMENT);
}

}  // namespace
