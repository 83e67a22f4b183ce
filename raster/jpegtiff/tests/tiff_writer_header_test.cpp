// The page header of the TIFF writer: which rasters a compression takes, the image members it
// fills, the strip rules and the directory it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MemoryOutputStorage.h"
#include "RstWriteTIFFHeader.h"
#include "line_sources.h"
#include "message_capture.h"
#include "thrown_status.h"
#include "tiff_page_fixture.h"

namespace {

using T = RstTIFFTypes;

RstHeader raster(uint32_t w, uint32_t h, int bits, int samples, int encode, const RstColorType* type) {
    RstHeader r = make_header(w, h, bits, samples, encode);
    r.color_type = type;
    return r;
}

RstWriteTIFFHeader option_with(uint32_t compression) {
    RstWriteTIFFHeader o;
    o.set_compression(compression);
    return o;
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

RstCountedPtr<RstColormap> gray_map(uint32_t entries) {
    auto* map = new RstColormap(8, 3, entries);
    for (uint32_t i = 0; i < 3 * entries; ++i) map->data[i] = static_cast<unsigned char>(i);
    return RstCountedPtr<RstColormap>(map);
}

}  // namespace

TEST(TiffWriterHeader, CcittTakesTheMatchingCodedRasterAndAdaptsTheT4Dimension) {
    const RstHeader mr = raster(64, 10, 1, 1, RST_ENCODE_MR, RstColorType::gray());
    RstWriteTIFFHeader g3 = option_with(T::kCompressionCCITTT4);
    EXPECT_TRUE(g3.can_write(mr, true));
    EXPECT_EQ(g3.t4_options & T::kT4TwoDimensional, 1u);
    EXPECT_TRUE(g3.can_write(raster(64, 10, 1, 1, RST_ENCODE_MH, RstColorType::gray()), true));
    EXPECT_EQ(g3.t4_options & T::kT4TwoDimensional, 0u);
    EXPECT_FALSE(option_with(T::kCompressionCCITTT6).can_write(mr, true));
}

TEST(TiffWriterHeader, JpegRefusesAColourMap) {
    RstHeader rgb = raster(16, 16, 8, 3, RST_ENCODE_RAW, RstColorType::rgb());
    EXPECT_TRUE(option_with(T::kCompressionJPEG).can_write(rgb, true));
    rgb.colormap = gray_map(4);
    EXPECT_FALSE(option_with(T::kCompressionJPEG).can_write(rgb, true));
}

TEST(TiffWriterHeader, CodedSplitPagesNeedEveryByteCount) {
    const RstHeader mmr = raster(64, 100, 1, 1, RST_ENCODE_MMR, RstColorType::gray());
    RstWriteTIFFHeader o = option_with(T::kCompressionCCITTT6);
    o.set_rows_per_strip(64);
    EXPECT_FALSE(o.can_write(mmr, true));
    o.strip_byte_counts = {100, 0};
    EXPECT_FALSE(o.can_write(mmr, true));
    o.strip_byte_counts = {100, 50};
    EXPECT_TRUE(o.can_write(mmr, true));
}

TEST(TiffWriterHeader, OneSampleCmykIsRefusedUnderEveryCompression) {
    for (uint32_t c : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 32773u}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(option_with(c).can_write(raster(8, 8, 1, 1, RST_ENCODE_RAW, RstColorType::cmyk()), true));
        EXPECT_FALSE(option_with(c).can_write(raster(8, 8, 8, 1, RST_ENCODE_RAW, RstColorType::cmyk()), true));
    }
}

