// Margins and vertical stacking: lines above and below, columns left and right (packed bits,
// bytes, run lists), the list each builds, the stack's height, read size, reads across its
// images, skip and reset, and the refusals.
#include <gtest/gtest.h>

#include "RstAlignY.h"
#include "RstAppendMargin.h"
#include "RstContext.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

std::vector<Bytes> numbered(uint32_t count, unsigned char first, size_t bytes = 1) {
    std::vector<Bytes> lines;
    for (uint32_t i = 0; i < count; ++i) lines.push_back(Bytes(bytes, static_cast<unsigned char>(first + i)));
    return lines;
}

TEST(Margins, LinesAboveAndBelow) {
    const unsigned char fill = 0xEE;
    const struct {
        uint32_t top, bottom;
        size_t entries;
    } cases[] = {{2, 0, 2}, {0, 3, 2}, {1, 1, 3}};
    for (const auto& c : cases) {
        const RstHeader h = image_header(1, 10, 8, 1);
        RstRead* r = RstAppendMarginHeight::create(LineSource::create(h, numbered(10, 1)), c.top, c.bottom, &fill);
        EXPECT_EQ(r->inputs().size(), c.entries);
        EXPECT_EQ(RstHeader(r).height, 10 + c.top + c.bottom);
        std::vector<Bytes> want(c.top, Bytes{fill});
        for (const Bytes& l : numbered(10, 1)) want.push_back(l);
        want.insert(want.end(), c.bottom, Bytes{fill});
        EXPECT_EQ(drain(r), want) << c.top << " " << c.bottom;
        r->release();
    }
}

TEST(Margins, ColumnsLeftAndRight) {
    const unsigned char set = 1;
    // One bit: 3 set pixels, the source's 10, 5 set pixels.
    const RstHeader bits = image_header(10, 2, 1, 1);
    RstRead* r = RstAppendMarginWidth::create(LineSource::create(bits, {{0x00, 0x00}, {0xFF, 0xC0}}), 3, 5, &set);
    EXPECT_EQ(RstHeader(r).width, 18u);
    EXPECT_EQ(drain(r), (std::vector<Bytes>{{0xE0, 0x07, 0xC0}, {0xFF, 0xFF, 0xC0}}));
    r->release();
    // Bytes of three samples keep the fill's three.
    const unsigned char rgb[3] = {7, 8, 9};
    r = RstAppendMarginWidth::create(LineSource::create(image_header(1, 1, 8, 3), {{1, 2, 3}}), 1, 0, rgb);
    EXPECT_EQ(drain(r), std::vector<Bytes>{Bytes({7, 8, 9, 1, 2, 3})});
    r->release();
    // Run lists: the fill's first byte counts.
    const RstHeader runs = image_header(4, 1, 1, 1, RST_ENCODE_RUN_LIST);
    r = RstAppendMarginHeight::create(LineSource::create(runs, {run_line({{1, 2}})}), 1, 0, &set);
    std::vector<Runs> got;
    for (const Bytes& l : drain(r)) got.push_back(runs_of(l));
    EXPECT_EQ(got, (std::vector<Runs>{{{0, 3}}, {{1, 2}}}));
    r->release();
}

TEST(Margins, RefusalsCarryTheirTexts) {
    const unsigned char fill = 0;
    using Make = RstRead* (*)(RstRead*, uint32_t, uint32_t, const unsigned char*);
    const struct {
        Make make;
        const char* text;
    } makers[] = {{RstAppendMarginHeight::create, "RstAppendMarginHeight::create()"},
                  {RstAppendMarginWidth::create, "RstAppendMarginWidth::create()"}};
    for (const auto& m : makers) {
        LineSource* src = LineSource::create(image_header(4, 2, 8, 1), {});
        EXPECT_EQ(thrown_status([&] { m.make(src, 0, 0, nullptr); }), RST_ERROR_ARGUMENT) << m.text;
        EXPECT_EQ(rst_context()->last_text(), m.text);
        EXPECT_EQ(m.make(src, 0, 0, &fill), src);
        EXPECT_EQ(thrown_status([&] { m.make(nullptr, 1, 0, &fill); }), RST_ERROR_ARGUMENT) << m.text;
        src->release();
        for (const RstHeader& h : {image_header(4, 2, 16, 1), image_header(4, 2, 1, 2), image_header(4, 2, 8, 2),
                                   image_header(4, 2, 1, 1, RST_ENCODE_MMR)}) {
            LineSource* bad = LineSource::create(h, {});
            EXPECT_EQ(thrown_status([&] { m.make(bad, 1, 1, &fill); }), RST_ERROR_UNSUITABLE) << m.text;
            EXPECT_EQ(rst_context()->last_text(), m.text);
            bad->release();
        }
    }
}

