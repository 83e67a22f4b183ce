// The tag model's conversions: encode types, colour types, colour maps, coding kinds and
// options, resolutions, strip lists and the decoding-path predicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RstCCITTOption.h"
#include "RstContext.h"
#include "RstJPEGOption.h"
#include "RstTIFFHeader.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

struct EncodeCase {
    uint32_t compression, t4;
    int32_t encode;
};

TEST(TiffConversion, CompressionsGiveTheirEncodeTypes) {
    const EncodeCase cases[] = {{1, 0, 0},  {2, 0, 1},   {3, 1, 2},   {3, 4, 1}, {3, 5, 2},     {4, 0, 3},
                                {5, 0, 12}, {6, 0, 4},   {7, 0, 4},   {9, 0, 6}, {10, 0, 7},    {32773, 0, 10}};
    for (const EncodeCase& c : cases) {
        RstTIFF6Header h;
        h.set_compression(c.compression);
        h.t4_options = c.t4;
        EXPECT_EQ(h.encode_type(), c.encode) << "compression " << c.compression << " t4 " << c.t4;
    }
}

TEST(TiffConversion, AnUnknownCompressionIsAWarningAndReadingGoesOn) {
    MessageCapture capture;
    RstTIFF6Header h;
    h.set_compression(8);
    h.image_width = 5;
    h.image_length = 7;
    RstHeader out;
    EXPECT_EQ(thrown_status([&] { h.rst_header(out); }), 1);
    EXPECT_EQ(out.encode_type, -1);
    EXPECT_EQ(out.width, 5u);
    EXPECT_EQ(out.height, 7u);
    EXPECT_EQ(rst_context()->last_status(), 14);
    const auto lines = capture.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RstTIFFHeader::encode_type() - unknown compression"),
              lines.end());
}

struct ColorCase {
    uint32_t photometric, samples;
    bool map;
    const RstColorType* expected;
};

TEST(TiffConversion, PhotometricInterpretationsGiveColourTypes) {
    const ColorCase cases[] = {
        {0, 1, false, RstColorType::gray_reverse()},   {1, 1, false, RstColorType::gray()},
        {4, 1, false, RstColorType::gray()},           {2, 3, false, RstColorType::rgb()},
        {3, 1, true, RstColorType::rgb()},             {5, 3, false, RstColorType::cmy()},
        {5, 4, false, RstColorType::cmyk()},           {6, 3, false, RstColorType::ycbcr()},
        {9, 1, false, RstColorType::lstar()},          {9, 3, false, RstLABColorType::instance()},
        {8, 1, true, RstLABColorType::instance()},     {10, 1, false, RstColorType::lstar()},
        {10, 3, false, RstLABColorType::itu_instance()},
    };
    for (const ColorCase& c : cases) {
        RstTIFF6Header h;
        h.photometric_interpretation = c.photometric;
        h.samples_per_pixel = c.samples;
        if (c.map) h.color_map.assign(6, 0);
        EXPECT_EQ(h.rst_color_type(), c.expected) << "photometric " << c.photometric << " samples " << c.samples;
    }
    RstTIFF6Header unknown;
    unknown.photometric_interpretation = 7;
    EXPECT_EQ(thrown_status([&] { unknown.rst_color_type(); }), -304);
}

TEST(TiffConversion, RasterColourTypesGivePhotometricInterpretations) {
    struct Case {
        const RstColorType* type;
        bool map;
        uint32_t photometric;
    };
    const Case cases[] = {
        {RstColorType::rgb(), false, 2},          {RstColorType::rgb(), true, 3},
        {RstColorType::cmyk(), false, 5},         {RstColorType::cmy(), false, 5},
        {RstColorType::ycbcr(), false, 6},        {RstColorType::lstar(), false, 10},
        {RstColorType::gray(), false, 1},         {RstColorType::gray_reverse(), false, 0},
        {RstLABColorType::itu_instance(), false, 10}, {RstLABColorType::instance(), false, 9},
    };
    for (const Case& c : cases) {
        RstHeader h;
        h.color_type = c.type;
        if (c.map) h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
        EXPECT_EQ(RstTIFF6Header::photometric_for(h), c.photometric) << c.photometric;
    }
    RstHeader hsl;
    hsl.color_type = RstHSLColorType::instance();
    EXPECT_EQ(thrown_status([&] { RstTIFF6Header::photometric_for(hsl); }), -304);
}