TEST(TiffWriterHeader, ImageMembersFollowTheRaster) {
    RstHeader rgb = raster(10, 0, 8, 1, RST_ENCODE_RAW, RstColorType::rgb());
    rgb.colormap = gray_map(16);
    RstWriteTIFFHeader page(RstWriteTIFFHeader(), rgb, T::kBigEndian);
    EXPECT_EQ(page.photometric_interpretation, T::kPhotometricPalette);
    EXPECT_EQ(page.color_map.size(), 3u * 256);
    EXPECT_EQ(page.color_map[1], 3u * 257);
    EXPECT_EQ(page.image_length, 0xFFFFFFFFu);
    EXPECT_EQ(page.strips_per_image(), 1u);
    EXPECT_EQ(page.byte_order, T::kBigEndian);

    const struct {
        const RstColorType* type;
        int samples;
        uint32_t photometric;
        size_t subsampling;
    } cases[] = {
        {RstColorType::rgb(), 3, T::kPhotometricRGB, 0},
        {RstColorType::ycbcr(), 3, T::kPhotometricYCbCr, 2},
        {RstColorType::cmyk(), 4, T::kPhotometricSeparated, 0},
        {RstColorType::gray(), 1, T::kPhotometricBlackIsZero, 0},
        {RstColorType::gray_reverse(), 1, T::kPhotometricWhiteIsZero, 0},
        {RstColorType::lstar(), 1, T::kPhotometricITULab, 0},
        {RstLABColorType::itu_instance(), 3, T::kPhotometricITULab, 2},
        {RstLABColorType::instance(), 3, T::kPhotometricICCLab, 2},
    };
    for (const auto& c : cases) {
        RstWriteTIFFHeader h(RstWriteTIFFHeader(), raster(4, 4, 8, c.samples, RST_ENCODE_RAW, c.type), T::kLittleEndian);
        EXPECT_EQ(h.photometric_interpretation, c.photometric);
        EXPECT_EQ(h.ycbcr_subsampling.size(), c.subsampling);
        EXPECT_EQ(h.bits_per_sample, std::vector<uint16_t>(static_cast<size_t>(c.samples), 8));
    }
    EXPECT_EQ(thrown_status([] {
                  RstWriteTIFFHeader(RstWriteTIFFHeader(), raster(4, 4, 8, 3, RST_ENCODE_RAW, RstColorType::none()),
                                     T::kLittleEndian);
              }),
              -50);
    EXPECT_EQ(thrown_status([] {
                  RstWriteTIFFHeader(option_with(T::kCompressionCCITTT6),
                                     raster(4, 4, 8, 1, RST_ENCODE_RAW, RstColorType::gray()), T::kLittleEndian);
              }),
              -3);
}

TEST(TiffWriterHeader, UncompressedCountsAndOffsetsFollowTheGeometry) {
    RstWriteTIFFHeader o;
    o.set_rows_per_strip(30);
    RstWriteTIFFHeader page(o, raster(100, 100, 1, 1, RST_ENCODE_RAW, RstColorType::gray()), T::kLittleEndian);
    ASSERT_TRUE(page.validate_attributes());
    EXPECT_EQ(page.strip_byte_counts, (std::vector<uint32_t>{390, 390, 390, 130}));
    // Without global parameters every size query rebuilds the directory and its offset list.
    const uint32_t first = static_cast<uint32_t>(8 + page.ifd_size());
    ASSERT_TRUE(page.assign_offsets(8));
    EXPECT_EQ(page.strip_offsets, (std::vector<uint32_t>{first, first + 390, first + 780, first + 1170}));
}

TEST(TiffWriterHeader, StripRulesCorrectTheRowsWithAWarning) {
    MessageCapture capture;
    RstWriteTIFFHeader page(RstWriteTIFFHeader(), raster(10, 100, 8, 1, RST_ENCODE_RAW, RstColorType::gray()),
                            T::kLittleEndian);
    page.set_rows_per_strip(200);
    EXPECT_FALSE(page.validate_strip_attrs());
    EXPECT_EQ(page.stored_rows_per_strip(), 100u);
    EXPECT_TRUE(contains(capture.lines(), "RstWriteTIFFHeader::validate_strip_attrs() -  rows_per_strip > image_length."));

    page.set_rows_per_strip(25);
    page.strip_row_counts = {40, 40};
    EXPECT_FALSE(page.validate_strip_attrs());
    EXPECT_TRUE(page.strip_row_counts.empty());
    EXPECT_TRUE(contains(capture.lines(),
                         "RstWriteTIFFHeader::validate_strip_attrs() - strip_row_counts' total != image_length."));
    ASSERT_TRUE(page.validate_attributes());
    EXPECT_EQ(page.strip_offsets.size(), 4u);
}

