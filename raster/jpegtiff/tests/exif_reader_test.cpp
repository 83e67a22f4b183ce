// The Exif headers and probes: exiftool's Exif in cjpeg JPEGs and libtiff TIFFs read back as
// exiftool reads them, the JPEG front's and the format probe's Exif answers, and the edge cases
// of the JPEG form (segment search, short segments, pointers, thumbnails, frames) over
// hand-laid structures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstContext.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstReadExif.h"
#include "RstReadJPEG.h"
#include "RstReadTIFF.h"
#include "RstStatus.h"
#include "exif_fixtures.h"
#include "jpeg_fixtures.h"
#include "message_capture.h"
#include "tool_fixtures.h"

namespace {

using namespace exif_fixture;

// exiftool -j -n -G1 as group:name → value (lists space-separated, as exiftool prints them).
std::map<std::string, std::string> exiftool_values(const std::string& path) {
    static const char kProgram[] =
        "import json, subprocess, sys\n"
        "d = json.loads(subprocess.run(['exiftool', '-j', '-n', '-G1', sys.argv[1]], capture_output=True).stdout)[0]\n"
        "for k, v in d.items():\n"
        "    print(k + '\\t' + str(v))\n";
    std::map<std::string, std::string> out;
    std::istringstream lines(run_python(kProgram, path));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

double number(const std::map<std::string, std::string>& v, const std::string& key) {
    const auto it = v.find(key);
    EXPECT_NE(it, v.end()) << key;
    return it == v.end() ? NAN : std::stod(it->second);
}

std::string value(const std::map<std::string, std::string>& v, const std::string& key) {
    const auto it = v.find(key);
    EXPECT_NE(it, v.end()) << key;
    return it == v.end() ? std::string() : it->second;
}

double ratio(const RstRational& r) { return double(r.numerator) / r.denominator; }
double ratio(const RstSRational& r) { return double(r.numerator) / r.denominator; }

std::string as_text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::string as_numbers(const std::vector<uint8_t>& b) {
    std::string s;
    for (uint8_t x : b) s += (s.empty() ? "" : " ") + std::to_string(x);
    return s;
}

int count_group(const std::map<std::string, std::string>& v, const std::string& group) {
    int n = 0;
    for (const auto& [k, _] : v)
        if (k.rfind(group + ":", 0) == 0) ++n;
    return n;
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Where the TIFF structure of the file's Exif segment starts.
size_t tiff_start(const Bytes& file) {
    for (size_t i = 0; i + 6 < file.size(); ++i)
        if (std::memcmp(file.data() + i, "Exif\0\0", 6) == 0) return i + 6;
    return 0;
}

const char kCameraTags[] =
    " -Make=Corvane -Model=M714e-Cam '-DateTimeOriginal=2024:05:06 07:08:09' -ExposureTime=1/125 -FNumber=2.8"
    " -ISO=200 -FocalLength=35 -ExposureCompensation=-0.7 -ExifIFD:Flash#=16 -XResolution=240 -YResolution=240"
    " -ResolutionUnit=inches -MeteringMode#=5 -WhiteBalance#=1 -SubjectDistance=3.5 -Gamma=2.2";

// A colour cjpeg file with exiftool's camera tags, GPS, interoperability and a 160 × 120
// thumbnail; keep_jfif leaves cjpeg's JFIF segment in.
Bytes exiftool_jpeg(const std::string& name, bool keep_jfif) {
    const std::string thumb = fixture_path(name + "-thumb.jpg");
    write_file(thumb, cjpeg_encode(test_image(160, 120, 3, 7), 160, 120, 3, 75, "2x2", name + "-t"));
    const std::string source = fixture_path(name + "-src.jpg");
    write_file(source, cjpeg_encode(test_image(64, 48, 3, 3), 64, 48, 3, 80, "2x2", name + "-m"));
    const std::string command = "cp '" + source + "' \"$OUT.src\" && exiftool -q -overwrite_original" +
                                (keep_jfif ? "" : " -JFIF:all=") + kCameraTags +
                                " -GPSLatitude=48.1 -GPSLatitudeRef=N -InteropIndex=R98 '-ThumbnailImage<=" + thumb +
                                "' \"$OUT.src\" && mv \"$OUT.src\" \"$OUT\"";
    return make_fixture(name, command);
}

// The camera tags as exiftool reads them.
void expect_camera_tags(RstReadExifTIFFHeader& t, const std::map<std::string, std::string>& x) {
    const RstReadExifPrivateTags& p = t.private_tags;
    EXPECT_EQ(t.make, value(x, "IFD0:Make"));
    EXPECT_EQ(t.model, value(x, "IFD0:Model"));
    EXPECT_EQ(static_cast<RstReadExifHeader&>(t).x_resolution(), int(number(x, "IFD0:XResolution")));
    EXPECT_EQ(t.byte_order, value(x, "File:ExifByteOrder") == "MM" ? 0x4D4Du : 0x4949u);
    EXPECT_DOUBLE_EQ(ratio(p.exposure_time), number(x, "ExifIFD:ExposureTime"));
    EXPECT_DOUBLE_EQ(ratio(p.f_number), number(x, "ExifIFD:FNumber"));
    ASSERT_EQ(p.iso_speed_ratings.size(), 1u);
    EXPECT_EQ(p.iso_speed_ratings[0], number(x, "ExifIFD:ISO"));
    EXPECT_EQ(as_text(p.exif_version), value(x, "ExifIFD:ExifVersion"));
    EXPECT_EQ(p.date_time_original, value(x, "ExifIFD:DateTimeOriginal"));
    EXPECT_NEAR(ratio(p.exposure_bias_value), number(x, "ExifIFD:ExposureCompensation"), 1e-9);
    EXPECT_DOUBLE_EQ(ratio(p.focal_length), number(x, "ExifIFD:FocalLength"));
    EXPECT_DOUBLE_EQ(ratio(p.subject_distance), number(x, "ExifIFD:SubjectDistance"));
    EXPECT_DOUBLE_EQ(ratio(p.gamma), number(x, "ExifIFD:Gamma"));
    EXPECT_EQ(p.flash, number(x, "ExifIFD:Flash"));
    EXPECT_EQ(p.metering_mode, number(x, "ExifIFD:MeteringMode"));
    EXPECT_EQ(p.white_balance, number(x, "ExifIFD:WhiteBalance"));
    // Tags exiftool adds on its own, where it added them.
    if (x.count("ExifIFD:ColorSpace")) {
        EXPECT_EQ(p.color_space, number(x, "ExifIFD:ColorSpace"));
    }
    if (x.count("ExifIFD:FlashpixVersion")) {
        EXPECT_EQ(as_text(p.flashpix_version), value(x, "ExifIFD:FlashpixVersion"));
    }
    if (x.count("ExifIFD:ComponentsConfiguration")) {
        EXPECT_EQ(as_numbers(p.components_configuration), value(x, "ExifIFD:ComponentsConfiguration"));
    }
}

TEST(ExifOutside, ExiftoolJpegReadsBackAsExiftoolReadsIt) {
    const Bytes file = exiftool_jpeg("exif.jpg", false);
    ASSERT_FALSE(file.empty());
    const auto x = exiftool_values(fixture_path("exif.jpg"));
    ByteArrayInputStorage in(file.data(), int(file.size()));
    RstOwnerPtr<RstReadExifHeader> h(RstReadExif::private_header(&in));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->status(), 1);
    EXPECT_FALSE(h->is_tiff());
    ASSERT_TRUE(h->jpeg_header());
    RstReadExifTIFFHeader& t = *h->exif_tiff_header();
    expect_camera_tags(t, x);
    EXPECT_EQ(h->x_resolution(), 240);
    EXPECT_EQ(h->y_resolution(), 240);
    // The raw directories hold every entry exiftool lists for them.
    EXPECT_EQ(int(t.gps_info.directory().entry_count()), count_group(x, "GPS"));
    EXPECT_EQ(int(t.private_tags.interoperability.directory().entry_count()), count_group(x, "InteropIFD"));
    // The thumbnail page: offsets in the structure count from after the identifier.
    RstReadExifTIFFHeader* thumb = t.thumbnail();
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->compression(), number(x, "IFD1:Compression"));
    EXPECT_EQ(thumb->image_width, 160u);
    EXPECT_EQ(thumb->image_length, 120u);
    EXPECT_EQ(thumb->samples_per_pixel, 3u);
    EXPECT_EQ(thumb->photometric_interpretation, 6u);
    ASSERT_EQ(thumb->strip_offsets.size(), 1u);
    EXPECT_EQ(thumb->strip_offsets[0] + tiff_start(file), number(x, "IFD1:ThumbnailOffset"));
    EXPECT_EQ(thumb->jpeg_interchange_format_length, number(x, "IFD1:ThumbnailLength"));
    // The thumbnail page reads as libjpeg decodes the stream exiftool stored there, in its
    // YCbCr as stored.
    RstOwnerPtr<RstRead> thumb_reader(RstReadTIFF::create(t.storage(), thumb));
    ASSERT_TRUE(thumb_reader);
    const size_t stored = thumb->strip_offsets[0];
    const Decoded turbo = libjpeg_decode(Bytes(file.begin() + long(tiff_start(file) + stored),
                                               file.begin() + long(tiff_start(file) + stored +
                                                                   thumb->jpeg_interchange_format_length)),
                                        true);
    ASSERT_TRUE(turbo.ok) << turbo.error;
    std::vector<uint8_t> thumb_line(size_t(thumb_reader->read_size()));
    Bytes thumb_pixels;
    while (thumb_reader->read(thumb_line.data()) > 0)
        thumb_pixels.insert(thumb_pixels.end(), thumb_line.begin(), thumb_line.begin() + 160 * 3);
    ASSERT_EQ(thumb_pixels.size(), turbo.pixels.size());
    RstHeader th;
    thumb_reader->header(th);
    EXPECT_EQ(th.width, 160u);
    EXPECT_EQ(th.color_type, RstColorType::ycbcr());
    EXPECT_GT(psnr(thumb_pixels, turbo.pixels), 30.0);
    // The main image is the JPEG stream's.
    const RstHeader& main = h->header();
    EXPECT_EQ(main.width, uint32_t(number(x, "File:ImageWidth")));
    EXPECT_EQ(main.height, uint32_t(number(x, "File:ImageHeight")));
    EXPECT_EQ(main.color_type, RstColorType::ycbcr());
    in.seek(0);
    RstOwnerPtr<RstRead> reader(h->create_reader(&in));
    ASSERT_TRUE(reader);
    std::vector<uint8_t> line(size_t(reader->read_size()));
    int lines = 0;
    while (reader->read(line.data()) > 0) ++lines;
    EXPECT_EQ(lines, 48);
}

// Without JFIF, the JPEG front answers with the Exif header's JPEG part, which has no
// resolution of its own; the Exif probe and the format probe give IFD0's.
TEST(ExifOutside, JpegFrontAndFormatProbeOnExifWithoutJfif) {
    const Bytes file = exiftool_jpeg("exif-nojfif.jpg", false);
    ASSERT_FALSE(file.empty());
    ByteArrayInputStorage in(file.data(), int(file.size()));
    std::unique_ptr<RstReadJPEGHeader> jpeg(RstReadJPEG::private_header(&in));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_TRUE(dynamic_cast<RstReadExifJPEGHeader*>(jpeg.get()));
    EXPECT_EQ(jpeg->x_resolution(), 0);
    EXPECT_EQ(jpeg->y_resolution(), 0);
    EXPECT_EQ(jpeg->color_type(), RstColorType::ycbcr());
    RstOwnerPtr<RstReadExifHeader> exif(RstReadExif::private_header(&in));
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->x_resolution(), 240);
    in.seek(5);
    std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(in.tell(), 5);
    EXPECT_EQ(info->format.code, RstImageFormat::kExif);
    EXPECT_EQ(info->x_resolution, 240);
    EXPECT_EQ(info->width, 64u);
    EXPECT_EQ(info->encode_type, RST_ENCODE_JPEG);
    EXPECT_TRUE(dynamic_cast<RstReadExifHeader*>(info->private_header.get()));
}

