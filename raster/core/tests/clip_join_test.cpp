// Row, column and rectangle clips and horizontal joins against per-pixel references, their
// refusals and pass-throughs.
#include <gtest/gtest.h>

#include <cstring>

#include "RstAlignX.h"
#include "RstClip.h"
#include "RstClipRLE.h"
#include "RstDecodeRLE.h"
#include "RstEncodeRLE.h"
#include "pixel_fixtures.h"

namespace {

TEST(Clip, OneBitColumnsMatchPerPixelWithZeroPadding) {
    const uint32_t w = 45, h = 3;
    const Image img = random_image(h, (w + 7) / 8, 7);
    for (uint32_t x = 0; x < 26; ++x)
        for (uint32_t width = 1; width <= 20; ++width) {
            SCOPED_TRACE(testing::Message() << "x " << x << " width " << width);
            Released clip(RstClip::create(image_source(one_bit_header(w, h), img), x, 0, width, h));
            auto* stage = static_cast<RstRead*>(clip.stage);
            EXPECT_EQ(RstHeader(stage).width, width);
            const std::vector<Line> got = read_lines(stage);
            ASSERT_EQ(got.size(), h);
            for (uint32_t y = 0; y < h; ++y) {
                Line want((width + 7) / 8, 0);
                for (uint32_t i = 0; i < width; ++i) set_bit(want, i, bit_at(img[y], x + i));
                EXPECT_EQ(got[y], want);
            }
        }
}

TEST(Clip, RightAndBottomEdgesCutTheBand) {
    // Height 50 from row 80 of a 100-row image delivers rows 80 to 99.
    PatternSource* src = PatternSource::create(make_header(6, 100, 8, 1));
    const Line row80 = src->line(80), row99 = src->line(99);
    Released clip(RstClip::create(src, 2, 80, 10, 50));
    auto* stage = static_cast<RstRead*>(clip.stage);
    const RstHeader out(stage);
    EXPECT_EQ(out.width, 4u);
    EXPECT_EQ(out.height, 20u);
    const std::vector<Line> got = read_lines(stage);
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got.front(), Line(row80.begin() + 2, row80.end()));
    EXPECT_EQ(got.back(), Line(row99.begin() + 2, row99.end()));
}

TEST(Clip, RgbColumnsCopyWholePixels) {
    // x = 5, width 4 of an RGB line: 12 bytes from byte 15.
    PatternSource* src = PatternSource::create(make_header(20, 2, 8, 3));
    const Line l0 = src->line(0);
    Released clip(RstClipWidth::create(src, 5, 4));
    auto* stage = static_cast<RstRead*>(clip.stage);
    EXPECT_EQ(stage->read_size(), 12);
    const std::vector<Line> got = read_lines(stage);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Line(l0.begin() + 15, l0.begin() + 27));
}

TEST(Clip, RowBandSkipsAndResetsWithinTheBand) {
    PatternSource* src = PatternSource::create(make_header(3, 10, 8, 1));
    std::vector<Line> rows;
    for (int y = 0; y < 10; ++y) rows.push_back(src->line(y));
    Released clip(RstClipHeight::create(src, 3, 5));
    auto* stage = static_cast<RstRead*>(clip.stage);
    EXPECT_EQ(stage->skip(2), 2);
    EXPECT_EQ(read_lines(stage), (std::vector<Line>{rows[5], rows[6], rows[7]}));
    stage->reset();
    EXPECT_EQ(stage->skip(9), 5);  // never past the band
    Line l(3);
    EXPECT_EQ(stage->read(l.data()), 0);
    stage->reset();
    EXPECT_EQ(read_lines(stage).front(), rows[3]);
}

TEST(Clip, WholeImageIsTheSourceItself) {
    PatternSource* src = PatternSource::create(make_header(8, 4, 1, 1));
    EXPECT_EQ(RstClip::create(src, 0, 0, 8, 4), src);
    EXPECT_EQ(RstClip::create(src, 0, 0, 100, 100), src);
    EXPECT_EQ(RstClipWidthBS::create(src, 0, 9), src);
    EXPECT_EQ(src->ownership_state(), RstRoot::kFree);
    src->release();
}

TEST(Clip, RunListsGoToTheRunListClips) {
    const uint32_t w = 30, h = 6;
    const Image img = random_image(h, (w + 7) / 8, 11);
    RstRead* runs = RstEncodeRLE::create(image_source(one_bit_header(w, h, RstColorType::gray_reverse()), img));
    Released clip(RstDecodeRLE::create(RstClip::create(runs, 5, 2, 13, 3)));
    const std::vector<Line> got = read_lines(static_cast<RstRead*>(clip.stage));
    ASSERT_EQ(got.size(), 3u);
    for (uint32_t y = 0; y < 3; ++y) {
        Line want(2, 0);
        for (uint32_t i = 0; i < 13; ++i) set_bit(want, i, bit_at(img[y + 2], 5 + i));
        EXPECT_EQ(got[y], want);
    }
}

