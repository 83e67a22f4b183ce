// One pixel's colour converted through the stages, and the reuse of its conversion pipeline.
#include <gtest/gtest.h>

#include "RstColorType.h"
#include "RstPixelColorUInt.h"
#include "RstStatus.h"
#include "color_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(PixelColorUInt, Conversions) {
    struct Case {
        const char* name;
        const RstColorType* from;
        int bits;
        Bytes values;
        const RstColorType* to;
        Bytes expected;
    } cases[] = {
        {"rgb pass-through", RstColorType::rgb(), 8, {255, 0, 0}, RstColorType::rgb(), {255, 0, 0}},
        {"1-bit top bit set", RstColorType::gray(), 1, {128}, RstColorType::gray(), {255}},
        {"1-bit top bit clear", RstColorType::gray(), 1, {1}, RstColorType::gray(), {0}},
        {"gray to CMYK", RstColorType::gray(), 8, {10}, RstColorType::cmyk(), {0, 0, 0, 245}},
        {"1-bit gray to RGB", RstColorType::gray(), 1, {0x80}, RstColorType::rgb(), {255, 255, 255}},
    };
    for (const Case& c : cases) {
        RstPixelColorUInt pixel(c.from, c.bits, c.values);
        EXPECT_EQ(pixel.transform_to(c.to), c.expected) << c.name;
    }
}

TEST(PixelColorUInt, Refusals) {
    EXPECT_EQ(thrown_status([] { RstPixelColorUInt p(RstColorType::rgb(), 1, {1, 2, 3}); }), RST_ERROR_COMBINATION);
    EXPECT_EQ(thrown_status([] { RstPixelColorUInt p(RstColorType::rgb(), 8, {1, 2}); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([] { RstPixelColorUInt p(RstColorType::none(), 8, {1}); }), RST_ERROR_ARGUMENT);
    RstPixelColorUInt pixel(RstColorType::gray(), 8, {5});
    EXPECT_EQ(thrown_status([&] { pixel.set(RstColorType::rgb(), 1, {1, 2, 3}); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { pixel.transform_to(RstColorType::none()); }), RST_ERROR_ARGUMENT);
}

TEST(PixelColorUInt, PipelineIsReusedForOneTarget) {
    RstPixelColorUInt pixel(RstColorType::gray(), 8, {100});
    EXPECT_EQ(pixel.transform_to(RstColorType::rgb()), (Bytes{100, 100, 100}));
    const RstRead* first = pixel.conversion();
    ASSERT_NE(first, nullptr);
    pixel.set(RstColorType::gray(), 8, {50});  // same type and depth: values rewritten in place
    EXPECT_EQ(pixel.transform_to(RstColorType::rgb()), (Bytes{50, 50, 50}));
    EXPECT_EQ(pixel.conversion(), first);
    EXPECT_EQ(pixel.transform_to(RstColorType::gray_reverse()), (Bytes{205}));
    EXPECT_EQ(pixel.transform_to(RstColorType::rgb()), (Bytes{50, 50, 50}));
    // More values than before may move their storage: the next conversion reads the new ones.
    pixel.set(RstColorType::rgb(), 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    EXPECT_EQ(pixel.transform_to(RstColorType::rgb()), (Bytes{1, 2, 3}));
    pixel.set(RstColorType::rgb(), 8, {9, 8, 7});
    EXPECT_EQ(pixel.transform_to(RstColorType::cmy()), (Bytes{246, 247, 248}));
}

}  // namespace