TEST(TiffWriterHeader, RefusalsOfTheDirectoryAndTheStrips) {
    RstWriteTIFFHeader jpeg(option_with(T::kCompressionOldJPEG),
                            raster(16, 16, 8, 3, RST_ENCODE_RAW, RstColorType::rgb()), T::kLittleEndian);
    jpeg.photometric_interpretation = T::kPhotometricPalette;
    EXPECT_EQ(thrown_status([&] { jpeg.create_ifd(); }), -13);

    MessageCapture capture;
    RstWriteTIFFHeader tiled(RstWriteTIFFHeader(), raster(512, 512, 8, 1, RST_ENCODE_RAW, RstColorType::gray()),
                             T::kLittleEndian);
    tiled.tile_width = 256;
    EXPECT_TRUE(tiled.validate_attributes());
    EXPECT_EQ(thrown_status([&] { tiled.strip_layouts(); }), -50);
    EXPECT_TRUE(contains(capture.lines(), "RstWriteTIFFHeader::tile_specs() - writing tiled image is not supported."));
}

TEST(TiffWriterHeader, EntriesFollowTheirConditions) {
    RstWriteTIFFHeader layer(RstWriteTIFFHeader(), raster(16, 16, 8, 3, RST_ENCODE_RAW, RstColorType::rgb()),
                             T::kLittleEndian);
    layer.new_subfile_type = 16;
    layer.image_layer = {1, 1};
    layer.strip_row_counts = {16};
    ASSERT_TRUE(layer.create_ifd());
    EXPECT_NE(layer.directory.find(T::kXPosition), nullptr);
    EXPECT_NE(layer.directory.find(T::kYPosition), nullptr);
    EXPECT_EQ(layer.directory.find(T::kRowsPerStrip), nullptr);
    EXPECT_NE(layer.directory.find(T::kStripRowCounts), nullptr);

    RstWriteTIFFHeader page(option_with(T::kCompressionCCITTT6),
                            raster(16, 16, 1, 1, RST_ENCODE_RAW, RstColorType::gray()), T::kLittleEndian);
    ASSERT_TRUE(page.create_ifd());
    EXPECT_EQ(page.directory.find(T::kXPosition), nullptr);
    EXPECT_NE(page.directory.find(T::kT6Options), nullptr);
    EXPECT_EQ(page.directory.find(T::kT4Options), nullptr);
    ASSERT_NE(page.directory.find(T::kRowsPerStrip), nullptr);
    EXPECT_EQ(page.directory.find(T::kRowsPerStrip)->value, 16u);
    // An unchanged header is not rebuilt only when it holds global parameters.
    EXPECT_TRUE(page.ifd_outdated());
}

TEST(TiffWriterHeader, StripPatchesLandAtTheRecordedPositions) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFImageFileHeader().write(&storage);
    RstWriteTIFFHeader page(option_with(T::kCompressionPackBits),
                            raster(8, 4, 8, 1, RST_ENCODE_RAW, RstColorType::gray()), T::kLittleEndian);
    page.set_rows_per_strip(2);
    ASSERT_GT(page.write_ifd(&storage), 0);
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(page.begin_strip(&storage));
        const unsigned char code[] = {0xF9, static_cast<unsigned char>(s), 0xF9, 7};
        storage.write(code, 3 + s);
        ASSERT_TRUE(page.end_strip(&storage));
    }
    const std::vector<unsigned char> f = storage_bytes(&storage);
    const uint32_t offsets = page.directory.value_position(T::kStripOffsets);
    const uint32_t counts = page.directory.value_position(T::kStripByteCounts);
    EXPECT_EQ(file_u32(f, offsets), page.strip_offsets[0]);
    EXPECT_EQ(file_u32(f, offsets + 4), page.strip_offsets[0] + 3);
    EXPECT_EQ(file_u32(f, counts), 3u);
    EXPECT_EQ(file_u32(f, counts + 4), 4u);
    EXPECT_EQ(f[page.strip_offsets[1] + 1], 1);
}