// With JFIF as well, the JPEG front and the format probe take the file as JFIF.
TEST(ExifOutside, JfifAndExifIsJfif) {
    const Bytes file = exiftool_jpeg("exif-jfif.jpg", true);
    ASSERT_FALSE(file.empty());
    ByteArrayInputStorage in(file.data(), int(file.size()));
    std::unique_ptr<RstReadJPEGHeader> jpeg(RstReadJPEG::private_header(&in));
    EXPECT_TRUE(dynamic_cast<RstReadJFIFHeader*>(jpeg.get()));
    std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.code, RstImageFormat::kJpeg);
    RstOwnerPtr<RstReadExifHeader> exif(RstReadExif::private_header(&in));
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->exif_tiff_header()->private_tags.flash, 16);
}

TEST(ExifOutside, ExiftoolTiffReadsBackAsExiftoolReadsIt) {
    const int w = 24, h = 10;
    const Bytes pixels = test_image(w, h, 3, 9);
    Bytes ppm;
    const std::string head = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
    ppm.assign(head.begin(), head.end());
    ppm.insert(ppm.end(), pixels.begin(), pixels.end());
    write_file(fixture_path("exif.ppm"), ppm);
    const std::string ppm_path = fixture_path("exif.ppm");
    const Bytes plain = make_fixture("plain.tif", "ppm2tiff '" + ppm_path + "' \"$OUT\"");
    ASSERT_FALSE(plain.empty());
    const Bytes file = make_fixture("exif.tif", "ppm2tiff '" + ppm_path + "' \"$OUT.src\" && exiftool -q -overwrite_original" +
                                                    std::string(kCameraTags) + " \"$OUT.src\" && mv \"$OUT.src\" \"$OUT\"");
    ASSERT_FALSE(file.empty());
    const auto x = exiftool_values(fixture_path("exif.tif"));
    ByteArrayInputStorage in(file.data(), int(file.size()));
    RstOwnerPtr<RstReadExifHeader> exif(RstReadExif::private_header(&in));
    ASSERT_TRUE(exif);
    EXPECT_TRUE(exif->is_tiff());
    EXPECT_EQ(exif->jpeg_header(), nullptr);
    expect_camera_tags(*exif->exif_tiff_header(), x);
    EXPECT_EQ(exif->header().width, uint32_t(w));
    EXPECT_EQ(exif->header().height, uint32_t(h));
    // The main image is the TIFF page's, line for line.
    RstOwnerPtr<RstRead> reader(exif->create_reader(&in));
    ASSERT_TRUE(reader);
    std::vector<uint8_t> line(size_t(reader->read_size()));
    Bytes got;
    while (reader->read(line.data()) > 0) got.insert(got.end(), line.begin(), line.begin() + w * 3);
    EXPECT_EQ(got, pixels);
    // The format probe takes it as TIFF, its first row.
    std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.code, RstImageFormat::kTiff);
    // A TIFF without tag 34665 is no Exif file: silently, for the TIFF form and for both.
    rst_context()->exchange_status(1);
    ByteArrayInputStorage pin(plain.data(), int(plain.size()));
    EXPECT_EQ(RstReadExifTIFF::private_header(&pin), nullptr);
    pin.seek(0);
    EXPECT_EQ(RstReadExif::private_header(&pin), nullptr);
    EXPECT_EQ(rst_context()->last_status(), 1);
}