TEST(Clip, RefusalsCarryTheirStatus) {
    struct Case {
        const char* name;
        RstHeader header;
        uint32_t x, y, width, height;
        int status;
    };
    RstHeader valued4 = make_header(8, 4, 4, 1, RST_ENCODE_LABELED_RUN_LIST);
    RstHeader valued_float = make_header(8, 4, 32, 1, RST_ENCODE_LABELED_RUN_LIST);
    valued_float.component_kind = RST_COMPONENT_FLOAT;
    const Case cases[] = {
        {"width 0", make_header(8, 4, 8, 1), 1, 0, 0, 2, RST_ERROR_ARGUMENT},
        {"height 0", make_header(8, 4, 8, 1), 1, 1, 2, 0, RST_ERROR_ARGUMENT},
        {"x past", make_header(8, 4, 8, 1), 8, 0, 2, 4, RST_ERROR_ARGUMENT},
        {"y past", make_header(8, 4, 8, 1), 0, 4, 2, 1, RST_ERROR_ARGUMENT},
        {"coded rows", make_header(8, 4, 1, 1, RST_ENCODE_MMR), 0, 1, 8, 2, RST_ERROR_UNSUITABLE},
        {"coded columns", make_header(8, 4, 1, 1, RST_ENCODE_MMR), 1, 0, 2, 4, RST_ERROR_UNSUITABLE},
        {"4 bits", make_header(8, 4, 4, 1), 1, 0, 2, 4, RST_ERROR_COMBINATION},
        {"1 bit, 3 samples", make_header(8, 4, 1, 3), 1, 0, 2, 4, RST_ERROR_COMBINATION},
        {"valued 4 bits", valued4, 1, 0, 2, 4, RST_ERROR_UNSUITABLE},
        {"valued float", valued_float, 1, 0, 2, 4, RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatternSource* src = PatternSource::create(c.header);
        EXPECT_EQ(thrown_status([&] { RstClip::create(src, c.x, c.y, c.width, c.height); }), c.status);
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstClip::create(nullptr, 0, 0, 1, 1); }), RST_ERROR_ARGUMENT);
    // The byte and shift forms take only their own column class.
    PatternSource* src = PatternSource::create(make_header(16, 2, 1, 1));
    EXPECT_EQ(thrown_status([&] { RstClipWidthBS::create(src, 3, 4); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(thrown_status([&] { RstClipWidthIS::create(src, 8, 4); }), RST_ERROR_UNSUITABLE);
    src->release();
}

TEST(Clip, ShortSourceLineEndsTheRead) {
    Released clip(RstClipWidth::create(PatternSource::create(make_header(16, 4, 1, 1), 1), 3, 9));
    EXPECT_EQ(read_lines(static_cast<RstRead*>(clip.stage)).size(), 1u);
}

// A source that asks for more buffer than its packed line and scribbles over all of it.
class RoomySource : public RstReadDecorator {
public:
    explicit RoomySource(RstRead* source) : RstReadDecorator(source) {}
    int read_size() override { return RstReadDecorator::read_size() + 16; }
    int read(unsigned char* buffer) override {
        const int line = RstReadDecorator::read_size();
        std::memset(buffer + line, 0xA5, 16);
        return RstReadDecorator::read(buffer);
    }
};

TEST(Join, OneBitLinesSitBackToBackWithZeroPadding) {
    const std::vector<std::vector<uint32_t>> layouts{{3, 5, 7}, {8, 8}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {13, 8, 2, 9},
                                                     {16, 3}, {7, 9, 1}, {20, 4, 12}};
    const uint32_t h = 3;
    uint32_t seed = 20;
    for (const auto& widths : layouts) {
        std::vector<Image> parts;
        std::vector<RstRead*> sources;
        uint32_t total = 0;
        for (uint32_t w : widths) {
            parts.push_back(random_image(h, (w + 7) / 8, seed++));
            sources.push_back(image_source(one_bit_header(w, h), parts.back()));
            total += w;
        }
        SCOPED_TRACE(testing::Message() << "total " << total);
        Released join(RstAlignX::create(&sources));
        auto* stage = static_cast<RstRead*>(join.stage);
        EXPECT_EQ(RstHeader(stage).width, total);
        Image want(h, Line((total + 7) / 8, 0));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t i = 0, at = 0; i < widths.size(); at += widths[i], ++i)
                for (uint32_t x = 0; x < widths[i]; ++x) set_bit(want[y], at + x, bit_at(parts[i][y], x));
        EXPECT_EQ(read_lines(stage), want);
    }
}

TEST(Join, EightBitLinesAndRoomySourcesStayInTheLine) {
    PatternSource* a = PatternSource::create(make_header(2, 3, 8, 3));
    PatternSource* b = PatternSource::create(make_header(3, 3, 8, 3));
    Image want;
    for (int y = 0; y < 3; ++y) {
        Line l = a->line(y), r = b->line(y);
        l.insert(l.end(), r.begin(), r.end());
        want.push_back(l);
    }
    std::vector<RstRead*> sources{a, new RoomySource(b)};
    Released join(RstAlignX::create(&sources));
    EXPECT_EQ(read_lines(static_cast<RstRead*>(join.stage)), want);
    // One-bit sources that ask for more room go through the work buffer as well.
    const Image p = random_image(2, 1, 40), q = random_image(2, 1, 41);
    std::vector<RstRead*> bits{new RoomySource(image_source(one_bit_header(8, 2), p)),
                               new RoomySource(image_source(one_bit_header(5, 2), q))};
    Released joined(RstAlignX::create(&bits));
    Image expect{{p[0][0], static_cast<unsigned char>(q[0][0] & 0xF8)}, {p[1][0], static_cast<unsigned char>(q[1][0] & 0xF8)}};
    EXPECT_EQ(read_lines(static_cast<RstRead*>(joined.stage)), expect);
}

TEST(Join, SkipKeepsTheSourcesOnOneRow) {
    const Image p = random_image(6, 1, 50), q = random_image(6, 1, 51);
    std::vector<RstRead*> sources{image_source(make_header(1, 6, 8, 1), p), image_source(make_header(1, 6, 8, 1), q)};
    Released join(RstAlignX::create(&sources));
    auto* stage = static_cast<RstRead*>(join.stage);
    EXPECT_EQ(stage->skip(4), 4);
    EXPECT_EQ(read_lines(stage), (Image{{p[4][0], q[4][0]}, {p[5][0], q[5][0]}}));
    stage->reset();
    EXPECT_EQ(read_lines(stage).size(), 6u);
}

TEST(Join, RunListsGoToTheRunListJoin) {
    const Image p = random_image(2, 2, 60), q = random_image(2, 1, 61);
    const RstColorType* rg = RstColorType::gray_reverse();
    std::vector<RstRead*> sources{RstEncodeRLE::create(image_source(one_bit_header(11, 2, rg), p)),
                                  RstEncodeRLE::create(image_source(one_bit_header(6, 2, rg), q))};
    RstRead* join = RstAlignX::create(&sources);
    EXPECT_NE(dynamic_cast<RstAlignXRLE*>(join), nullptr);
    Released raw(RstDecodeRLE::create(join));
    Image want(2, Line(3, 0));
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 11; ++x) set_bit(want[y], x, bit_at(p[y], x));
        for (uint32_t x = 0; x < 6; ++x) set_bit(want[y], 11 + x, bit_at(q[y], x));
    }
    EXPECT_EQ(read_lines(static_cast<RstRead*>(raw.stage)), want);
}