TEST(TiffConversion, RasterHeaderOfAFileImage) {
    RstTIFF6Header h;
    h.image_width = 640;
    h.image_length = 480;
    h.samples_per_pixel = 3;
    h.bits_per_sample = {8, 8, 8};
    h.photometric_interpretation = 2;
    h.set_compression(7);
    const RstHeader& out = h.header();
    EXPECT_EQ(out.width, 640u);
    EXPECT_EQ(out.height, 480u);
    EXPECT_EQ(out.bits_per_sample, 8);
    EXPECT_EQ(out.samples_per_pixel, 3);
    EXPECT_EQ(out.component_kind, 0);
    EXPECT_EQ(out.encode_type, 4);
    EXPECT_EQ(out.color_type, RstColorType::rgb());
    EXPECT_FALSE(out.colormap);

    h.bits_per_sample = {8, 8, 16};
    EXPECT_EQ(thrown_status([&] { h.header(); }), -303);
}

TEST(TiffConversion, ColourMapsKeepTheHighByteAndWriteBackTimes257) {
    RstTIFF6Header h;
    h.bits_per_sample = {8};
    h.photometric_interpretation = 3;
    h.color_map.assign(768, 0);
    h.color_map[0] = 0xABCD;          // red of entry 0
    h.color_map[256 + 1] = 0x12FF;    // green of entry 1
    h.color_map[512 + 255] = 0xFF00;  // blue of entry 255
    RstCountedPtr<RstColormap> map = h.rst_colormap();
    ASSERT_TRUE(map);
    EXPECT_EQ(map->entries, 256u);
    EXPECT_EQ(map->bits, 8u);
    EXPECT_EQ(map->components, 3u);
    EXPECT_EQ(map->data[0], 0xAB);
    EXPECT_EQ(map->data[4], 0x12);
    EXPECT_EQ(map->data[767], 0xFF);
    EXPECT_EQ(h.header().colormap.get(), map.get());  // the header shares the cached map

    RstTIFF6Header w;
    w.bits_per_sample = {8};
    w.rst_colormap(map);
    ASSERT_EQ(w.color_map.size(), 768u);
    EXPECT_EQ(w.color_map[0], 0xABAB);
    EXPECT_EQ(w.color_map[257], 0x1212);
    EXPECT_EQ(w.color_map[767], 0xFFFF);
}

TEST(TiffConversion, ASmallMapFillsTheFirstEntriesOfEachColour) {
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    RstCountedPtr<RstColormap> map(new RstColormap(8, 3, 2, rgb));
    RstTIFF6Header h;
    h.bits_per_sample = {2};
    h.rst_colormap(map);
    EXPECT_EQ(h.color_map, (std::vector<uint16_t>{257, 4 * 257, 0, 0, 2 * 257, 5 * 257, 0, 0, 3 * 257, 6 * 257, 0, 0}));
}

TEST(TiffConversion, ColourMapsThatColorMapCannotHoldAreRefused) {
    struct Case {
        const char* name;
        uint32_t bits, components, entries;
        std::vector<uint16_t> header_bits;
        int status;
    };
    const Case cases[] = {
        {"more entries than 2^b", 8, 3, 5, {2}, -50},
        {"not 8 bits a component", 16, 3, 2, {1}, -50},
        {"not three components", 8, 1, 2, {1}, -50},
        {"no bits per sample", 8, 3, 2, {}, -5},
    };
    for (const Case& c : cases) {
        RstCountedPtr<RstColormap> map(new RstColormap(c.bits, c.components, c.entries));
        std::fill(map->data, map->data + map->byte_size(), 0x55);
        RstTIFF6Header h;
        h.bits_per_sample = c.header_bits;
        h.color_map = {1, 2, 3};
        EXPECT_EQ(thrown_status([&] { h.rst_colormap(map); }), c.status) << c.name;
        EXPECT_EQ(h.color_map, (std::vector<uint16_t>{1, 2, 3})) << c.name;
    }
}

TEST(TiffConversion, CodingKindsSelectCompressions) {
    struct Case {
        int32_t kind;
        uint32_t compression, t4_after;  // t4 starts at 4 (fill bits)
    };
    const Case cases[] = {{0, 1, 4},  {1, 3, 4},  {2, 3, 5},  {3, 4, 4},      {4, 7, 4},
                          {6, 9, 4},  {7, 10, 4}, {10, 32773, 4}, {11, 5, 4}, {12, 5, 4}};
    for (const Case& c : cases) {
        RstTIFF6Header h;
        h.t4_options = 4;
        h.set_coding_kind(c.kind);
        EXPECT_EQ(h.compression(), c.compression) << "kind " << c.kind;
        EXPECT_EQ(h.t4_options, c.t4_after) << "kind " << c.kind;
    }
    RstTIFF6Header h;
    h.t4_options = 5;
    h.set_coding_kind(1);
    EXPECT_EQ(h.t4_options, 4u);  // one-dimensional clears the bit
    for (int32_t bad : {5, -1, 13, 15}) {
        RstTIFF6Header k;
        k.set_compression(4);
        EXPECT_EQ(thrown_status([&] { k.set_coding_kind(bad); }), -2) << bad;
        EXPECT_EQ(k.compression(), 4u);
    }
}

