// Chroma upsampling of YCbCr data units: unit layouts, units across source lines, the 4:2:0 line
// pair, the widths that end inside a unit, and a source that ends early.
#include <gtest/gtest.h>

#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstUpsampleChroma.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

using Bytes = std::vector<unsigned char>;

RstHeader ycc_header(uint32_t w, uint32_t h) {
    RstHeader header;
    header.width = w;
    header.height = h;
    header.bits_per_sample = 8;
    header.samples_per_pixel = 3;
    header.color_type = RstColorType::ycbcr();
    return header;
}

// The lines of a stage, line size bytes each (plus a guard byte that must stay).
std::vector<Bytes> lines(RstRead* stage, int count) {
    EXPECT_TRUE(rst_initiate_once(stage));
    std::vector<Bytes> out;
    const int size = stage->read_size();
    for (int i = 0; i < count; ++i) {
        Bytes b(size_t(size) + 1, 0xA5);
        EXPECT_EQ(stage->read(b.data()), size);
        EXPECT_EQ(b.back(), 0xA5);
        b.pop_back();
        out.push_back(b);
    }
    return out;
}

TEST(UpsampleChroma, UnitLayouts) {
    struct Case {
        uint32_t sampling;
        uint32_t width, height;
        Bytes units;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        // Width 3: two units, pixel 2 from the second unit's Y0, nothing past pixel 2.
        {0x12201110, 3, 1, {1, 2, 10, 20, 3, 4, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{1, 10, 20, 2, 10, 20, 3, 30, 40}}},
        // 4:1:1 width 8: pixels 0-3 share the first unit's chroma, 4-7 the second's.
        {0x14401110, 8, 1, {1, 2, 3, 4, 10, 20, 5, 6, 7, 8, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{1, 10, 20, 2, 10, 20, 3, 10, 20, 4, 10, 20, 5, 30, 40, 6, 30, 40, 7, 30, 40, 8, 30, 40}}},
        // 4:2:0 width 2, height 4: one unit gives two lines; the source's 6-byte lines carry
        // exactly one unit each.
        {0x12201220, 2, 4, {1, 2, 3, 4, 10, 20, 5, 6, 7, 8, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{1, 10, 20, 2, 10, 20}, {3, 10, 20, 4, 10, 20}, {5, 30, 40, 6, 30, 40}, {7, 30, 40, 8, 30, 40}}},
        // Units split across source lines of 9 bytes: 4:2:2 width 3, two lines of two units.
        {0x12201110, 3, 2, {1, 2, 10, 20, 3, 4, 30, 40, 5, 6, 50, 60, 7, 8, 70, 80, 0, 0},
         {{1, 10, 20, 2, 10, 20, 3, 30, 40}, {5, 50, 60, 6, 50, 60, 7, 70, 80}}},
    };
    for (const auto& c : cases) {
        RstRead* source = RstReadRawFromByteArray::create(c.units.data(), ycc_header(c.width, c.height),
                                                          int(c.width * 3), false, false);
        ASSERT_NE(source, nullptr);
        RstRead* stage = RstUpsampleChroma::create(source, c.sampling);
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(lines(stage, int(c.expected.size())), c.expected) << std::hex << c.sampling;
        stage->reset();
        EXPECT_EQ(lines(stage, 1)[0], c.expected[0]) << "after reset";
        stage->release();
    }
}

TEST(UpsampleChroma, CreateChecksAndShortSource) {
    Bytes units(9, 7);
    RstRead* source = RstReadRawFromByteArray::create(units.data(), ycc_header(3, 1), 9, false, false);
    EXPECT_EQ(RstUpsampleChroma::create(source, 0x11101110), source);  // 4:4:4: the source itself
    {
        MessageCapture capture;
        EXPECT_EQ(thrown_status([&] { RstUpsampleChroma::create(nullptr, 0x12201110); }), -2);
        EXPECT_EQ(thrown_status([&] { RstUpsampleChroma::create(source, 0x12101110); }), -2);
    }
    // 4:2:0 over 3 × 2 pixels needs 12 bytes; the source has 9: the rest reads as 0xFF and the
    // shortfall is reported as the warning 3.
    RstRead* short_source = RstReadRawFromByteArray::create(units.data(), ycc_header(3, 1), 9, false, false);
    RstRead* stage = RstUpsampleChroma420::create(short_source);
    ASSERT_NE(stage, nullptr);
    MessageCapture capture;
    const auto got = lines(stage, 1);
    EXPECT_EQ(got[0][6], 7);     // the second unit's Y00 came
    EXPECT_EQ(got[0][7], 0xFF);  // its Cb did not
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back(), "RstUpsampleChroma420::read()");
    stage->release();
    source->release();
}

}  // namespace
