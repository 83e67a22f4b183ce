// The Exif private tags: unset values and the defaults after reading, type rules with their
// warnings, texts, rationals of both signs, a tag outside the table, and level -1.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstContext.h"
#include "RstExifPrivateTags.h"
#include "RstStatus.h"
#include "exif_fixtures.h"
#include "message_capture.h"

namespace {

using namespace exif_fixture;

// The Exif directory alone, behind a header and an empty IFD0 (never read here).
struct ReadTags {
    ExifBytes file;
    RstReadExifPrivateTags tags;
    bool ok = false;
    int last_status = 1;
    std::vector<std::string> reports;

    ReadTags(const std::vector<ExifEntry>& entries, int8_t level, bool big = false,
             const std::vector<ExifDirectory>& more = {}) {
        std::vector<ExifDirectory> dirs{{{long_entry(256, 1, big)}}, {entries}};
        dirs.insert(dirs.end(), more.begin(), more.end());
        file = build_exif_tiff(dirs, big);
        const uint32_t exif_at = 8 + 2 + 12 + 4;
        ByteArrayInputStorage in(file.data(), int(file.size()));
        MessageCapture capture;
        rst_context()->exchange_status(1);
        ok = tags.read(&in, big ? 0x4D4D : 0x4949, exif_at, level);
        last_status = rst_context()->last_status();
        reports = capture.lines();
    }
};

TEST(ExifPrivateTags, UnsetValuesOfAFreshRecord) {
    const RstReadExifPrivateTags t;
    EXPECT_EQ(t.exif_version, (std::vector<uint8_t>{0x30, 0x32, 0x32, 0x30}));
    EXPECT_EQ(t.color_space, 0xFF00);
    EXPECT_EQ(t.pixel_x_dimension, -1);
    EXPECT_EQ(t.focal_length_in_35mm_film, 0xFFFF);
    EXPECT_EQ(t.subject_distance, (RstRational{4294967294u, 1}));
    EXPECT_EQ(t.exposure_time, (RstRational{4294967295u, 1}));
    EXPECT_EQ(t.exposure_bias_value, (RstSRational{-99999, 1}));
    EXPECT_EQ(t.gamma, (RstRational{0, 1}));
    EXPECT_EQ(t.interoperability_ifd_pointer, 0u);
    EXPECT_TRUE(t.date_time_original.empty());
    EXPECT_TRUE(t.maker_note.empty());
}

TEST(ExifPrivateTags, DefaultsAfterReading) {
    struct Case {
        const char* what;
        std::vector<ExifEntry> entries;
        int8_t level;
        std::function<void(const RstReadExifPrivateTags&)> check;
    };
    const ExifEntry any = short_entry(41986, 1);  // ExposureMode, so the directory is not empty
    const Case cases[] = {
        {"no ColorSpace gives 1", {any}, 0, [](const auto& t) { EXPECT_EQ(t.color_space, 1); }},
        {"ColorSpace 0xFFFF stays", {short_entry(40961, 0xFFFF)}, 0,
         [](const auto& t) { EXPECT_EQ(t.color_space, 0xFFFF); }},
        {"no FocalPlaneResolutionUnit gives inches", {any}, 0,
         [](const auto& t) { EXPECT_EQ(t.focal_plane_resolution_unit, 2); }},
        {"no Flash stays -1", {any}, 0, [](const auto& t) { EXPECT_EQ(t.flash, -1); }},
        {"no SubjectDistance", {any}, 0,
         [](const auto& t) { EXPECT_EQ(t.subject_distance, (RstRational{4294967294u, 1})); }},
        {"SubjectDistance infinity", {rational_entry(37382, 5, 4294967295u, 1)}, 0,
         [](const auto& t) { EXPECT_EQ(t.subject_distance, (RstRational{4294967295u, 1})); }},
        {"no ExifVersion", {any}, 0,
         [](const auto& t) { EXPECT_EQ(t.exif_version, (std::vector<uint8_t>{0x30, 0x32, 0x32, 0x30})); }},
        {"ExifVersion from the file", {{36864, 7, 4, text("0231", 4)}}, 0,
         [](const auto& t) { EXPECT_EQ(t.exif_version, (std::vector<uint8_t>{'0', '2', '3', '1'})); }},
        {"DateTimeOriginal of 20 bytes ending in NUL", {{36867, 2, 20, text("2024:05:06 07:08:09\0", 20)}}, 0,
         [](const auto& t) { EXPECT_EQ(t.date_time_original, "2024:05:06 07:08:09"); }},
        {"the other defaults", {any}, 2,
         [](const auto& t) {
             EXPECT_EQ(t.exposure_program, 0);
             EXPECT_EQ(t.metering_mode, 0);
             EXPECT_EQ(t.light_source, 0);
             EXPECT_EQ(t.file_source, 3);
             EXPECT_EQ(t.scene_type, 1);
             EXPECT_EQ(t.custom_rendered, 0);
             EXPECT_EQ(t.scene_capture_type, 0);
             EXPECT_EQ(t.contrast, 0);
             EXPECT_EQ(t.saturation, 0);
             EXPECT_EQ(t.sharpness, 0);
             EXPECT_EQ(t.exposure_mode, 1);
             EXPECT_EQ(t.white_balance, -1);
             EXPECT_EQ(t.sensing_method, -1);
             EXPECT_EQ(t.gain_control, -1);
             EXPECT_EQ(t.subject_distance_range, -1);
             EXPECT_EQ(t.pixel_x_dimension, -1);
         }},
        {"level -1 applies no default", {any}, -1,
         [](const auto& t) {
             EXPECT_EQ(t.color_space, 0xFF00);
             EXPECT_EQ(t.focal_plane_resolution_unit, -1);
             EXPECT_EQ(t.file_source, -1);
         }},
        {"MeteringMode 255 (other) stays", {short_entry(37383, 255)}, 0,
         [](const auto& t) { EXPECT_EQ(t.metering_mode, 255); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadTags r(c.entries, c.level);
        EXPECT_TRUE(r.ok);
        c.check(r.tags);
    }
}

TEST(ExifPrivateTags, TypeRulesAndWarnings) {
    struct Case {
        const char* what;
        ExifEntry entry;
        int warning;  // last status after the read
        std::function<void(const RstReadExifPrivateTags&)> check;
    };
    const Case cases[] = {
        {"SRATIONAL ExposureBiasValue", rational_entry(37380, 10, uint32_t(-7), 10), 1,
         [](const auto& t) { EXPECT_EQ(t.exposure_bias_value, (RstSRational{-7, 10})); }},
        {"RATIONAL ExposureBiasValue", rational_entry(37380, 5, 3, 10), 13,
         [](const auto& t) { EXPECT_EQ(t.exposure_bias_value, (RstSRational{3, 10})); }},
        {"SRATIONAL FNumber", rational_entry(33437, 10, 28, 10), 13,
         [](const auto& t) { EXPECT_EQ(t.f_number, (RstRational{28, 10})); }},
        {"PixelXDimension SHORT", short_entry(40962, 640), 1,
         [](const auto& t) { EXPECT_EQ(t.pixel_x_dimension, 640); }},
        {"PixelXDimension LONG", long_entry(40962, 70000), 1,
         [](const auto& t) { EXPECT_EQ(t.pixel_x_dimension, 70000); }},
        {"ColorSpace LONG", long_entry(40961, 1), 13, [](const auto& t) { EXPECT_EQ(t.color_space, 1); }},
        {"InteroperabilityIFDPointer SHORT", {40965, 3, 1, shorts({0})}, 13,
         [](const auto& t) { EXPECT_EQ(t.interoperability_ifd_pointer, 0u); }},
        {"UserComment as BYTE", {37510, 1, 8, text("ASCII\0\0\0", 8)}, 13,
         [](const auto& t) { EXPECT_EQ(t.user_comment.size(), 8u); }},
        {"FileSource UNDEFINED", {41728, 7, 1, {3, 0, 0, 0}}, 1, [](const auto& t) { EXPECT_EQ(t.file_source, 3); }},
        {"ISOSpeedRatings list", {34855, 3, 2, shorts({100, 200})}, 1,
         [](const auto& t) { EXPECT_EQ(t.iso_speed_ratings, (std::vector<uint16_t>{100, 200})); }},
        {"FocalLengthIn35mmFilm", short_entry(41989, 50), 1,
         [](const auto& t) { EXPECT_EQ(t.focal_length_in_35mm_film, 50); }},
        {"Gamma", rational_entry(42240, 5, 22, 10), 1, [](const auto& t) { EXPECT_EQ(t.gamma, (RstRational{22, 10})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadTags r({c.entry}, 0);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.last_status, c.warning);
        if (c.warning == 13) {
            ASSERT_FALSE(r.reports.empty());
            EXPECT_NE(r.reports.back().find("RstTIFFIFDReader::check_tag_type()"), std::string::npos);
        }
        c.check(r.tags);
    }
    // A type neither accepted nor tolerated raises.
    try {
        ReadTags r({{36867, 3, 1, shorts({1})}}, 0);
        ADD_FAILURE() << "a SHORT date was taken";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_INCONSISTENT);
    }
}

TEST(ExifPrivateTags, BigEndianValues) {
    const bool big = true;
    ReadTags r({short_entry(40961, 0xFFFF, big), rational_entry(33434, 5, 1, 125, big),
                {34855, 3, 1, shorts({400}, big)}},
               0, big);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.tags.color_space, 0xFFFF);
    EXPECT_EQ(r.tags.exposure_time, (RstRational{1, 125}));
    EXPECT_EQ(r.tags.iso_speed_ratings, (std::vector<uint16_t>{400}));
}

// A tag outside the table is passed over: the rest of the directory and the interoperability
// directory it names are still read.
TEST(ExifPrivateTags, TagOutsideTheTableStillFollowsInteroperability) {
    const ExifDirectory interop{{{1, 2, 4, text("R98", 4)}, {2, 7, 4, text("0100", 4)}}};
    ReadTags r({short_entry(40961, 1), link_entry(40965, 4, 2), {42033, 2, 4, text("123", 4)},
                rational_entry(42240, 5, 22, 10)},
               0, false, {interop});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.tags.color_space, 1);
    EXPECT_EQ(r.tags.gamma, (RstRational{22, 10}));
    EXPECT_NE(r.tags.interoperability_ifd_pointer, 0u);
    EXPECT_EQ(r.tags.interoperability.directory().entry_count(), 2u);
    ASSERT_TRUE(r.tags.interoperability.directory().find(1));
    EXPECT_EQ(r.tags.interoperability.directory().find(1)->count, 4u);
}

TEST(ExifPrivateTags, BrokenDirectories) {
    // An Exif directory of no entries fails; only the defaults are filled in.
    {
        ReadTags r({}, 0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.tags.color_space, 1);
        EXPECT_EQ(r.tags.flash, -1);
        EXPECT_EQ(r.tags.exif_version, (std::vector<uint8_t>{0x30, 0x32, 0x32, 0x30}));
    }
    // An interoperability directory of no entries is reported and raised.
    const ExifDirectory empty{};
    try {
        ReadTags r({link_entry(40965, 4, 2)}, 0, false, {empty});
        ADD_FAILURE() << "an empty interoperability directory passed";
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_INCONSISTENT);
    }
    // A pointer past the end: nothing to read there, reported the same way.
    EXPECT_THROW(ReadTags r({long_entry(40965, 100000)}, 0), RstStatus);
}

TEST(ExifPrivateTags, SignedRationalsFromReals) {
    struct Case {
        double v;
        RstSRational r;
    };
    const Case cases[] = {
        {-99999, {-99999, 1}}, {0, {0, 1}}, {0.5, {1, 2}}, {-1.5, {-3, 2}}, {3.25, {13, 4}}, {-0.75, {-3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(RstSRational::from_real(c.v), c.r);
    }
    EXPECT_EQ(RstRational::from_real(4294967295.0), (RstRational{4294967295u, 1}));
}

}  // namespace
