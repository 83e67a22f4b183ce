// The PNG header reader over files written by ImageMagick and python3-pil: size, layout,
// colour type and palette after the reading transformations, resolution, and the statuses
// of other data, damaged and cut files.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstReadPNGHeader.h"
#include "RstStatus.h"
#include "tool_fixtures.h"

namespace {

const std::string kIM = "/usr/bin/convert -size 13x7 ";
std::string pil(const std::string& code) {
    return "/usr/bin/python3 -c \"import sys; from PIL import Image; " + code + "\" \"$OUT\"";
}

struct PngFile {
    const char* name;
    std::string command;
    int status;
    int bits, samples;
    const RstColorType* (*color)();
    bool map;
    int32_t dpi;
};

const PngFile kFiles[] = {
    {"Palette8", pil("Image.linear_gradient('L').resize((13,7)).convert('RGB').quantize(200).save(sys.argv[1])"), 1, 8,
     1, &RstColorType::rgb, true, 0},
    {"Palette4Expanded", kIM + "gradient:red-blue -colors 9 -define png:bit-depth=4 -define png:color-type=3 \"$OUT\"",
     1, 8, 3, &RstColorType::rgb, false, 0},
    {"Palette1Unpacked", pil("Image.new('P',(13,7)).save(sys.argv[1], bits=1)"), 1, 8, 1, &RstColorType::rgb, true, 0},
    {"Gray1", pil("Image.new('1',(13,7),1).save(sys.argv[1])"), 1, 1, 1, &RstColorType::gray, false, 0},
    {"Gray2Expanded", kIM + "gradient: -define png:bit-depth=2 -define png:color-type=0 \"$OUT\"", 1, 8, 1,
     &RstColorType::gray, false, 0},
    {"Gray16Stripped", kIM + "gradient: -depth 16 -define png:color-type=0 \"$OUT\"", 1, 8, 1, &RstColorType::gray,
     false, 0},
    {"GrayAlphaOverWhite", pil("Image.new('LA',(13,7),(9,100)).save(sys.argv[1])"), 1, 8, 1, &RstColorType::gray, false,
     0},
    {"Rgba16OverItsBackground",
     kIM + "gradient:red-blue -background '#336699' -alpha set -channel A -evaluate set 50% -depth 16 \"$OUT\"", 1, 8,
     3, &RstColorType::rgb, false, 0},
    {"Rgb8At300Dpi", pil("Image.new('RGB',(13,7)).save(sys.argv[1], dpi=(300,300))"), 1, 8, 3, &RstColorType::rgb,
     false, 300},
    {"UnitUnknown", kIM + "gradient: -density 72 -units Undefined -depth 8 -define png:color-type=0 \"$OUT\"", 1, 8, 1,
     &RstColorType::gray, false, 0},
    // A second gAMA chunk: libpng warns and reads on; the header stays usable.
    {"WarningOnly",
     pil("Image.new('L',(13,7)).save(sys.argv[1])") +
         python_patch("g=struct.pack('>I',45455); "
                      "c=struct.pack('>I',4)+b'gAMA'+g+struct.pack('>I',zlib.crc32(b'gAMA'+g)); d[33:33]=c+c"),
     1, 8, 1, &RstColorType::gray, false, 0},
    {"Jpeg", kIM + "gradient: jpeg:\"$OUT\"", RST_ERROR_NOT_FORMAT, 0, 0, nullptr, false, 0},
    {"DamagedHeaderCrc", pil("Image.new('L',(13,7)).save(sys.argv[1])") + python_patch("d[29]^=0xFF"),
     RST_ERROR_NOT_FORMAT, 0, 0, nullptr, false, 0},
    {"CutInHeader", pil("Image.new('L',(13,7)).save(sys.argv[1])") + python_patch("del d[20:]"), RST_ERROR_IO, 0, 0,
     nullptr, false, 0},
};

class PngToolFile : public ::testing::TestWithParam<PngFile> {};

TEST_P(PngToolFile, HeaderAfterTransformations) {
    const PngFile& c = GetParam();
    const FileBytes file = make_fixture("in.png", c.command);
    ASSERT_FALSE(file.empty());
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    ::testing::internal::CaptureStderr();
    RstReadPNGHeader png(&storage);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "libpng's texts stay inside the library";
    ASSERT_EQ(png.status(), c.status);
    if (c.status != 1) return;
    RstHeader h;
    png.info->rst_header(h);
    const PilView view = pil_view(fixture_path("in.png"));
    EXPECT_EQ(h.width, static_cast<uint32_t>(view.width));
    EXPECT_EQ(h.height, static_cast<uint32_t>(view.height));
    EXPECT_EQ(h.bits_per_sample, c.bits);
    EXPECT_EQ(h.samples_per_pixel, c.samples);
    EXPECT_EQ(h.color_type, c.color());
    EXPECT_EQ(h.encode_type, RST_ENCODE_PNG);
    EXPECT_EQ(png.info->x_resolution(), c.dpi);
    EXPECT_EQ(png.info->y_resolution(), c.dpi);
    ASSERT_EQ(static_cast<bool>(h.colormap), c.map);
    if (!c.map) return;
    ASSERT_EQ(view.mode, "P");
    ASSERT_EQ(view.palette.size(), 3u * h.colormap->entries);
    EXPECT_EQ(std::memcmp(h.colormap->data, view.palette.data(), view.palette.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Tools, PngToolFile, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The reader starts at the storage's position and reads nothing before it.
TEST(PngReader, ReadsFromThePosition) {
    FileBytes file = make_fixture("in.png", pil("Image.new('RGB',(5,3)).save(sys.argv[1])"));
    ASSERT_FALSE(file.empty());
    file.insert(file.begin(), 100, 0xEE);
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    storage.move(100);
    RstReadPNGHeader png(&storage);
    ASSERT_EQ(png.status(), 1);
    RstHeader h;
    EXPECT_EQ(png.info->rst_header(h).width, 5u);
}

// A 167-byte file whose text chunk claims 1.7 GB: refused as short without allocating it.
TEST(PngReader, HugeChunkLengthAllocatesNothingLarge) {
    FileBytes file = make_fixture("in.png", pil("Image.new('RGB',(9,5)).save(sys.argv[1])"));
    ASSERT_GT(file.size(), 33u);
    file.resize(33);
    const unsigned char text[] = {0x6A, 0xAA, 0x51, 0x25, 't', 'E', 'X', 't', 'k', 0, 'v', 'a', 'l', 'u', 'e'};
    file.insert(file.end(), text, text + sizeof text);
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    RstReadPNGHeader png(&storage);
    EXPECT_EQ(png.status(), RST_ERROR_IO);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "peak resident kilobytes";
}

}  // namespace