// --- Hand-laid structures in cjpeg's streams ---

const Bytes& gray_jpeg() {
    static const Bytes j = cjpeg_encode(test_image(24, 16, 1, 4), 24, 16, 1, 80, "1x1", "exgray");
    return j;
}

// IFD0 with a resolution, the Exif directory and whatever else is asked for.
ExifBytes exif_structure(bool big, uint16_t pointer_type = 4, std::vector<ExifEntry> exif_entries = {},
                         bool with_pointer = true) {
    if (exif_entries.empty()) exif_entries = {short_entry(40961, 1, big)};
    std::vector<ExifEntry> ifd0 = {{282, 5, 1, longs({300, 1}, big)}, {283, 5, 1, longs({150, 1}, big)},
                                   short_entry(296, 2, big)};
    if (with_pointer) ifd0.push_back(link_entry(34665, pointer_type, 1));
    return build_exif_tiff({{ifd0}, {exif_entries}}, big);
}

struct Probed {
    RstOwnerPtr<RstReadExifHeader> header;
    int last_status = 1;
};

Probed probe_jpeg_form(const Bytes& file) {
    ByteArrayInputStorage in(file.data(), int(file.size()));
    in.seek(1);
    in.seek(0);
    Probed p;
    rst_context()->exchange_status(1);
    p.header.reset(RstReadExifJPEG::private_header(&in));
    p.last_status = rst_context()->last_status();
    EXPECT_EQ(in.tell(), 0);
    return p;
}