TEST(TiffConversion, CcittOptionsFollowTheOptionsTags) {
    RstTIFF6Header h;
    h.set_compression(2);
    auto* mh = dynamic_cast<RstMHOption*>(h.coding_option().get());
    ASSERT_NE(mh, nullptr);
    EXPECT_EQ(mh->encode_type(), 1);
    EXPECT_FALSE(mh->end_marker);
    EXPECT_FALSE(mh->eol);
    EXPECT_TRUE(mh->fill);

    h.set_compression(3);
    h.t4_options = 4 | 2;
    mh = dynamic_cast<RstMHOption*>(h.coding_option().get());
    ASSERT_NE(mh, nullptr);
    EXPECT_EQ(mh->encode_type(), 1);
    EXPECT_TRUE(mh->end_marker);
    EXPECT_TRUE(mh->uncompressed);
    EXPECT_TRUE(mh->eol);
    EXPECT_TRUE(mh->fill);

    h.set_compression(4);
    h.t6_options = 2;
    auto* mmr = dynamic_cast<RstMMROption*>(h.coding_option().get());
    ASSERT_NE(mmr, nullptr);
    EXPECT_TRUE(mmr->uncompressed);
    EXPECT_FALSE(mmr->fill);

    h.set_compression(1);
    EXPECT_FALSE(h.coding_option());
    EXPECT_FALSE(h.last_coding_option);
}

TEST(TiffConversion, TwoDimensionalKFollowsTheVerticalResolution) {
    struct Case {
        RstRational y;
        int32_t k;
    };
    const Case cases[] = {{{196, 1}, 4}, {{98, 1}, 2}, {{1959, 20}, 2}, {{1961, 20}, 4}, {{500, 0}, 2}};
    for (const Case& c : cases) {
        RstTIFF6Header h;
        h.set_compression(3);
        h.t4_options = 1;
        h.y_resolution_rational = c.y;
        auto* mr = dynamic_cast<RstMROption*>(h.coding_option().get());
        ASSERT_NE(mr, nullptr);
        EXPECT_EQ(mr->encode_type(), 2);
        EXPECT_EQ(mr->k, c.k) << c.y.numerator << "/" << c.y.denominator;
        EXPECT_TRUE(mr->eol);
    }
}

TEST(TiffConversion, JpegOptionsCarryColourTablesAndBands) {
    RstTIFF6Header h;
    h.set_compression(6);
    h.photometric_interpretation = 6;
    h.samples_per_pixel = 3;
    h.image_length = 120;
    h.set_rows_per_strip(16);
    auto* old_style = dynamic_cast<RstJPEGOption*>(h.coding_option().get());
    ASSERT_NE(old_style, nullptr);
    EXPECT_EQ(old_style->color_type, RstColorType::ycbcr());
    EXPECT_EQ(old_style->restart_rows, 0);
    EXPECT_FALSE(old_style->tables);
    h.jpeg_length_unreliable = 1;
    EXPECT_EQ(dynamic_cast<RstJPEGOption*>(h.coding_option().get())->restart_rows, 16);

    h.set_compression(7);
    h.photometric_interpretation = 2;
    RstCountedPtr<RstJPEGQTable> q(new RstJPEGQTable(std::vector<uint8_t>(64, 1), false));
    RstJPEGQTableArray qs(4);
    qs[0] = q;
    h.jpeg_tables = RstCountedPtr<RstJPEGTableSet>(new RstJPEGTableSet(qs, RstHuffmanTableArray(4), RstHuffmanTableArray(4)));
    auto* new_style = dynamic_cast<RstJPEGOption*>(h.coding_option().get());
    ASSERT_NE(new_style, nullptr);
    EXPECT_EQ(new_style->color_type, RstColorType::rgb());
    EXPECT_EQ(new_style->restart_rows, 0);
    ASSERT_TRUE(new_style->tables);
    EXPECT_EQ(new_style->tables->quantization_tables[0].get(), q.get());
    EXPECT_EQ(h.last_coding_option.get(), new_style);
}

