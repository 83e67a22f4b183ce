// The image format probe over files of every format it reads (ImageMagick, netpbm and
// python3-pil), unknown data, later pages, bad arguments and damaged files; the storage is
// always left where it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ByteArrayInputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstImageInfo.h"
#include "RstReadBMPHeader.h"
#include "RstReadGIFHeader.h"
#include "RstReadPNGHeader.h"
#include "RstReadSunras.h"
#include "RstStatus.h"
#include "message_capture.h"
#include "tool_fixtures.h"

namespace {

const std::string kIM = "/usr/bin/convert -size 23x9 gradient:red-blue ";

struct Format {
    const char* name;
    std::string command;
    int32_t code;
    int32_t dpi;
    int bits, samples, encode;
    bool (*record_is)(const RstPrivateHeader*);
};

template <class T>
bool is(const RstPrivateHeader* p) {
    return dynamic_cast<const T*>(p) != nullptr;
}

const Format kFormats[] = {
    {"Bmp", kIM + "-type truecolor -density 300 -units PixelsPerInch BMP3:\"$OUT\"", RstImageFormat::kBmp, 300, 8, 3,
     RST_ENCODE_RAW, &is<RstReadBMPHeader>},
    {"Png",
     "/usr/bin/python3 -c \"import sys; from PIL import Image; Image.new('RGB',(23,9)).save(sys.argv[1], 'PNG', "
     "dpi=(200,200))\" "
     "\"$OUT\"",
     RstImageFormat::kPng, 200, 8, 3, RST_ENCODE_PNG, &is<RstReadPNGHeader>},
    {"SunRaster", kIM + "-type truecolor SUN:\"$OUT\"", RstImageFormat::kSunRaster, 0, 8, 3, RST_ENCODE_RAW,
     &is<RstSunrasHeader>},
    {"SunRasterByteEncoded", kIM + "-colors 5 -depth 8 ppm:- | pnmtorast 2>/dev/null > \"$OUT\"",
     RstImageFormat::kSunRaster, 0, 8, 1, RST_ENCODE_SUN_RASTER, &is<RstSunrasHeader>},
    {"Gif", kIM + "-colors 20 GIF:\"$OUT\"", RstImageFormat::kGif, 0, 8, 1, RST_ENCODE_GIF_LZW, &is<RstReadGIFHeader>},
};

class ImageProbe : public ::testing::TestWithParam<Format> {};

// Probed from the start of the storage and left at 500, where it was.
TEST_P(ImageProbe, RecognisesTheFormat) {
    const Format& c = GetParam();
    FileBytes file = make_fixture("probe.img", c.command);
    ASSERT_FALSE(file.empty());
    file.resize(std::max<size_t>(file.size(), 600), 0);
    MessageCapture debug;
    ByteArrayInputStorage storage(file.data(), static_cast<int>(file.size()));
    storage.seek(500);
    RstImageInfo* info = RstImageInfo::create(&storage, 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(storage.tell(), 500);
    EXPECT_EQ(info->format.code, c.code);
    EXPECT_EQ(info->storage, &storage);
    EXPECT_EQ(info->width, 23u);
    EXPECT_EQ(info->height, 9u);
    EXPECT_EQ(info->bits_per_sample, c.bits);
    EXPECT_EQ(info->samples_per_pixel, c.samples);
    EXPECT_EQ(info->encode_type, c.encode);
    EXPECT_EQ(info->x_resolution, c.dpi);
    EXPECT_EQ(info->y_resolution, c.dpi);
    EXPECT_EQ(info->pdf_value, 0);
    EXPECT_TRUE(c.record_is(info->private_header.get()));
    EXPECT_TRUE(debug.lines().empty()) << debug.lines().front();
    delete info;
    // No format here has a second page.
    EXPECT_EQ(RstImageInfo::create(&storage, 2), nullptr);
    EXPECT_EQ(storage.tell(), 500);
    EXPECT_TRUE(debug.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageProbe, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageProbeRefusals, UnknownDataArgumentsAndDamage) {
    MessageCapture debug;
    const std::string text = "neither of the formats this library reads, just words";
    ByteArrayInputStorage words(text.data(), static_cast<int>(text.size()));
    words.seek(7);
    EXPECT_EQ(RstImageInfo::create(&words, 1), nullptr);
    EXPECT_EQ(words.tell(), 7);
    EXPECT_TRUE(debug.lines().empty());
    EXPECT_EQ(rst_context()->last_status(), RST_ERROR_NOT_FORMAT);

    EXPECT_EQ(thrown_status([] { RstImageInfo::create(nullptr, 1); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([&] { RstImageInfo::create(&words, 0); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(debug.lines().back(), "RstImageInfo::create()");
    ByteArrayInputStorage closed(text.data(), static_cast<int>(text.size()));
    closed.close();
    EXPECT_EQ(thrown_status([&] { RstImageInfo::create(&closed, 1); }), RST_ERROR_ARGUMENT);

    // A damaged file of a known format ends the probe with its entry's report; the storage
    // is still put back.
    FileBytes bmp = make_fixture("probe.bmp", kIM + "-type truecolor BMP3:\"$OUT\"");
    ASSERT_GT(bmp.size(), 30u);
    bmp[28] = 32;
    ByteArrayInputStorage damaged(bmp.data(), static_cast<int>(bmp.size()));
    damaged.seek(20);
    EXPECT_EQ(thrown_status([&] { RstImageInfo::create(&damaged, 1); }), RST_ERROR_BIT_DEPTH);
    EXPECT_EQ(debug.lines().back(), "RstReadBMP - 32 bits per pixel are not supported.");
    EXPECT_EQ(damaged.tell(), 20);
}

}  // namespace