TEST(ExifJpegForm, SegmentSearchAndPointers) {
    struct Case {
        const char* what;
        ExifBytes segments;
        bool found;
        int last_status;
        int32_t dpi;
    };
    const Case cases[] = {
        {"APP1 little-endian", exif_segment(exif_structure(false)), true, 1, 300},
        {"APP1 big-endian", exif_segment(exif_structure(true)), true, 1, 300},
        {"in APP2", exif_segment(exif_structure(false), 0xE2), true, 1, 300},
        {"after another APP1", cat2(segment(0xE1, {'x', 'y'}), exif_segment(exif_structure(true))), true, 1, 300},
        {"SHORT Exif pointer", exif_segment(exif_structure(false, 3)), true, 13, 300},
        {"APP1 of exactly 6 bytes", segment(0xE1, {'E', 'x', 'i', 'f', 0, 0}), false, 1, 0},
        {"APP1 of 3 bytes", segment(0xE1, {'E', 'x', 'i'}), false, 1, 0},
        {"no tag 34665", exif_segment(exif_structure(false, 4, {}, false)), false, 1, 0},
        {"no TIFF header", segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 0, 42, 0, 0, 0, 8}), false, 1, 0},
        {"no Exif at all", {}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = jpeg_with_segments(gray_jpeg(), c.segments);
        Probed p = probe_jpeg_form(file);
        EXPECT_EQ(bool(p.header), c.found);
        EXPECT_EQ(p.last_status, c.last_status);
        if (p.header) {
            EXPECT_EQ(p.header->x_resolution(), c.dpi);
            EXPECT_EQ(p.header->y_resolution(), c.dpi / 2);
            EXPECT_EQ(p.header->header().color_type, RstColorType::gray());
            EXPECT_EQ(p.header->exif_tiff_header()->private_tags.color_space, 1);
        }
        // The JPEG front still reads the stream: as Exif when the probe found it, else plain.
        ByteArrayInputStorage in(file.data(), int(file.size()));
        std::unique_ptr<RstReadJPEGHeader> jpeg(RstReadJPEG::private_header(&in));
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(dynamic_cast<RstReadExifJPEGHeader*>(jpeg.get()) != nullptr, c.found);
        EXPECT_EQ(jpeg->x_resolution(), 0);
    }
}