TEST(Join, RefusalsCarryTheirStatus) {
    const unsigned char palette[] = {0, 255};
    RstHeader mapped = make_header(4, 2, 8, 1), other_map = mapped;
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 1, 2, palette));
    other_map.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 1, 1, palette));
    RstHeader rgray = one_bit_header(4, 2, RstColorType::gray_reverse());
    struct Case {
        const char* name;
        RstHeader first, second;
        int status;
    };
    const Case cases[] = {
        {"heights", make_header(4, 2, 8, 1), make_header(4, 3, 8, 1), RST_ERROR_UNSUITABLE},
        {"depths", make_header(4, 2, 8, 1), make_header(4, 2, 1, 1), RST_ERROR_UNSUITABLE},
        {"colour types", one_bit_header(4, 2), rgray, RST_ERROR_UNSUITABLE},
        {"colour maps", mapped, other_map, RST_ERROR_UNSUITABLE},
        {"coded", make_header(4, 2, 1, 1, RST_ENCODE_MMR), make_header(4, 2, 1, 1, RST_ENCODE_MMR), RST_ERROR_UNSUITABLE},
        {"4 bits", make_header(4, 2, 4, 1), make_header(4, 2, 4, 1), RST_ERROR_COMBINATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RstRead*> sources{PatternSource::create(c.first), PatternSource::create(c.second)};
        EXPECT_EQ(thrown_status([&] { RstAlignX::create(&sources); }), c.status);
        for (RstRead* s : sources) s->release();
    }
    std::vector<RstRead*> missing{PatternSource::create(make_header(4, 2, 8, 1)), nullptr};
    EXPECT_EQ(thrown_status([&] { RstAlignX::create(&missing); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([] { RstAlignX::create(nullptr); }), RST_ERROR_ARGUMENT);
    std::vector<RstRead*> one{missing[0]};
    EXPECT_EQ(RstAlignX::create(&one), missing[0]);
    missing[0]->release();
}

}  // namespace
