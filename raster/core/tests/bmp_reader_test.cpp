// The BMP and DIB header reader: files written by ImageMagick, netpbm and python3-pil (their
// colour tables compared with what python3-pil reads), and hand-made headers for the refusals
// and for hostile sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstHeaderProbe.h"
#include "RstReadBMPHeader.h"
#include "RstStatus.h"
#include "message_capture.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

const char kIM[] = "/usr/bin/convert -size 13x7 gradient:red-blue ";
const char kIM40[] = "/usr/bin/convert -size 13x40 gradient:red-blue ";

struct BmpFile {
    const char* name;
    std::string command;
    int status;
    uint32_t header_size, width, height;
    int bits, samples, encode;
    uint32_t colors;
    int32_t ppm;
    const char* reason = "";  // of a refusal, which the probe entry reports after its name
};

const BmpFile kFiles[] = {
    {"Bilevel", std::string(kIM) + "-type bilevel BMP3:\"$OUT\"", 1, 40, 13, 7, 1, 1, 0, 2, 0},
    {"Palette4", std::string(kIM) + "-colors 9 -type palette BMP3:\"$OUT\"", 1, 40, 13, 7, 4, 1, 0, 16, 0},
    {"Palette8At300Dpi",
     std::string(kIM40) + "-type palette -compress none -density 300 -units PixelsPerInch BMP3:\"$OUT\"", 1, 40, 13, 40,
     8, 1, 0, 256, 11811},
    {"Rle8", std::string(kIM40) + "-type palette -compress rle BMP3:\"$OUT\"", 1, 40, 13, 40, 8, 1, 14, 256, 0},
    {"Rle8TopDown",
     std::string(kIM40) + "-type palette -compress rle BMP3:\"$OUT\"" + python_patch("d[22:26]=struct.pack('<i',-40)"),
     RST_ERROR_INCONSISTENT, 40, 13, 40, 0, 0, 0, 256, 0, "run-length rows cannot be stored top-down (negative height)."},
    {"Bitfields16", std::string(kIM) + "-define bmp:subtype=RGB555 BMP3:\"$OUT\"", RST_ERROR_UNSUPPORTED_VARIANT, 40,
     13, 7, 0, 0, 0, 0, 0, "compression 3 (bit fields) is not supported."},
    {"Rgb24", std::string(kIM) + "-type truecolor BMP3:\"$OUT\"", 1, 40, 13, 7, 8, 3, 0, 0, 0},
    {"Rgb24TopDown", std::string(kIM) + "-type truecolor BMP3:\"$OUT\"" + python_patch("d[22:26]=struct.pack('<i',-7)"),
     1, 40, 13, 7, 8, 3, 0, 0, 0},
    {"V5Rgb24", std::string(kIM) + "-type truecolor BMP:\"$OUT\"", 1, 124, 13, 7, 8, 3, 0, 0, 0},
    // ImageMagick writes V5 headers only; a V4 header is the same file without the last 16.
    {"V4Palette8",
     std::string(kIM40) + "-type palette -compress none BMP:\"$OUT\"" +
         python_patch(
             "del d[14+108:14+124]; d[14:18]=struct.pack('<I',108); d[10:14]=struct.pack('<I',struct.unpack('<I',"
             "d[10:14])[0]-16)"),
     1, 108, 13, 40, 8, 1, 0, 256, 0},
    {"CorePalette8", std::string(kIM40) + "-type palette BMP2:\"$OUT\"", 1, 12, 13, 40, 8, 1, 0, 256, 0},
    {"CoreNetpbm4", std::string(kIM) + "-type truecolor ppm:- | ppmtobmp -os2 > \"$OUT\"", 1, 12, 13, 7, 4, 1, 0, 16,
     0},
    {"PilBilevel96Dpi",
     "/usr/bin/python3 -c \"import sys; from PIL import Image; Image.new('1',(17,3)).save(sys.argv[1], dpi=(96,96))\" "
     "\"$OUT\"",
     1, 40, 17, 3, 1, 1, 0, 2, 3780},
    {"PilRgba32",
     "/usr/bin/python3 -c \"import sys; from PIL import Image; Image.new('RGBA',(5,3),(1,2,3,4)).save(sys.argv[1])\" "
     "\"$OUT\"",
     RST_ERROR_BIT_DEPTH, 40, 5, 3, 0, 0, 0, 0, 0, "32 bits per pixel are not supported."},
    {"V5Bitfields32",
     std::string(kIM) + "-alpha set -channel A -evaluate set 50% +channel BMP:\"$OUT\"", RST_ERROR_BIT_DEPTH, 124, 13,
     7, 0, 0, 0, 0, 0, "32 bits per pixel in bit fields are not supported."},
};