// A tag outside the private tags' table leaves the interoperability and GPS directories read.
TEST(ExifJpegForm, TagOutsideTheTableKeepsGpsAndInteroperability) {
    const ExifBytes tiff = build_exif_tiff({
        {{{282, 5, 1, longs({72, 1})}, link_entry(34665, 4, 1), link_entry(34853, 4, 3)}},
        {{short_entry(40961, 0xFFFF), link_entry(40965, 4, 2), {42033, 2, 4, text("123", 4)},
          rational_entry(42240, 5, 22, 10)}},
        {{{1, 2, 4, text("R98", 4)}}},
        {{{0, 1, 4, {2, 3, 0, 0}}, {1, 2, 2, text("N", 2)}}},
    });
    Probed p = probe_jpeg_form(jpeg_with_segments(gray_jpeg(), exif_segment(tiff)));
    ASSERT_TRUE(p.header);
    RstReadExifTIFFHeader& t = *p.header->exif_tiff_header();
    EXPECT_EQ(t.private_tags.color_space, 0xFFFF);
    EXPECT_EQ(t.private_tags.gamma, (RstRational{22, 10}));
    EXPECT_EQ(t.private_tags.interoperability.directory().entry_count(), 1u);
    EXPECT_EQ(t.gps_info.directory().entry_count(), 2u);
    EXPECT_NE(t.gps_info_ifd_offset, 0u);
}

