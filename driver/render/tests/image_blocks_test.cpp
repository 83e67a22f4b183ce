// Image data blocks: how rows are cut into ReadImage blocks and compressed, read back by the
// independent PCL XL reader and decoded to pixels.
#include "image_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "image_fixture.h"
#include "raster_codec.h"
#include "xl_ops.h"

namespace {

using Bytes = std::vector<BYTE>;
using Lines = std::vector<std::string>;

class Blocks : public rendertest::DrawCalls {
protected:
    // BeginImage of a direct image, its rows sent, EndImage; the rows as the reader decoded them.
    BOOL send(BYTE space, DWORD width, DWORD height, WORD compression, const Bytes& rows, BYTE blueFirst = 0) {
        ImagePlacement pl{};
        pl.compression = compression;
        pl.blueFirst = blueFirst;
        const DWORD rowBytes = width * (space == kSpaceRgb ? 3 : 1);
        if (Xl_SetCursor(&pdev, 0, 0) || Xl_SetColorSpace(&pdev, space) ||
            Xl_BeginImage(&pdev, 0, kDepth8, WORD(width), WORD(height), WORD(width), WORD(height)))
            return FALSE;
        const BOOL ok = Image_SendRows(&pdev, rowBytes, height, &pl, rows.data());
        return ok && Xl_EndImage(&pdev) == 0;
    }
    // The reader's ReadImage lines of what was written since the last call.
    Lines readImages() {
        Lines out;
        for (const std::string& l : ops())
            if (l.rfind("ReadImage", 0) == 0) out.push_back(l.substr(0, l.find(" data=")));
        return out;
    }
    static Bytes noise(size_t n, unsigned seed) {
        Bytes b(n);
        for (size_t i = 0; i < n; ++i) b[i] = BYTE((seed = seed * 1103515245u + 12345u) >> 16);
        return b;
    }
};

TEST_F(Blocks, AThousandSquareRgbImageGoesInBlocksOf116Rows) {
    const Bytes rows(1000 * 3000, 0x40);
    ASSERT_TRUE(send(kSpaceRgb, 1000, 1000, kImageNoCompression, rows));
    const Lines lines = readImages();
    ASSERT_EQ(lines.size(), 9u);  // 8 x 116 rows and 72
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(lines[i], "ReadImage StartLine=uint16:" + std::to_string(116 * i) +
                                " BlockHeight=uint16:116 CompressMode=ubyte:0");
    EXPECT_EQ(lines[8], "ReadImage StartLine=uint16:928 BlockHeight=uint16:72 CompressMode=ubyte:0");
}

TEST_F(Blocks, AFirstBlockThatDoesNotShrinkKeepsTheWholeImageUncompressed) {
    // 400 rows of 3000 bytes: the first block (116 rows) is noise, the rest one flat colour.
    Bytes rows = noise(116 * 3000, 7);
    rows.resize(400 * 3000, 0x80);
    ASSERT_TRUE(send(kSpaceRgb, 1000, 400, kImageDeltaRow, rows));
    const Lines lines = readImages();
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& l : lines) EXPECT_NE(l.find("CompressMode=ubyte:0"), std::string::npos) << l;
    const auto images = rendertest::decodeImages(all);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pixels, rows);
}