TEST(AlignY, StacksImagesOfOneLayout) {
    std::vector<RstRead*> list = {LineSource::create(image_header(2, 5, 8, 1), numbered(5, 10, 2), 6),
                                  LineSource::create(image_header(2, 7, 8, 1), numbered(7, 20, 2))};
    RstRead* r = RstAlignY::create(&list);
    EXPECT_EQ(RstHeader(r).height, 12u);
    EXPECT_EQ(r->read_size(), 6);  // the first image's
    std::vector<Bytes> want = numbered(5, 10, 2);
    for (const Bytes& l : numbered(7, 20, 2)) want.push_back(l);
    EXPECT_EQ(drain(r), want);
    r->reset();
    EXPECT_EQ(r->skip(7), 7);
    Bytes line(6);
    ASSERT_EQ(r->read(line.data()), 2);
    EXPECT_EQ(line[0], 22);  // the second image's third line
    EXPECT_EQ(r->skip(100), 4);
    EXPECT_EQ(r->skip(1), 0);
    r->reset();
    EXPECT_EQ(drain(r), want);
    r->release();
}

TEST(AlignY, SingleEntriesAndRefusals) {
    LineSource* only = LineSource::create(image_header(2, 5, 8, 1), {});
    std::vector<RstRead*> one = {only};
    EXPECT_EQ(RstAlignY::create(&one), only);
    only->release();
    EXPECT_EQ(thrown_status([] { RstAlignY::create(nullptr); }), RST_ERROR_ARGUMENT);
    std::vector<RstRead*> none;
    EXPECT_EQ(thrown_status([&] { RstAlignY::create(&none); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstAlignY::create()");

    RstHeader floats = image_header(100, 5, 8, 1);
    floats.component_kind = RST_COMPONENT_FLOAT;
    RstHeader reversed = image_header(100, 5, 8, 1);
    reversed.color_type = RstColorType::gray_reverse();
    const struct {
        RstHeader first, second;
    } cases[] = {
        {image_header(100, 5, 8, 1), image_header(101, 7, 8, 1)},
        {image_header(100, 5, 8, 1), image_header(100, 7, 8, 3)},
        {image_header(100, 5, 8, 1), reversed},
        {image_header(100, 5, 1, 1), image_header(100, 7, 1, 1, RST_ENCODE_RUN_LIST)},
        {floats, floats},
        {image_header(100, 5, 1, 1, RST_ENCODE_MMR), image_header(100, 5, 1, 1, RST_ENCODE_MMR)},
    };
    for (const auto& c : cases) {
        std::vector<RstRead*> list = {LineSource::create(c.first, {}), LineSource::create(c.second, {})};
        EXPECT_EQ(thrown_status([&] { RstAlignY::create(&list); }), RST_ERROR_UNSUITABLE) << c.second.width;
        EXPECT_EQ(rst_context()->last_text(), "RstAlignY::create()");
        for (RstRead* s : list) s->release();
    }
    std::vector<RstRead*> holes = {LineSource::create(image_header(4, 1, 8, 1), {}), nullptr};
    EXPECT_EQ(thrown_status([&] { RstAlignY::create(&holes); }), RST_ERROR_ARGUMENT);
    holes[0]->release();
}

}  // namespace