ExifBytes thumbnail_structure(uint16_t compression, const Bytes& thumb, uint32_t* thumb_at) {
    return build_exif_tiff(
        {
            {{{282, 5, 1, longs({72, 1})}, link_entry(34665, 4, 1)}, 2},
            {{short_entry(40961, 1)}},
            {{short_entry(259, compression), short_entry(256, 7), short_entry(257, 5), link_entry(513, 4, ExifEntry::kBlob),
              long_entry(514, uint32_t(thumb.size()))}},
        },
        false, thumb, thumb_at);
}

// The thumbnail page is what its JPEG stream says: size, samples and photometric
// interpretation from the frame, one strip at JPEGInterchangeFormat.
TEST(ExifJpegForm, ThumbnailPages) {
    struct Case {
        const char* what;
        Bytes thumb;
        uint32_t samples, photometric;
    };
    const Case cases[] = {
        {"colour 160 x 120", cjpeg_encode(test_image(160, 120, 3, 2), 160, 120, 3, 75, "2x2", "exthc"), 3, 6},
        {"gray 160 x 120", cjpeg_encode(test_image(160, 120, 1, 2), 160, 120, 1, 75, "1x1", "exthg"), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t at = 0;
        Probed p = probe_jpeg_form(jpeg_with_segments(gray_jpeg(), exif_segment(thumbnail_structure(6, c.thumb, &at))));
        ASSERT_TRUE(p.header);
        RstReadExifTIFFHeader* thumb = p.header->exif_tiff_header()->thumbnail();
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->image_width, 160u);
        EXPECT_EQ(thumb->image_length, 120u);
        EXPECT_EQ(thumb->samples_per_pixel, c.samples);
        EXPECT_EQ(thumb->bits_per_sample, (std::vector<uint16_t>{8}));
        EXPECT_EQ(thumb->compression(), 6u);
        EXPECT_EQ(thumb->photometric_interpretation, c.photometric);
        EXPECT_EQ(thumb->strip_offsets, (std::vector<uint32_t>{at}));
        // And it reads: every line, in the colour of its frame.
        RstOwnerPtr<RstRead> reader(RstReadTIFF::create(p.header->exif_tiff_header()->storage(), thumb));
        ASSERT_TRUE(reader);
        RstHeader h;
        reader->header(h);
        EXPECT_EQ(h.color_type, c.samples == 1 ? RstColorType::gray() : RstColorType::ycbcr());
        std::vector<uint8_t> line(size_t(reader->read_size()));
        int lines = 0;
        while (reader->read(line.data()) > 0) ++lines;
        EXPECT_EQ(lines, 120);
    }
}