TEST_F(Blocks, FromALaterBlockThatDoesNotShrinkTheImageGoesUncompressed) {
    // 400 rows of 3000 bytes: the first block (116 rows) flat, the second noise, the rest flat
    // again. Delta row stops at the noise: a device may or may not renew its seed from an
    // uncompressed block. Run-length blocks stand alone and take it up again.
    Bytes rows(116 * 3000, 0x80);
    const Bytes grain = noise(116 * 3000, 11);
    rows.insert(rows.end(), grain.begin(), grain.end());
    rows.resize(400 * 3000, 0x30);
    struct Case {
        WORD compression;
        const char* modes;
    } cases[] = {{kImageDeltaRow, "3000"}, {kImageRunLength, "1011"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modes);
        ASSERT_TRUE(send(kSpaceRgb, 1000, 400, c.compression, rows));
        const Lines lines = readImages();
        ASSERT_EQ(lines.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NE(lines[i].find(std::string("CompressMode=ubyte:") + c.modes[i]), std::string::npos) << lines[i];
    }
    const auto images = rendertest::decodeImages(all);
    ASSERT_EQ(images.size(), 2u);
    for (const auto& im : images) EXPECT_EQ(im.pixels, rows) << im.modes;
}

// Blue-first pixels sent as such go out red first in every coding, over several blocks.
TEST_F(Blocks, BlueFirstRowsGoOutRedFirstInEveryCoding) {
    const DWORD width = 1001, height = 240;  // 3003-byte rows, padded to 3004
    Bytes blueFirst(size_t(width) * 3 * height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            // A flat grey left part, which both codes shrink, and colours that change by row.
            BYTE* p = &blueFirst[(y * width + x) * 3];
            if (x < 600) p[0] = p[1] = p[2] = 10;
            else p[0] = BYTE(x), p[1] = BYTE(y), p[2] = BYTE(x + y);
        }
    Bytes redFirst = blueFirst;
    Raster_SwapRedBlue(redFirst.data(), width, height);
    const WORD compressions[] = {kImageNoCompression, kImageDeltaRow, kImageRunLength};
    for (WORD c : compressions) ASSERT_TRUE(send(kSpaceRgb, width, height, c, blueFirst, 1)) << c;
    bytes();
    const auto images = rendertest::decodeImages(all);
    ASSERT_EQ(images.size(), 3u);
    const char* modes[] = {"0,0,0", "3,3,3", "1,1,1"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(images[i].modes, modes[i]);
        EXPECT_EQ(images[i].pixels, redFirst) << images[i].modes;
    }
}

TEST_F(Blocks, AShrinkingFirstBlockSendsEveryBlockCompressedAndExact) {
    struct Case {
        WORD compression;
        const char* mode;
    } cases[] = {{kImageDeltaRow, "3"}, {kImageRunLength, "1"}};
    for (const Case& c : cases) {
        // Flat rows with a noisy stripe: both codes shrink them, delta row and run length
        // differently.
        Bytes rows(300 * 3000, 0x20);
        for (size_t y = 0; y < 300; ++y)
            for (size_t x = 0; x < 60; ++x) rows[y * 3000 + 900 + x] = BYTE(y * 7 + x * 13);
        ASSERT_TRUE(send(kSpaceRgb, 1000, 300, c.compression, rows));
        const Lines lines = readImages();
        ASSERT_EQ(lines.size(), 3u);
        for (const std::string& l : lines)
            EXPECT_NE(l.find(std::string("CompressMode=ubyte:") + c.mode), std::string::npos) << l;
    }
    const auto images = rendertest::decodeImages(all);
    ASSERT_EQ(images.size(), 2u);
    for (const auto& im : images) {
        Bytes rows(300 * 3000, 0x20);
        for (size_t y = 0; y < 300; ++y)
            for (size_t x = 0; x < 60; ++x) rows[y * 3000 + 900 + x] = BYTE(y * 7 + x * 13);
        EXPECT_EQ(im.pixels, rows) << im.modes;
    }
}

TEST_F(Blocks, AFiveByteRowIsPaddedToEightWithoutPadBytesMultiple) {
    const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(send(kSpaceGray, 5, 2, kImageNoCompression, rows));
    bytes();
    // The block is the two rows, each followed by three zero bytes.
    const std::string tail = rendertest::hex(Bytes(all.end() - 1 - 16, all.end() - 1));
    EXPECT_EQ(tail, "01 02 03 04 05 00 00 00 06 07 08 09 0A 00 00 00");
    const auto d = check();
    EXPECT_EQ(d.status, 0) << d.error;
    bool found = false;
    for (const std::string& l : d.lines)
        if (l.rfind("ReadImage", 0) == 0) {
            found = true;
            EXPECT_EQ(l.substr(0, l.find(" data=")), "ReadImage StartLine=uint16:0 BlockHeight=uint16:2 CompressMode=ubyte:0");
        }
    EXPECT_TRUE(found);
}

TEST_F(Blocks, RunLengthCarriesThePadOfEveryRow) {
    // 5-byte rows: each row's own run-length form and the three pad bytes' form.
    const Bytes rows(5 * 40, 0x11);
    ASSERT_TRUE(send(kSpaceGray, 5, 40, kImageRunLength, rows));
    bytes();
    const auto images = rendertest::decodeImages(all);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].modes, "1");
    EXPECT_EQ(images[0].pixels, rows);
}

