// RstTransformColorLUT: per-channel tables over 8-bit and 16-bit samples, the colour type it
// gives, and the create's refusals.
#include <gtest/gtest.h>

#include <vector>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"
#include "RstTransformColorLUT.h"
#include "color_fixtures.h"

namespace {

TEST(TransformColorLUT, EightBitChannelsReadTheirOwnTables) {
    std::vector<unsigned char> table(3 * 256);
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) table[c * 256 + v] = static_cast<unsigned char>(c == 0 ? 255 - v : c == 1 ? v / 2 : v ^ 0x55);
    const std::vector<unsigned char> px = {0, 0, 0, 10, 20, 30, 255, 255, 255};
    RstRead* s = RstTransformColorLUT::create(make_source(make_header(3, 8, 3, RstColorType::rgb()), px), table.data(),
                                              nullptr);
    StageRelease r(s);
    // The stage copied the table: the caller's, changed before the read, is not what it reads.
    table.assign(table.size(), 0);
    EXPECT_EQ(RstHeader(s).color_type, RstColorType::rgb());
    EXPECT_EQ(read_all(s), (std::vector<unsigned char>{255, 0, 0x55, 245, 10, 30 ^ 0x55, 0, 127, 255 ^ 0x55}));
}

TEST(TransformColorLUT, SixteenBitThreeChannelsUseThreeFullTables) {
    // 3 x 65536 little-endian entries, each channel its own.
    std::vector<unsigned char> table(3 * 65536 * 2);
    auto entry = [](int c, uint32_t v) { return static_cast<uint16_t>(v ^ (0x1111u * (c + 1))); };
    for (int c = 0; c < 3; ++c)
        for (uint32_t v = 0; v < 65536; ++v) {
            const uint16_t e = entry(c, v);
            table[2 * (c * 65536 + v)] = static_cast<unsigned char>(e);
            table[2 * (c * 65536 + v) + 1] = static_cast<unsigned char>(e >> 8);
        }
    const std::vector<uint16_t> words = {0, 1, 2, 40000, 65535, 300, 65534, 7, 49921};
    RstRead* s = RstTransformColorLUT::create(make_source16(make_header(3, 16, 3, RstColorType::rgb()), words),
                                              table.data() + 0, RstColorType::ycbcr());
    StageRelease r(s);
    const RstHeader h(s);
    EXPECT_EQ(h.bits_per_sample, 16);
    EXPECT_EQ(h.color_type, RstColorType::ycbcr());
    std::vector<uint16_t> want;
    for (size_t i = 0; i < words.size(); ++i) want.push_back(entry(int(i % 3), words[i]));
    EXPECT_EQ(as_words(read_all(s)), want);
}

TEST(TransformColorLUT, RefusesWhatItCannotMap) {
    const std::vector<unsigned char> table(4 * 65536 * 2, 1);
    struct Case {
        int bits, kind, status;
    } cases[] = {{0, RST_COMPONENT_UINT, RST_ERROR_ARGUMENT}, {8, RST_COMPONENT_FIXED, RST_ERROR_UNSUITABLE},
                 {16, RST_COMPONENT_FLOAT, RST_ERROR_UNSUITABLE}, {1, RST_COMPONENT_UINT, RST_ERROR_COMBINATION},
                 {4, RST_COMPONENT_UINT, RST_ERROR_COMBINATION}, {32, RST_COMPONENT_UINT, RST_ERROR_COMBINATION}};
    for (const Case& c : cases) {
        RstRead* src = make_source(make_header(2, c.bits, 1, RstColorType::gray(), c.kind), std::vector<unsigned char>(16));
        EXPECT_EQ(thrown_status([&] { RstTransformColorLUT::create(src, table.data(), nullptr); }), c.status) << c.bits;
        EXPECT_EQ(rst_context()->last_text(), "RstTransformColorLUT::create()");
        src->release();
    }
    RstRead* src = make_source(make_header(2, 8, 1, RstColorType::gray()), {1, 2});
    EXPECT_EQ(thrown_status([&] { RstTransformColorLUT::create(src, nullptr, nullptr); }), RST_ERROR_ARGUMENT);
    src->release();
    EXPECT_EQ(thrown_status([&] { RstTransformColorLUT::create(nullptr, table.data(), nullptr); }), RST_ERROR_ARGUMENT);
}

}  // namespace