// JPEGInterchangeFormat in a directory of compression 1 has no JPEG stream to describe: the
// directory fails its validation and keeps what it said.
TEST(ExifJpegForm, ThumbnailOfCompressionOneFailsValidation) {
    const Bytes thumb = cjpeg_encode(test_image(160, 120, 3, 2), 160, 120, 3, 75, "2x2", "exth1");
    uint32_t at = 0;
    const ExifBytes tiff = thumbnail_structure(1, thumb, &at);
    ByteArrayInputStorage in(tiff.data(), int(tiff.size()));
    RstReadExifThumbHeader page(&in);
    const uint32_t ifd1 = 8 + 2 + 2 * 12 + 4 + 8 + 2 + 12 + 4;
    EXPECT_FALSE(page.read_ifd(&in, 0x4949, ifd1, 0));
    EXPECT_EQ(page.image_width, 7u);
    EXPECT_EQ(page.compression(), 1u);
    EXPECT_TRUE(page.strip_offsets.empty());
    // The same directory at level -1 is not validated.
    RstReadExifThumbHeader unchecked(&in);
    EXPECT_TRUE(unchecked.read_ifd(&in, 0x4949, ifd1, -1));
}

// An Exif block with a field of a type its tag never has: where the field is one the image's
// decoding does not need (IFD0's XResolution), it is left aside with a warning naming it and the
// block read without it, as libtiff leaves such a field; where it is the block's own (a private
// tag, the Exif pointer) the JPEG form passes the block over with a warning that gives the cause.
// Either way the image is read as djpeg and PIL read it.
TEST(ExifJpegForm, AFieldOfABadTypeIsLeftAsideOrTheBlockPassedOver) {
    struct Case {
        const char* what;
        ExifBytes tiff;
        bool left_aside;
    };
    const ExifEntry colour_space = short_entry(40961, 1);
    const Case cases[] = {
        {"XResolution as a SHORT", build_exif_tiff({{{{282, 3, 1, shorts({300, 0})}, link_entry(34665, 4, 1)}}, {{colour_space}}}), true},
        {"XResolution of type 0", build_exif_tiff({{{{282, 0, 1, longs({300})}, link_entry(34665, 4, 1)}}, {{colour_space}}}), true},
        {"XResolution of type 99, big-endian",
         build_exif_tiff({{{{282, 99, 1, longs({300}, true)}, link_entry(34665, 4, 1)}}, {{short_entry(40961, 1, true)}}}, true),
         true},
        {"ColorSpace as a RATIONAL", build_exif_tiff({{{{282, 5, 1, longs({72, 1})}, link_entry(34665, 4, 1)}}, {{{40961, 5, 1, longs({1, 1})}}}}),
         false},
        {"the Exif pointer as ASCII", build_exif_tiff({{{{282, 5, 1, longs({72, 1})}, link_entry(34665, 2, 1)}}, {{colour_space}}}),
         false},
    };
    std::vector<Bytes> files;
    for (const Case& c : cases) files.push_back(jpeg_with_segments(gray_jpeg(), exif_segment(c.tiff)));
    files.push_back(jpeg_with_segments(gray_jpeg(), {}));
    const OutsideViews outside = outside_decodes(files, "exbadtype", "-dct fast -nosmooth");
    ASSERT_EQ(outside.djpeg.size(), files.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Bytes& file = files[i];
        // The Exif form alone, with the warning and its cause.
        Probed p = probe_jpeg_form(file);
        const std::string said = rst_context()->last_text();
        EXPECT_NE(said.find("RstTIFFIFDReader::check_tag_type()"), std::string::npos) << said;
        if (cases[i].left_aside) {
            ASSERT_TRUE(p.header);
            EXPECT_EQ(p.last_status, -RST_ERROR_INCONSISTENT);
            EXPECT_NE(said.find("tag 282 (XResolution) of field type"), std::string::npos) << said;
            EXPECT_NE(said.find("is left aside"), std::string::npos) << said;
            EXPECT_EQ(p.header->x_resolution(), 0);
        } else {
            EXPECT_FALSE(p.header);
            EXPECT_EQ(p.last_status, -RST_ERROR_INCONSISTENT);
            EXPECT_NE(said.find("RstReadExifJPEGHeader::RstReadExifJPEGHeader() - Exif block passed over"),
                      std::string::npos)
                << said;
        }
        // The JPEG front and the format probe take the Exif image or the plain JPEG, which
        // decodes as djpeg's.
        ByteArrayInputStorage in(file.data(), int(file.size()));
        std::unique_ptr<RstReadJPEGHeader> jpeg(RstReadJPEG::private_header(&in));
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(dynamic_cast<RstReadExifJPEGHeader*>(jpeg.get()) != nullptr, cases[i].left_aside);
        EXPECT_EQ(jpeg->header().width, 24u);
        in.seek(0);
        std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, 1));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format.code, cases[i].left_aside ? RstImageFormat::kExif : RstImageFormat::kJpeg);
        EXPECT_EQ(info->height, 16u);
        in.seek(0);
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, jpeg.get(), nullptr));
        ASSERT_TRUE(reader);
        Bytes pixels, line(size_t(reader->read_size()));
        while (reader->read(line.data()) > 0) pixels.insert(pixels.end(), line.begin(), line.end());
        EXPECT_EQ(pixels, outside.djpeg[i]);
        EXPECT_EQ(pixels, outside.djpeg.back());  // the file without the Exif block
        EXPECT_EQ(outside.pil[i].size(), pixels.size());
    }
}