TEST_F(Blocks, ARowLongerThanABlockGoesOneRowABlock) {
    // 120,000 RGB pixels: 360,000 bytes a row, more than a block may hold. No image can declare
    // that width, so the raster state is set by hand and the blocks are found in the bytes.
    pdev.xlRaster.open = 1;
    pdev.xlRaster.rowBytes = 0;
    pdev.xlRaster.sourceHeight = 3;
    const Bytes rows(3 * 360000, 0);
    ImagePlacement pl{};
    pl.compression = kImageRunLength;
    ASSERT_TRUE(Image_SendRows(&pdev, 360000, 3, &pl, rows.data()));
    const Bytes out = take();
    auto count = [&](const Bytes& pattern) {
        int n = 0;
        for (size_t i = 0; i + pattern.size() <= out.size(); ++i)
            if (std::equal(pattern.begin(), pattern.end(), out.begin() + std::ptrdiff_t(i))) ++n;
        return n;
    };
    // BlockHeight uint16 1, and the StartLines 0, 1 and 2, each once.
    EXPECT_EQ(count({0xC1, 0x01, 0x00, 0xF8, kAttrBlockHeight}), 3);
    for (BYTE start : {0, 1, 2}) EXPECT_EQ(count({0xC1, start, 0x00, 0xF8, kAttrStartLine}), 1) << int(start);
    EXPECT_EQ(count({kOpReadImage}), 3);
    all.clear();
}

TEST_F(Blocks, SizesThatDoNotFitAReadImageAreRefusedBeforeAnyByte) {
    pdev.xlRaster.open = 1;
    const Bytes row(16, 0);
    ImagePlacement pl{};
    EXPECT_FALSE(Image_SendRows(&pdev, 4, 0x10000, &pl, row.data()));  // more rows than a StartLine counts
    EXPECT_FALSE(Image_SendRows(&pdev, 0, 1, &pl, row.data()));
    EXPECT_TRUE(take().empty());
    pdev.xlRaster.open = 0;
}

TEST_F(Blocks, JpegGoesAsOneBlockOfCompressModeTwoAndPadThree) {
    const rendertest::Picture rose = rendertest::magick("rose:", 70, 46, false);
    ASSERT_FALSE(rose.pixels.empty()) << "ImageMagick's rose: picture";
    // The rows as the surface holds them: blue first.
    Bytes rows = rose.pixels;
    Raster_SwapRedBlue(rows.data(), 70, 46);
    ImageRecord rec{};
    rec.format = kRasterRgb24;
    rec.bitsPerComponent = 8;
    rec.width = 70, rec.height = 46, rec.destWidth = 140, rec.destHeight = 92;
    ImagePlacement pl{};
    pl.x = 10, pl.y = 20;
    ASSERT_TRUE(Image_SendJpeg(&pdev, &rec, &pl, rows.data()));
    ASSERT_EQ(rec.dataForm, kImageDataJpeg);
    ASSERT_EQ(Xl_EndImage(&pdev), 0);
    Lines lines;
    for (const std::string& l : ops()) lines.push_back(l.substr(0, l.find(" data=")));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 2],
              "ReadImage StartLine=uint16:0 BlockHeight=uint16:46 CompressMode=ubyte:2 PadBytesMultiple=ubyte:3");
    const auto images = rendertest::decodeImages(all);
    ASSERT_EQ(images.size(), 1u);
    // cjpeg at the same quality (83) reaches 28.7 dB on this picture, red and blue exchanged
    // 10 dB: 27 dB says the colours arrive in their order and the stage did its part.
    EXPECT_GT(rendertest::psnr(images[0].pixels, rose.pixels), 27.0);
}

TEST_F(Blocks, JpegThatDoesNotPayOrAPaletteImageSendsNothing) {
    Bytes rows(8 * 8 * 3, 0);
    ImageRecord rec{};
    rec.format = kRasterRgb24, rec.bitsPerComponent = 8, rec.width = 8, rec.height = 8;
    ImagePlacement pl{};
    ASSERT_TRUE(Image_SendJpeg(&pdev, &rec, &pl, rows.data()));  // 192 bytes: no JPEG is smaller
    EXPECT_EQ(rec.dataForm, 0);
    rec.format = kRasterIndexedB;
    ASSERT_TRUE(Image_SendJpeg(&pdev, &rec, &pl, rows.data()));
    EXPECT_EQ(rec.dataForm, 0);
    EXPECT_TRUE(take().empty());
}

}  // namespace
