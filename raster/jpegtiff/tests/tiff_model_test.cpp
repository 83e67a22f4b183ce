// The TIFF tag model: defaults, strip arithmetic, entry values, equality, TIFF-FX layers and the
// global-parameters directory.
#include <gtest/gtest.h>

#include "MemoryOutputStorage.h"
#include "RstTIFFHeader.h"
#include "RstWriteTIFFGlobalParameters.h"
#include "thrown_status.h"

namespace {

TEST(TiffModel, NewHeadersHoldTheTableDefaults) {
    RstTIFFFXHeader h(RstTIFF6Types::kBigEndian);
    EXPECT_EQ(h.byte_order, 0x4D4Du);
    EXPECT_EQ(h.compression(), 1u);
    EXPECT_EQ(h.photometric_interpretation, 0u);
    EXPECT_EQ(h.bits_per_sample, std::vector<uint16_t>{1});
    EXPECT_EQ(h.samples_per_pixel, 1u);
    EXPECT_EQ(h.fill_order, 1u);
    EXPECT_EQ(h.orientation, 1u);
    EXPECT_EQ(h.resolution_unit, 2u);
    EXPECT_EQ(h.gray_response_unit, 2u);
    EXPECT_EQ(h.jpeg_proc, 1u);
    EXPECT_EQ(h.planar_configuration, 1u);
    EXPECT_EQ(h.x_resolution_rational, (RstRational{0, 1}));
    EXPECT_EQ(h.y_resolution_rational, (RstRational{0, 1}));
    EXPECT_EQ(h.status, 1);
    EXPECT_EQ(h.bad_fax_lines, 0xFFFFFFFFu);
    EXPECT_EQ(h.consecutive_bad_fax_lines, 0xFFFFFFFFu);
    EXPECT_EQ(h.clean_fax_data, 0xFFFFFFFFu);
    EXPECT_EQ(h.indexed, 0u);
    EXPECT_FALSE(h.global_parameters);
    EXPECT_FALSE(h.new_global_parameters());
}

struct StripCase {
    const char* name;
    uint32_t length;
    uint32_t rows;
    uint32_t offsets;  // entries of strip_offsets for row_counts
    uint64_t strips;
    std::vector<uint32_t> row_counts;
};

class TiffStrips : public testing::TestWithParam<StripCase> {};

TEST_P(TiffStrips, CountsStripsAndRowsWithoutWrapping) {
    const StripCase& c = GetParam();
    RstTIFF6Header h;
    h.image_length = c.length;
    h.set_rows_per_strip(c.rows);
    EXPECT_EQ(h.strips_per_image(), c.strips);
    h.strip_offsets.assign(c.offsets, 0);
    std::vector<uint32_t> rows{7, 7, 7, 7, 7, 7};
    ASSERT_TRUE(h.row_counts(rows));
    EXPECT_EQ(rows, c.row_counts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TiffStrips,
    testing::Values(
        StripCase{"ZeroRowsMeanOneStrip", 100, 0, 1, 1, {100}},
        StripCase{"LastStripShort", 100, 30, 4, 4, {30, 30, 30, 10}},
        StripCase{"UnknownHeightOneStrip", 0xFFFFFFFF, 30, 1, 1, {0xFFFFFFFF}},
        // Height 0 leaves no rows per strip: no strips, and no division by zero.
        StripCase{"ZeroHeightNoStrips", 0, 0, 0, 0, {}},
        // (height + rows - 1) wraps in 32 bits here and would give 0 strips.
        StripCase{"NearTwoToThe32", 0xFFFFFFFE, 0xFFFFFFF0, 2, 2, {0xFFFFFFF0, 14}},
        // More offsets than the rows fill: the extra strips hold nothing, not a wrapped count.
        StripCase{"ExtraOffsetsGetNoRows", 100, 60, 3, 2, {60, 40, 0}}),
    [](const testing::TestParamInfo<StripCase>& i) { return std::string(i.param.name); });

TEST(TiffModel, RowsPerStripZeroBecomesTheLength) {
    RstTIFF6Header h;
    h.image_length = 100;
    EXPECT_EQ(h.rows_per_strip(), 100u);
    EXPECT_EQ(h.stored_rows_per_strip(), 100u);
}

TEST(TiffModel, StripRowCountsDecideTheStripsOfATiffFxHeader) {
    RstTIFFFXHeader h;
    h.image_length = 100;
    h.set_rows_per_strip(10);
    h.strip_row_counts = {40, 60};
    EXPECT_EQ(h.strips_per_image(), 2u);
    h.image_length = 0xFFFFFFFF;
    EXPECT_EQ(h.strips_per_image(), 1u);
}

TEST(TiffModel, BytesPerRowSumsTheSamplesBits) {
    RstTIFF6Header h;
    h.image_width = 100;
    EXPECT_EQ(h.bytes_per_row(), 13u);
    h.samples_per_pixel = 3;
    h.bits_per_sample = {8, 8, 8};
    EXPECT_EQ(h.bytes_per_row(), 300u);
    h.image_width = 0xFFFFFFFF;
    h.bits_per_sample = {16, 16, 16};
    EXPECT_EQ(h.bytes_per_row(), 0xFFFFFFFFull * 6);
}

struct ValueCase {
    uint32_t type, count, value;
    int64_t expected;
};

TEST(TiffModel, SingleValuesReadByTheirFieldType) {
    const ValueCase cases[] = {
        {RstTIFF6Types::kSShort, 1, 0xFFFF, -1},
        {RstTIFF6Types::kShort, 1, 0xFFFF, 65535},
        {RstTIFF6Types::kShort, 3, 0x1234, 0x1234},  // six bytes: the field is their offset
        {RstTIFF6Types::kShort, 2, 0x00020001, 0x00020001},
        {RstTIFF6Types::kSByte, 1, 0x80, -128},
        {RstTIFF6Types::kByte, 1, 0x1280, 0x80},
        {RstTIFF6Types::kUndefined, 0, 0xFF, 0xFF},
        {RstTIFF6Types::kLong, 1, 0xFFFFFFFF, 0xFFFFFFFF},
        {RstTIFF6Types::kSLong, 1, 0xFFFFFFFE, -2},
        {RstTIFF6Types::kRational, 1, 0x40, 0x40},
        {99, 1, 0xABCDEF01, 0xABCDEF01},
    };
    for (const ValueCase& c : cases) {
        RstTIFFIFDEntry e;
        e.type = c.type;
        e.count = c.count;
        e.value = c.value;
        EXPECT_EQ(e.single_value(), c.expected) << "type " << c.type << " count " << c.count;
    }
    RstTIFFIFDEntry blank;
    EXPECT_EQ(blank.tag, 0u);
    EXPECT_EQ(blank.type, 4u);
    EXPECT_EQ(blank.count, 0u);
    EXPECT_EQ(blank.value_size(), 0u);
    blank.count = 0xFFFFFFFF;
    EXPECT_EQ(blank.value_size(), 0xFFFFFFFFull * 4);
}

TEST(TiffModel, RationalsReduceByTheirCommonDivisor) {
    const RstRational cases[][2] = {
        {{3000, 10}, {300, 1}}, {{0, 7}, {0, 1}}, {{1, 4}, {1, 4}}, {{6, 1}, {6, 1}}, {{12, 18}, {2, 3}}};
    for (const auto& c : cases) {
        RstRational r = c[0];
        r.reduce();
        EXPECT_EQ(r, c[1]) << c[0].numerator << "/" << c[0].denominator;
    }
}

TEST(TiffModel, EqualityComparesContentNotPlacement) {
    RstTIFF6Header a, b;
    a.image_width = b.image_width = 64;
    a.strip_offsets = {8};
    b.strip_offsets = {4096};
    a.status = -13;
    a.byte_order = RstTIFF6Types::kBigEndian;
    a.subfile_type = 1;
    EXPECT_TRUE(a == b);
    b.x_resolution_rational = {2, 4};
    a.x_resolution_rational = {1, 2};
    EXPECT_FALSE(a == b);
    b.x_resolution_rational = {1, 2};
    b.artist = "x";
    EXPECT_FALSE(a == b);
    b.artist.clear();
    b.reference_black_white = {{1, 2}};  // the rational form is not compared, the integers are
    EXPECT_TRUE(a == b);
    b.reference_black_white_values = {1};
    EXPECT_FALSE(a == b);
}

TEST(TiffModel, TiffFxHeadersAreEqualOnlyWithEqualGlobalParameters) {
    RstTIFFFXHeader a, b;
    EXPECT_FALSE(a == b);
    RstCountedPtr<RstTIFFGlobalParameters> shared(new RstTIFFGlobalParameters);
    a.global_parameters = shared;
    EXPECT_FALSE(a == b);
    b.global_parameters = RstCountedPtr<RstTIFFGlobalParameters>(new RstTIFFGlobalParameters);
    EXPECT_TRUE(a == b);
    a.global_parameters_ifd = 1234;  // placement again
    EXPECT_TRUE(a == b);
    b.global_parameters->version_year = {'1', '9', '9', '8'};
    EXPECT_FALSE(a == b);
    b.global_parameters = shared;
    b.image_layer = {1, 0};
    EXPECT_FALSE(a == b);
}

struct LayerCase {
    std::vector<uint32_t> layer;
    uint32_t subfile;
    bool mask, background, foreground;
};

TEST(TiffFx, LayerImagesFollowTheirLayerListAndSubfileBit) {
    const LayerCase cases[] = {
        {{1, 0}, 0, false, true, false},     {{1, 0}, 0x12, false, true, false},
        {{1, 0, 5}, 0, false, false, false}, {{2, 0}, 0, false, false, false},
        {{2, 0}, 0x10, true, false, false},  {{2, 0, 1}, 0x12, true, false, false},
        {{2}, 0x10, false, false, false},    {{3, 1}, 0, false, false, true},
        {{}, 0x10, false, false, false},
    };
    for (const LayerCase& c : cases) {
        RstTIFFFXHeader h;
        h.image_layer = c.layer;
        h.new_subfile_type = c.subfile;
        SCOPED_TRACE(testing::Message() << "layer list of " << c.layer.size() << ", subfile " << c.subfile);
        EXPECT_EQ(h.is_mask_layer(), c.mask);
        EXPECT_EQ(h.is_background_layer(), c.background);
        EXPECT_EQ(h.is_foreground_layer(), c.foreground);
        EXPECT_EQ(h.is_mrc_layer(), c.mask || c.background || c.foreground);
    }
}

TEST(TiffFx, DefaultGlobalParametersMakeAnEmptyDirectory) {
    RstWriteTIFFGlobalParameters g;
    EXPECT_TRUE(g.ifd_outdated());
    EXPECT_EQ(g.last_written.mode_number, -12345);
    EXPECT_EQ(g.ifd_size(), 6u);
    EXPECT_FALSE(g.ifd_outdated());
    EXPECT_EQ(g.ifd().entry_count(), 0u);
}

TEST(TiffFx, GlobalParameterEntriesAndTheirSizes) {
    RstWriteTIFFGlobalParameters g;
    g.version_year = {'1', '9', '9', '8'};
    g.mode_number = 0;
    g.fax_profile = 0;
    g.coding_methods = 0x3E;
    g.profile_type = 1;
    // Four entries, none out of line: VersionYear's four bytes sit in the entry itself.
    EXPECT_EQ(g.ifd_size(), 12u * 4 + 6);
    const auto& d = g.ifd();
    ASSERT_EQ(d.entry_count(), 4u);
    EXPECT_EQ(d.entries()[0].tag, 401u);
    EXPECT_EQ(d.entries()[1].tag, 403u);
    const RstWriteTIFFIFDEntry* year = d.find(404);
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->type, 1u);
    EXPECT_EQ(year->count, 4u);
    EXPECT_FALSE(year->needs_offset());
    const RstWriteTIFFIFDEntry* mode = d.find(405);
    ASSERT_NE(mode, nullptr);  // mode 0 is a value; only -1 is absent
    EXPECT_EQ(mode->value, 0u);
    EXPECT_EQ(d.find(402), nullptr);

    MemoryOutputStorage storage(8192);
    ASSERT_EQ(storage.write("\0\0\0\0\0\0\0\0", 8), 8);
    RstTIFFDataOutput out = rst_tiff_data_output(&storage, RstTIFF6Types::kLittleEndian);
    EXPECT_EQ(g.write_ifd(out), 54);
    EXPECT_EQ(storage.size(), 8 + 54);
}

TEST(TiffFx, TheDirectoryIsRebuiltOnlyAfterAChange) {
    RstWriteTIFFGlobalParameters g;
    g.coding_methods = 2;
    MemoryOutputStorage storage(8192);
    RstTIFFDataOutput out = rst_tiff_data_output(&storage, RstTIFF6Types::kLittleEndian);
    EXPECT_EQ(g.write_ifd(out), 18);
    // A marker entry put into the built directory survives an unchanged write...
    g.directory.add_entry(RstWriteTIFFIFDEntry(65000, RstTIFF6Types::kShort, 1, 7));
    EXPECT_EQ(g.write_ifd(out), 30);
    EXPECT_NE(g.ifd().find(65000), nullptr);
    // ...and goes once a value changed, which rebuilds it.
    g.coding_methods = 4;
    EXPECT_TRUE(g.ifd_outdated());
    EXPECT_EQ(g.write_ifd(out), 18);
    EXPECT_EQ(g.ifd().find(65000), nullptr);
    EXPECT_EQ(g.ifd().find(403)->value, 4u);
}

TEST(TiffFx, CopiesTakeTheValuesButBuildTheirOwnDirectory) {
    RstTIFFGlobalParameters values;
    values.fax_profile = 3;
    values.version_year = {'1', '9', '9', '8'};
    RstWriteTIFFGlobalParameters g(values);
    EXPECT_TRUE(static_cast<const RstTIFFGlobalParameters&>(g) == values);
    EXPECT_TRUE(g.ifd_outdated());
    g.create_ifd();
    RstWriteTIFFGlobalParameters copy(g);
    EXPECT_TRUE(copy.ifd_outdated());
    EXPECT_EQ(copy.ifd().entry_count(), 0u);
    EXPECT_EQ(copy.fax_profile, 3u);
}

}  // namespace