// A four-component frame has no Exif colour: refused, not taken as gray.
TEST(ExifJpegForm, FourComponentFrameIsUnsupported) {
    const Bytes cmyk = make_fixture("excmyk.jpg", "convert -size 16x8 gradient:red-blue -colorspace CMYK -quality 80 \"$OUT\"");
    ASSERT_FALSE(cmyk.empty());
    const Bytes file = jpeg_with_segments(cmyk, exif_segment(exif_structure(false)));
    for (int front = 0; front < 2; ++front) {
        SCOPED_TRACE(front);
        ByteArrayInputStorage in(file.data(), int(file.size()));
        try {
            if (front) {
                std::unique_ptr<RstReadJPEGHeader> h(RstReadJPEG::private_header(&in));
            } else {
                RstOwnerPtr<RstReadExifHeader> h(RstReadExifJPEG::private_header(&in));
            }
            ADD_FAILURE() << "a four-component Exif frame was taken";
        } catch (const RstStatus& s) {
            EXPECT_EQ(s.status(), RST_ERROR_UNSUPPORTED_VARIANT);
        }
    }
}

TEST(ExifProbe, ArgumentsAndOtherData) {
    MessageCapture capture;
    EXPECT_THROW(RstReadExif::private_header(nullptr), RstStatus);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_NE(capture.lines().back().find("RstReadExif::private_header"), std::string::npos);
    EXPECT_THROW(RstReadExifJPEG::private_header(nullptr), RstStatus);
    EXPECT_THROW(RstReadExifTIFF::private_header(nullptr), RstStatus);
    // A closed storage is refused as well.
    const uint8_t none = 0;
    ByteArrayInputStorage closed(&none, 1);
    closed.close();
    EXPECT_THROW(RstReadExif::private_header(&closed), RstStatus);
    // Neither form: none, without a report.
    rst_context()->exchange_status(1);
    for (const Bytes& other : {Bytes{'n', 'o', 'p', 'e'}, Bytes{'I', 'I', 42, 0}, gray_jpeg()}) {
        ByteArrayInputStorage in(other.data(), int(other.size()));
        EXPECT_EQ(RstReadExif::private_header(&in), nullptr);
    }
    EXPECT_EQ(rst_context()->last_status(), 1);
    // The TIFF form of a hand-laid structure.
    const ExifBytes tiff = exif_structure(true);
    ByteArrayInputStorage in(tiff.data(), int(tiff.size()));
    RstOwnerPtr<RstReadExifHeader> h(RstReadExif::private_header(&in));
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->is_tiff());
    EXPECT_EQ(h->exif_tiff_header(), h.get());
    EXPECT_EQ(h->x_resolution(), 300);
    EXPECT_EQ(h->y_resolution(), 150);
}

}  // namespace
