// The constant-colour rasters: rows by depth and layout, position (skip, reset, the end), the
// run-list form against the encoder's lines, and the refusals with their texts.
#include <gtest/gtest.h>

#include "RstContext.h"
#include "RstGenerateConstantColorRaster.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

struct Released {
    void operator()(RstRead* r) const {
        if (r) r->release();
    }
};
using Stage = std::unique_ptr<RstRead, Released>;

TEST(ConstantRaster, RowsRepeatTheColourByLayout) {
    const struct {
        uint32_t width;
        int bits, samples;
        Bytes color, row;
    } cases[] = {
        {10, 1, 1, {1}, {0xFF, 0xFF}},
        {10, 1, 1, {0}, {0x00, 0x00}},
        {3, 1, 1, {7}, {0xFF}},  // any non-zero byte sets the row
        {3, 8, 1, {0x5A}, {0x5A, 0x5A, 0x5A}},
        {2, 8, 3, {1, 2, 3}, {1, 2, 3, 1, 2, 3}},
        {2, 8, 4, {9, 8, 7, 6}, {9, 8, 7, 6, 9, 8, 7, 6}},
    };
    for (const auto& c : cases) {
        Stage s(RstGenerateConstantColorRaster(image_header(c.width, 3, c.bits, c.samples), c.color.data()));
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->initiated());
        EXPECT_EQ(s->read_size(), int(c.row.size()));
        EXPECT_EQ(drain(s.get()), std::vector<Bytes>(3, c.row)) << c.width << " x " << c.bits << " x " << c.samples;
        RstHeader h(s.get());
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, 3u);
    }
}

TEST(ConstantRaster, SkipResetAndTheEnd) {
    const unsigned char gray = 200;
    Stage s(RstGenerateConstantColorRaster(image_header(4, 5, 8, 1), &gray));
    ASSERT_TRUE(s);
    Bytes line(4);
    EXPECT_EQ(s->skip(0), 0);
    EXPECT_EQ(s->skip(3), 3);
    EXPECT_EQ(s->skip(7), 2);  // only the rows left
    EXPECT_EQ(s->read(line.data()), 0);
    EXPECT_EQ(s->skip(1), 0);
    s->reset();
    EXPECT_EQ(drain(s.get()).size(), 5u);
    EXPECT_EQ(s->read(line.data()), 0);
}

TEST(ConstantRaster, RunListsComeFromTheEncoder) {
    const struct {
        unsigned char color;
        Runs runs;
    } cases[] = {{1, {{0, 9}}}, {0, {}}};
    for (const auto& c : cases) {
        Stage s(RstGenerateConstantColorRaster(image_header(10, 2, 1, 1, RST_ENCODE_RUN_LIST), &c.color));
        ASSERT_TRUE(s);
        EXPECT_EQ(RstHeader(s.get()).encode_type, RST_ENCODE_RUN_LIST);
        const std::vector<Bytes> lines = drain(s.get());
        ASSERT_EQ(lines.size(), 2u);
        for (const Bytes& l : lines) EXPECT_EQ(runs_of(l), c.runs) << int(c.color);
    }
}

TEST(ConstantRaster, RefusalsCarryTheirTexts) {
    const unsigned char color[4] = {1, 2, 3, 4};
    RstHeader fifth = image_header(4, 2, 8, 1);
    fifth.component_kind = RST_COMPONENT_FLOAT;
    RstHeader coded = image_header(4, 2, 8, 1, RST_ENCODE_MMR);
    RstHeader untyped = image_header(4, 2, 8, 1);
    untyped.color_type = nullptr;
    RstHeader mapped = image_header(4, 2, 8, 1);
    mapped.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    const unsigned char index2 = 2, index1 = 1;
    RstHeader mapped_runs = image_header(4, 2, 1, 1, RST_ENCODE_RUN_LIST);
    mapped_runs.colormap = mapped.colormap;
    const struct {
        const char* what;
        RstHeader h;
        const unsigned char* color;
        int status;
        const char* text;
    } cases[] = {
        {"null colour", image_header(4, 2, 8, 3), nullptr, RST_ERROR_ARGUMENT, "RstGenerateConstantColorRasterRaw::create()"},
        {"fifth value", fifth, color, RST_ERROR_ARGUMENT, "RstGenerateConstantColorRasterRaw::create()"},
        {"no colour type", untyped, color, RST_ERROR_ARGUMENT, "RstGenerateConstantColorRasterRaw::create()"},
        {"index at the map size", mapped, &index2, RST_ERROR_ARGUMENT, "RstGenerateConstantColorRasterRaw::create()"},
        {"16 bits", image_header(4, 2, 16, 1), color, RST_ERROR_UNSUITABLE, "RstGenerateConstantColorRasterRaw::create()"},
        {"8-bit run lists", image_header(4, 2, 8, 1, RST_ENCODE_RUN_LIST), color, RST_ERROR_ARGUMENT,
         "RstGenerateConstantColorRaster::RstGenerateConstantColorRaster()"},
        {"mapped run lists", mapped_runs, &index1, RST_ERROR_ARGUMENT, "RstGenerateConstantColorRasterRLE::create()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrown_status([&] { Stage(RstGenerateConstantColorRaster(c.h, c.color)); }), c.status) << c.what;
        EXPECT_EQ(rst_context()->last_text(), c.text) << c.what;
    }
    // The forms' own creates refuse what the dispatch would not send them.
    EXPECT_EQ(thrown_status([&] { Stage(RstGenerateConstantColorRasterRaw::create(coded, color)); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstGenerateConstantColorRasterRaw::create()");
    EXPECT_EQ(thrown_status([&] { Stage(RstGenerateConstantColorRasterRLE::create(image_header(4, 2, 1, 1), color)); }),
              RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstGenerateConstantColorRasterRLE::create()");
    // An index inside the map is taken.
    EXPECT_EQ(thrown_status([&] { Stage(RstGenerateConstantColorRaster(mapped, &index1)); }), 1);
}

TEST(ConstantRaster, OtherEncodeTypesGiveNoneWithoutAReport) {
    const unsigned char color = 1;
    for (int encode : {RST_ENCODE_MH, RST_ENCODE_MMR, RST_ENCODE_JPEG, RST_ENCODE_LABELED_RUN_LIST}) {
        MessageCapture capture;
        EXPECT_EQ(RstGenerateConstantColorRaster(image_header(4, 2, 1, 1, encode), &color), nullptr) << encode;
        EXPECT_TRUE(capture.lines().empty()) << encode;
    }
}

}  // namespace