class BmpToolFile : public ::testing::TestWithParam<BmpFile> {};

TEST_P(BmpToolFile, HeaderAndTableAsPilReadsThem) {
    const BmpFile& c = GetParam();
    const FileBytes file = make_fixture("in.bmp", c.command);
    ASSERT_GT(file.size(), 26u);
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    RstReadBMPHeader bmp(&storage);
    ASSERT_EQ(bmp.status, c.status);
    EXPECT_EQ(bmp.header_size, c.header_size);
    EXPECT_EQ(bmp.colors_used, c.colors);
    EXPECT_EQ(bmp.reason, c.reason);
    if (c.status != 1) {
        // The probe entry refuses the file by its reason.
        MessageCapture capture;
        ByteArrayInputStorage again(file.data(), static_cast<int>(file.size()));
        EXPECT_EQ(thrown_status([&] { RstPrivateHeader::dispose(RstReadBMP::private_header(&again)); }), c.status);
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(capture.lines().back(), std::string("RstReadBMP - ") + c.reason);
        return;
    }
    EXPECT_EQ(bmp.x_pixels_per_metre, c.ppm);
    EXPECT_EQ(bmp.y_pixels_per_metre, c.ppm);
    EXPECT_EQ(bmp.core_format, c.header_size < 16);
    const RstHeader& h = bmp.rst_header();
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.bits_per_sample, c.bits);
    EXPECT_EQ(h.samples_per_pixel, c.samples);
    EXPECT_EQ(h.encode_type, c.encode);
    EXPECT_EQ(h.component_kind, RST_COMPONENT_UINT);
    EXPECT_EQ(h.color_type, RstColorType::rgb());
    // The table ends where the file says the rows begin.
    EXPECT_EQ(static_cast<uint32_t>(storage.tell()), bmp.data_offset);
    if (c.colors == 0) {
        EXPECT_FALSE(h.colormap);
        return;
    }
    ASSERT_TRUE(h.colormap);
    ASSERT_EQ(h.colormap->entries, c.colors);
    EXPECT_EQ(h.colormap->bits, 8u);
    EXPECT_EQ(h.colormap->components, 3u);
    const PilView pil = pil_view(fixture_path("in.bmp"));
    ASSERT_EQ(pil.width, static_cast<int>(c.width));
    if (pil.mode == "P") {
        // python3-pil keeps the entries the file holds.
        ASSERT_LE(pil.palette.size(), 3u * c.colors);
        ASSERT_FALSE(pil.palette.empty());
        EXPECT_EQ(std::memcmp(h.colormap->data, pil.palette.data(), pil.palette.size()), 0);
    } else {
        // A gray ramp, which python3-pil reads as a gray ("L") or bilevel ("1") image.
        ASSERT_TRUE(pil.mode == "L" || pil.mode == "1") << pil.mode;
        for (uint32_t e = 0; e < c.colors; ++e)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(h.colormap->data[3 * e + k], e * 255 / (c.colors - 1)) << e;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, BmpToolFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A hand-made BMP: file header, a 40-byte info header and `table` 4-byte entries.
FileBytes make_bmp(uint16_t bit_count, uint32_t colors_used, uint32_t header_size = 40, uint16_t planes = 1,
                   uint32_t table = 0) {
    FileBytes b(14 + 40 + 4 * table, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(14, header_size);
    put32(18, 3);
    put32(22, 2);
    b[26] = static_cast<unsigned char>(planes);
    b[28] = static_cast<unsigned char>(bit_count);
    put32(46, colors_used);
    for (uint32_t e = 0; e < table; ++e) put32(54 + 4 * e, 0x00102030u + e);
    return b;
}

struct Crafted {
    const char* name;
    FileBytes bytes;
    int status;
    uint32_t colors_used;
    int bits, samples;
    const char* reason = "";
};

const Crafted kCrafted[] = {
    {"SwappedSignature",
     [] {
         FileBytes b = make_bmp(24, 0);
         std::swap(b[0], b[1]);
         return b;
     }(),
     RST_ERROR_NOT_FORMAT, 0, 0, 0},
    {"TableIgnoredAbove8Bits", make_bmp(24, 16, 40, 1, 16), 1, 0, 8, 3},
    {"Uncompressed16Bits", make_bmp(16, 0), 1, 0, 5, 3},
    // A table size does not make an unknown bit count readable.
    {"Bits32WithColorsUsed", make_bmp(32, 20), RST_ERROR_BIT_DEPTH, 20, 0, 0, "32 bits per pixel are not supported."},
    {"Bits2", make_bmp(2, 0), RST_ERROR_BIT_DEPTH, 0, 0, 0, "2 bits per pixel are not supported."},
    {"TwoPlanes", make_bmp(8, 0, 40, 2), RST_ERROR_UNSUPPORTED_VARIANT, 0, 0, 0, "2 planes are not supported."},
    // -127: what a probe that never checks the sign reports as 4294967169 columns.
    {"NegativeWidth",
     [] {
         FileBytes b = make_bmp(8, 0);
         b[18] = 0x81;
         b[19] = b[20] = b[21] = 0xFF;
         return b;
     }(),
     RST_ERROR_WIDTH, 0, 0, 0, "the width is negative (-127)."},
    // A header that claims 4 billion entries or bytes must not allocate or move that far.
    {"HugeColorsUsed", make_bmp(8, 0xFFFFFFFFu), RST_ERROR_INCONSISTENT, 0xFFFFFFFFu, 0, 0,
     "a colour table of 4294967295 entries is more than 8 bits index."},
    {"HugeHeaderSize", make_bmp(8, 2, 0xFFFFFFF0u), RST_ERROR_IO, 2, 0, 0,
     "the info header of 4294967280 bytes reaches past the end of the file."},
    {"HeaderLongerThanFile", make_bmp(8, 2, 4000), RST_ERROR_IO, 2, 0, 0,
     "the info header of 4000 bytes reaches past the end of the file."},
};

class BmpCrafted : public ::testing::TestWithParam<Crafted> {};

TEST_P(BmpCrafted, StatusAndLayout) {
    const Crafted& c = GetParam();
    ByteArrayInputStorage storage(c.bytes.data(), static_cast<int>(c.bytes.size()));
    RstReadBMPHeader bmp(&storage);
    ASSERT_EQ(bmp.status, c.status);
    EXPECT_EQ(bmp.reason, c.reason);
    if (c.status == RST_ERROR_NOT_FORMAT) {
        EXPECT_EQ(storage.tell(), 2) << "nothing read past the signature";
    }
    if (c.status != 1) {
        EXPECT_EQ(bmp.colors_used, c.colors_used);
        EXPECT_FALSE(bmp.colormap);
        return;
    }
    const RstHeader& h = bmp.rst_header();
    EXPECT_EQ(h.bits_per_sample, c.bits);
    EXPECT_EQ(h.samples_per_pixel, c.samples);
    if (c.bits > 8) {
        EXPECT_EQ(bmp.colors_used, 0u);
        EXPECT_FALSE(h.colormap);
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, BmpCrafted, ::testing::ValuesIn(kCrafted),
                         [](const auto& info) { return std::string(info.param.name); });

// A size that is not whole fields: the fields that fit are read (colours important, at 36,
// does not), the 2-byte tail is moved over and the table starts at 14 + 38.
TEST(BmpReader, OddHeaderSizeReadsWholeFieldsOnly) {
    FileBytes b = make_bmp(4, 3, 38, 1, 3);
    b[50] = 0x77;  // inside colours important: never read as a field
    ByteArrayInputStorage storage(b.data(), static_cast<int>(b.size()));
    RstReadBMPHeader bmp(&storage);
    ASSERT_EQ(bmp.status, 1);
    EXPECT_EQ(bmp.colors_used, 3u);
    EXPECT_EQ(bmp.colors_important, 0u);
    ASSERT_TRUE(bmp.colormap);
    // Entry 0 is blue 0 (byte 52), green 0, red 0x30 (the first byte written at 54).
    const unsigned char first[] = {0x30, 0, 0};
    EXPECT_EQ(std::memcmp(bmp.colormap->data, first, 3), 0);
    EXPECT_EQ(storage.tell(), 52 + 12);
}

// A bare DIB: the data offset is set to the position right after the table; height 0xFFFE
// of a core header is unsigned.
TEST(BmpReader, BareCoreDibSetsDataOffset) {
    const unsigned char dib[] = {12, 0, 0, 0, 5, 0, 0xFE, 0xFF, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6, 0xEE};
    ByteArrayInputStorage storage(dib, sizeof dib);
    RstReadDIBHeader d;
    EXPECT_EQ(d.read_info(&storage), 18);
    EXPECT_EQ(d.data_offset, 18u);
    EXPECT_EQ(d.rst_header().height, 0xFFFEu);
    ASSERT_TRUE(d.colormap);
    const unsigned char expected[] = {3, 2, 1, 6, 5, 4};
    EXPECT_EQ(std::memcmp(d.colormap->data, expected, 6), 0);
}

}  // namespace