TEST(TiffConversion, ResolutionsInWholeDotsPerInch) {
    struct Case {
        RstRational r;
        uint32_t unit, dpi;
    };
    const Case cases[] = {{{3000, 10}, 2, 300}, {{118, 1}, 3, 300},     {{300, 1}, 1, 0},
                          {{199, 2}, 2, 100},   {{300, 0}, 2, 0},       {{0, 1}, 2, 0},
                          {{0xFFFFFFFF, 1}, 3, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        RstTIFF6Header h;
        h.x_resolution_rational = c.r;
        h.y_resolution_rational = c.r;
        h.resolution_unit = c.unit;
        EXPECT_EQ(h.x_resolution(), c.dpi) << c.r.numerator << "/" << c.r.denominator << " unit " << c.unit;
        EXPECT_EQ(h.y_resolution(), c.dpi);
    }
}

TEST(TiffConversion, StripListsOfFileImages) {
    RstTIFF6Header h;
    h.image_width = 100;
    h.image_length = 100;
    h.set_rows_per_strip(30);
    h.strip_offsets = {8, 400, 800, 1200};
    h.strip_byte_counts = {390, 390, 390, 130};
    RstCountedPtr<RstStripLayoutArray> layouts = h.strip_layouts();
    ASSERT_TRUE(layouts);
    ASSERT_EQ(layouts->size(), 4u);
    EXPECT_EQ((*layouts)[3].offset, 1200u);
    EXPECT_EQ((*layouts)[3].byte_count, 130u);
    EXPECT_EQ((*layouts)[3].rows, 10u);
    EXPECT_EQ((*layouts)[0].width, 100u);
    h.strip_offsets = {1};
    EXPECT_EQ(h.strip_layouts().get(), layouts.get());  // built once

    RstTIFF6Header jpeg;
    jpeg.set_compression(6);
    jpeg.image_width = 64;
    jpeg.image_length = 48;
    jpeg.set_rows_per_strip(8);
    jpeg.strip_offsets = {100, 200, 300, 400, 500, 600};
    jpeg.jpeg_interchange_format = 90;
    jpeg.jpeg_interchange_format_length = 5000;
    layouts = jpeg.strip_layouts();
    ASSERT_EQ(layouts->size(), 1u);
    EXPECT_EQ((*layouts)[0].offset, 90u);
    EXPECT_EQ((*layouts)[0].byte_count, 5000u);
    EXPECT_EQ((*layouts)[0].rows, 48u);
    EXPECT_EQ((*layouts)[0].width, 64u);

    RstTIFF6Header tiled;
    tiled.tile_width = 256;
    MessageCapture capture;
    EXPECT_EQ(thrown_status([&] { tiled.strip_layouts(); }), -50);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back(), "RstTIFF6Header::tile_specs() - tiling is not supported");
}

TEST(TiffConversion, DecodingPathsAreClosedToLayerImages) {
    struct Case {
        uint32_t compression, t4;
        bool t85, t43, jpeg, mr_mmr, mh;
    };
    const Case cases[] = {{9, 0, true, false, false, false, false},  {10, 0, false, true, false, false, false},
                          {7, 0, false, false, true, false, false},  {6, 0, false, false, false, false, false},
                          {3, 1, false, false, false, true, false},  {4, 0, false, false, false, true, false},
                          {3, 0, false, false, false, false, true},  {2, 0, false, false, false, false, false}};
    for (const Case& c : cases) {
        RstTIFFFXHeader h;
        h.set_compression(c.compression);
        h.t4_options = c.t4;
        EXPECT_EQ(h.uses_jbig_t85(), c.t85) << c.compression;
        EXPECT_EQ(h.uses_jbig_t43(), c.t43) << c.compression;
        EXPECT_EQ(h.uses_jpeg(), c.jpeg) << c.compression;
        EXPECT_EQ(h.uses_mr_or_mmr(), c.mr_mmr) << c.compression;
        EXPECT_EQ(h.uses_mh(), c.mh) << c.compression;
        h.image_layer = {2, 1};
        h.new_subfile_type = 0x10;
        EXPECT_FALSE(h.uses_jbig_t85() || h.uses_jbig_t43() || h.uses_jpeg() || h.uses_mr_or_mmr() || h.uses_mh());
    }
    RstTIFF6Header p;
    p.set_compression(4);
    EXPECT_TRUE(p.is_ccitt());
    EXPECT_FALSE(p.is_ccitt_rle());
    p.set_compression(6);
    EXPECT_TRUE(p.is_jpeg());
    EXPECT_FALSE(p.is_uncompressed());
}

}  // namespace
