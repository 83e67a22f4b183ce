// Image drawing through DrvBitBlt and DrvStretchBlt with engine bitmaps: the mono and colour
// ways, source clipping, mirroring, rotation, and every compression on real pictures, each image
// decoded back to pixels by the independent reader.
#include "image_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "blt.h"
#include "brush.h"
#include "colour_census.h"
#include "draw_fixture.h"
#include "image_fixture.h"
#include "image_rows.h"
#include "raster_codec.h"
#include "resampler.h"
#include "tempfile.h"
#include "xl_ops.h"

namespace {

using Bytes = std::vector<BYTE>;
using Lines = std::vector<std::string>;
using rendertest::Picture;

class Images : public rendertest::DrawCalls {
protected:
    void SetUp() override {
        DrawCalls::SetUp();
        surface.iType = STYPE_DEVICE;
        surface.sizlBitmap = SIZEL{4960, 7016};
    }
    BOOL blit(SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, POINTL at = {0, 0}, DWORD rop4 = 0xCCCC,
              BRUSHOBJ* brush = nullptr) {
        return Drv_BitBlt(&surface, source, nullptr, nullptr, xlate, &dest, &at, nullptr, brush, nullptr, rop4);
    }
    // The last image written so far, decoded.
    rendertest::DecodedImage lastImage() {
        bytes();
        const auto images = rendertest::decodeImages(all);
        return images.empty() ? rendertest::DecodedImage{} : images.back();
    }
    static std::string beginImage(const Lines& l) {
        for (const std::string& s : l)
            if (s.rfind("BeginImage", 0) == 0) return s;
        return "";
    }
    static bool has(const Lines& l, const std::string& start) {
        return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
    }
    static BYTE* row(SURFOBJ* s, LONG y) { return static_cast<BYTE*>(s->pvScan0) + INT64(s->lDelta) * y; }
    // A 24-bit bitmap of black and white squares.
    SURFOBJ* checker(LONG w, LONG h) {
        SURFOBJ* s = eng.bitmap(w, h, BMF_24BPP, true);
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) std::memset(row(s, y) + 3 * x, ((x / 4 + y / 4) & 1) ? 0xFF : 0x00, 3);
        return s;
    }
    // The RGB picture's rows, mirrored or turned as the destination asks.
    static Bytes rgbRows(const Picture& p, bool mirrorX, bool bottomUp) {
        Bytes out(p.pixels.size());
        for (LONG y = 0; y < p.height; ++y)
            for (LONG x = 0; x < p.width; ++x) {
                const LONG sx = mirrorX ? p.width - 1 - x : x, sy = bottomUp ? p.height - 1 - y : y;
                std::memcpy(&out[(size_t(y) * p.width + x) * 3], &p.pixels[(size_t(sy) * p.width + sx) * 3], 3);
            }
        return out;
    }
};

TEST_F(Images, ABlackAndWhiteSourceThroughABrushIsAOneBitImage) {
    SURFOBJ* mask = eng.bitmap(32, 8, BMF_1BPP, true);
    for (LONG y = 0; y < 8; ++y) row(mask, y)[0] = BYTE(0xF0 >> (y % 4));
    BRUSHOBJ red = solid(0xFF0000);
    ASSERT_TRUE(blit(mask, eng.xlate(BMF_1BPP), RECTL{100, 100, 132, 108}, {0, 0}, 0xB8B8, &red));
    Lines l = ops();
    EXPECT_TRUE(has(l, "SetROP ROP3=ubyte:184"));
    EXPECT_TRUE(has(l, "SetBrushSource RGBColor=ubyte_array:#ff0000"));
    EXPECT_TRUE(has(l, "SetColorSpace ColorSpace=ubyte:2 PaletteDepth=ubyte:2 PaletteData=ubyte_array:#000000ffffff"));
    EXPECT_EQ(beginImage(l).substr(0, 44), "BeginImage ColorMapping=ubyte:1 ColorDepth=u");
    EXPECT_NE(beginImage(l).find("ColorDepth=ubyte:0"), std::string::npos);

    // A 24-bit source of only black and white: mono with 0xB8, the colour way with 0xCC.
    SURFOBJ* squares = checker(16, 16);
    ASSERT_TRUE(blit(squares, eng.xlate(BMF_24BPP), RECTL{0, 0, 16, 16}, {0, 0}, 0xB8B8, &red));
    l = ops();
    EXPECT_NE(beginImage(l).find("ColorMapping=ubyte:1 ColorDepth=ubyte:0"), std::string::npos) << beginImage(l);
    const auto mono = lastImage();
    EXPECT_EQ(mono.pixels[0], 0x0F);  // white is 1: the squares of row 0 go black, white
    ASSERT_TRUE(blit(squares, eng.xlate(BMF_24BPP), RECTL{0, 0, 16, 16}, {0, 0}, 0xCCCC, &red));
    l = ops();
    EXPECT_NE(beginImage(l).find("ColorMapping=ubyte:0 ColorDepth=ubyte:2"), std::string::npos) << beginImage(l);
    EXPECT_FALSE(has(l, "SetBrushSource RGBColor"));  // source copy takes no brush
}

TEST_F(Images, ANegativeSourcePointTakesTheSourceFromItsCorner) {
    SURFOBJ* s = eng.bitmap(40, 30, BMF_8BPP, true);
    for (LONG y = 0; y < 30; ++y)
        for (LONG x = 0; x < 40; ++x) row(s, y)[x] = BYTE(x + 40 * y);
    ASSERT_TRUE(blit(s, eng.xlate(BMF_8BPP), RECTL{100, 100, 140, 130}, {-10, -5}));
    const auto im = lastImage();
    ASSERT_EQ(im.width, 30u);
    ASSERT_EQ(im.height, 25u);
    for (LONG y = 0; y < 25; ++y)
        for (LONG x = 0; x < 30; ++x) ASSERT_EQ(im.pixels[size_t(y) * 30 + x], row(s, y)[x]) << x << "," << y;
}

TEST_F(Images, ReversedDestinationsMirrorRowsAtTheSmallerCorner) {
    const Picture p = rendertest::magick("rose:", 70, 46, false);
    ASSERT_FALSE(p.pixels.empty());
    SURFOBJ* s = rendertest::bitmapOf(eng, p);
    struct Case {
        RECTL dest;
        bool mirrorX, bottomUp;
    } cases[] = {{{300, 200, 230, 246}, true, false}, {{230, 246, 300, 200}, false, true}, {{300, 246, 230, 200}, true, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(blit(s, eng.xlate(BMF_24BPP), c.dest));
        const Lines l = ops();
        std::string cursor;
        for (const std::string& s2 : l)
            if (s2.rfind("SetCursor", 0) == 0) cursor = s2;
        EXPECT_EQ(cursor, "SetCursor Point=ubyte_xy:230,200") << c.mirrorX << c.bottomUp;
        EXPECT_EQ(lastImage().pixels, rgbRows(p, c.mirrorX, c.bottomUp)) << c.mirrorX << c.bottomUp;
    }
}

TEST_F(Images, LargeImagesGoTurnedOnAPageThatAsksForIt) {
    pdev.imageRotation = 1;
    struct Case {
        LONG w, h;
        bool turned;
    } cases[] = {{65, 65, true}, {64, 200, false}, {200, 64, false}, {100, 70, true}};
    for (const Case& c : cases) {
        SURFOBJ* s = eng.bitmap(c.w, c.h, BMF_24BPP, true);
        for (LONG y = 0; y < c.h; ++y)
            for (LONG x = 0; x < c.w * 3; ++x) row(s, y)[x] = BYTE(x + 3 * y);
        ASSERT_TRUE(blit(s, eng.xlate(BMF_24BPP), RECTL{100, 200, 100 + c.w, 200 + c.h}));
        Lines l = ops();
        std::vector<std::string> ops;
        for (const std::string& s2 : l) ops.push_back(s2.substr(0, s2.find(' ')));
        const auto begin = std::find(ops.begin(), ops.end(), "BeginImage");
        const auto end = std::find(ops.begin(), ops.end(), "EndImage");
        ASSERT_NE(begin, ops.end());
        ASSERT_NE(end, ops.end());
        const std::string before = l[size_t(std::find(ops.begin(), begin, "SetPageRotation") - ops.begin())];
        if (c.turned) {
            EXPECT_EQ(l[size_t(std::find(ops.begin(), begin, "SetPageRotation") - ops.begin())],
                      "SetPageRotation PageAngle=sint16:90");
            ASSERT_NE(end + 1, ops.end());
            EXPECT_EQ(l[size_t(end + 1 - ops.begin())], "SetPageRotation PageAngle=sint16:270");
            // The image's rows are the source's columns.
            const auto im = lastImage();
            EXPECT_EQ(im.width, DWORD(c.h));
            EXPECT_EQ(im.height, DWORD(c.w));
            EXPECT_EQ(l[size_t(begin - ops.begin())].find("SourceWidth=uint16:" + std::to_string(c.h)) != std::string::npos, true);
        } else {
            EXPECT_EQ(std::count(ops.begin(), ops.end(), "SetPageRotation"), 0) << c.w << "x" << c.h;
        }
    }
}

TEST_F(Images, EachCompressionIsChosenOnRealPictures) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string text = "-size 800x200 xc:white -font " + font +
                             " -pointsize 48 -fill black -annotate +20+120 'Scanned page text' -attenuate 0.4 +noise"
                             " Gaussian -colorspace gray";
    const std::string flat = "-size 300x200 xc:white -fill red -draw 'rectangle 20,20 120,120' -fill blue"
                             " -draw 'circle 200,100 250,100'";
    struct Case {
        const char* what;
        std::string magick;
        LONG w, h;
        BYTE compression;
        DWORD rop4;
        const char* modes;  // the CompressMode of the first block
    } cases[] = {
        {"a photograph, no compression", "rose:", 70, 46, kImageJobNone, 0xCCCC, "0"},
        {"noise, lossless: nothing pays", "-seed 7 -size 200x100 xc: +noise Random", 200, 100, kImageJobLossless,
         0xCCCC, "0"},
        {"a texture, lossless: delta row", "granite:", 128, 128, kImageJobLossless, 0xCCCC, "3"},
        {"drawn graphics, lossless: delta row", "logo:", 640, 480, kImageJobLossless, 0xCCCC, "3"},
        {"flat graphics, lossless: delta row", flat, 300, 200, kImageJobLossless, 0xCCCC, "3"},
        {"a photograph, JPEG", "rose:", 70, 46, kImageJobJpeg, 0xCCCC, "2"},
        {"drawn graphics through a brush, JPEG: not for JPEG, lossless", "logo:", 640, 480, kImageJobJpeg, 0x8888, "3"},
    };
    for (const Case& c : cases) {
        const Picture p = rendertest::magick(c.magick, c.w, c.h, false);
        ASSERT_FALSE(p.pixels.empty()) << c.what;
        pdev.imageCompression = c.compression;
        SURFOBJ* s = rendertest::bitmapOf(eng, p);
        ASSERT_TRUE(blit(s, eng.xlate(BMF_24BPP), RECTL{0, 0, c.w, c.h}, {0, 0}, c.rop4)) << c.what;
        const auto im = lastImage();
        EXPECT_EQ(im.modes.substr(0, 1), c.modes) << c.what << ": " << im.modes;
        if (std::string(c.modes) == "2")
            EXPECT_GT(rendertest::psnr(im.pixels, p.pixels), 27.0) << c.what;  // cjpeg -quality 83: 28.7 dB
        else
            EXPECT_EQ(im.pixels, p.pixels) << c.what;
    }

    // The scanned page as 8-bit gray pixels with a gray palette: its noise leaves delta row
    // nothing to gain.
    const Picture page = rendertest::magick(text, 800, 200, true);
    ASSERT_FALSE(page.pixels.empty());
    SURFOBJ* gray = eng.bitmap(800, 200, BMF_8BPP, true);
    for (LONG y = 0; y < 200; ++y) std::memcpy(row(gray, y), &page.pixels[size_t(y) * 800], 800);
    pdev.imageCompression = kImageJobLossless;
    ASSERT_TRUE(blit(gray, eng.xlate(BMF_8BPP), RECTL{0, 0, 800, 200}));
    auto im = lastImage();
    EXPECT_EQ(im.mapping, 1u);
    EXPECT_EQ(im.modes, "0");
    EXPECT_EQ(im.pixels, page.pixels);

    // Its text as a 1-bit mask drawn through a black brush: run length.
    SURFOBJ* mask = eng.bitmap(800, 200, BMF_1BPP, true);
    Bytes bits(100 * 200, 0);
    for (LONG y = 0; y < 200; ++y)
        for (LONG x = 0; x < 800; ++x)
            if (page.pixels[size_t(y) * 800 + x] >= 128) {
                row(mask, y)[x / 8] |= BYTE(0x80 >> (x % 8));
                bits[size_t(y) * 100 + x / 8] |= BYTE(0x80 >> (x % 8));
            }
    BRUSHOBJ black = solid(0);
    ASSERT_TRUE(blit(mask, eng.xlate(BMF_1BPP), RECTL{0, 0, 800, 200}, {0, 0}, 0xB8B8, &black));
    im = lastImage();
    EXPECT_EQ(im.bits, 1u);
    EXPECT_EQ(im.modes.substr(0, 1), "1");
    EXPECT_EQ(im.pixels, bits);
}

// A JPEG source copy is coded from the bitmap's own rows, at its corner and past its rows'
// padding: its block holds the bytes its rows turned red first code to, one JPEG does not shrink
// goes the lossless way exactly, and the census counts its colours as over a copy of its rows.
// A mirrored one, copied out first, codes the same way.
TEST_F(Images, JpegImagesAreCodedAsTheirRowsTurnedRedFirst) {
    constexpr LONG kX = 7, kY = 4;
    struct Case {
        const char* what;
        bool noise, mirrored;
        LONG w, h;
    } cases[] = {{"colour bands", false, false, 61, 37},
                 {"colour bands, right to left", false, true, 61, 37},
                 {"noise, too small for a JPEG to pay", true, false, 13, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LONG kW = c.w, kH = c.h;
        std::mt19937 random(3);
        SURFOBJ* s = eng.bitmap(83, 51, BMF_24BPP, true);
        ASSERT_NE(s->lDelta, 83 * 3);  // padded rows
        for (LONG y = 0; y < 51; ++y)
            for (LONG x = 0; x < 83; ++x) {
                BYTE* p = row(s, y) + 3 * x;
                const bool inside = x >= kX && x < kX + kW && y >= kY && y < kY + kH;
                const DWORD band = DWORD(x + 2 * y) / 23 % 4;
                const DWORD v = !inside ? 0x123456 : c.noise ? DWORD(random()) : 0x2040C0 * (band + 1);
                p[0] = BYTE(v), p[1] = BYTE(v >> 8), p[2] = BYTE(v >> 16);
            }
        Bytes blueFirst(size_t(kW) * kH * 3), redFirst(blueFirst.size());
        for (LONG y = 0; y < kH; ++y)
            for (LONG x = 0; x < kW; ++x) {
                const BYTE* p = row(s, kY + y) + 3 * (kX + (c.mirrored ? kW - 1 - x : x));
                BYTE* b = &blueFirst[(size_t(y) * kW + x) * 3];
                BYTE* r = &redFirst[(size_t(y) * kW + x) * 3];
                std::memcpy(b, p, 3);
                r[0] = p[2], r[1] = p[1], r[2] = p[0];
            }

        pdev.imageCompression = kImageJobJpeg;
        ASSERT_EQ(Census_Reset(&pdev.census, 1, kCensusMaxLimit, 1), 0);
        ASSERT_TRUE(blit(s, eng.xlate(BMF_24BPP), c.mirrored ? RECTL{kW, 0, 0, kH} : RECTL{0, 0, kW, kH}, {kX, kY}));
        const ColourCensus counted = pdev.census;
        ASSERT_EQ(Census_Reset(&pdev.census, 1, kCensusMaxLimit, 1), 0);
        ASSERT_EQ(Image_AnalyseColours(&pdev, blueFirst.data(), kW, kH, nullptr, 0, kRasterRgb24, 24), 0);
        EXPECT_EQ(std::memcmp(&counted, &pdev.census, sizeof counted), 0);
        EXPECT_EQ(counted.enabled, c.noise ? 0u : 1u);
        ASSERT_EQ(Census_Reset(&pdev.census, 0, 0, 0), 0);

        const auto im = lastImage();
        if (c.noise) {
            EXPECT_NE(im.modes.substr(0, 1), "2") << im.modes;
            EXPECT_EQ(im.pixels, redFirst);
            continue;
        }
        EXPECT_EQ(im.modes, "2");
        TempFile stream;
        ASSERT_EQ(TempFile_Init(&stream, 0, nullptr), 0);
        ASSERT_EQ(TempFile_CreateInMemory(&stream, DWORD(redFirst.size())), 0);
        Bytes coded = redFirst;
        BYTE format = kRasterRgb24, method = 0;
        DWORD length = DWORD(coded.size());
        ASSERT_EQ(Raster_JpegCompress(&stream, &format, kW, kH, &method, &length, coded.data()), kJpegDone);
        ASSERT_EQ(TempFile_Delete(&stream), 0);
        coded.resize(length);
        EXPECT_NE(std::search(all.begin(), all.end(), coded.begin(), coded.end()), all.end());
    }
}

TEST_F(Images, CompressedRowsAreTheSourceAfterTranslationMirroringAndReduction) {
    const Picture logo = rendertest::magick("logo:", 640, 480, false);
    ASSERT_FALSE(logo.pixels.empty());
    pdev.imageCompression = kImageJobLossless;

    // Red first in 32-bit pixels, drawn right to left: translated, mirrored, delta row.
    SURFOBJ* s = eng.bitmap(640, 480, BMF_32BPP, true);
    for (LONG y = 0; y < 480; ++y)
        for (LONG x = 0; x < 640; ++x) {
            std::memcpy(row(s, y) + 4 * x, &logo.pixels[(size_t(y) * 640 + x) * 3], 3);
            row(s, y)[4 * x + 3] = 0x5A;
        }
    RECTL mirrored{640, 0, 0, 480};
    POINTL at{0, 0};
    ASSERT_TRUE(Drv_BitBlt(&surface, s, nullptr, nullptr, eng.xlateFrom(BMF_32BPP, PAL_RGB), &mirrored, &at, nullptr,
                           nullptr, nullptr, 0xCCCC));
    auto im = lastImage();
    EXPECT_EQ(im.modes.substr(0, 1), "3");
    EXPECT_EQ(im.pixels, rgbRows(logo, true, false));

    // Reduced to a third by the resampler, as a 200 dpi target of a 600 dpi page asks.
    SURFOBJ* bgr = rendertest::bitmapOf(eng, logo);
    ImageScale scale{TRUE, 214, 160, Resampler_Create()};
    ASSERT_EQ(Resampler_Setup(scale.resampler, 640, 480, 214, 160), 1);
    const RECTL dest{0, 0, 640, 480};
    const float m[6] = {214.0f / 640, 0, 0, 160.0f / 480, 0, 0};
    ASSERT_EQ(Xl_SetRop(&pdev, 0xCC), 0);
    ASSERT_TRUE(Image_DrawColor(&pdev, bgr, SIZEL{640, 480}, at, &dest, eng.xlate(BMF_24BPP), m, nullptr, &scale, TRUE));
    Resampler_Destroy(scale.resampler);
    im = lastImage();
    ASSERT_EQ(im.width, 214u);
    ASSERT_EQ(im.height, 160u);
    EXPECT_EQ(im.modes.substr(0, 1), "3");
    // Each output pixel against the exact area average of its source span.
    int worst = 0;
    for (DWORD y = 0; y < 160; ++y)
        for (DWORD x = 0; x < 214; ++x)
            for (DWORD c = 0; c < 3; ++c) {
                const double x0 = x * 640.0 / 214, x1 = (x + 1) * 640.0 / 214, y0 = y * 3.0, y1 = y0 + 3;
                double sum = 0, total = 0;
                for (LONG sy = LONG(y0); sy < LONG(std::ceil(y1)); ++sy)
                    for (LONG sx = LONG(x0); sx < LONG(std::ceil(x1)); ++sx) {
                        const double w = (std::min(x1, sx + 1.0) - std::max(x0, double(sx))) *
                                         (std::min(y1, sy + 1.0) - std::max(y0, double(sy)));
                        sum += w * logo.pixels[(size_t(sy) * 640 + size_t(sx)) * 3 + c];
                        total += w;
                    }
                worst = std::max(worst, std::abs(int(im.pixels[(size_t(y) * 214 + x) * 3 + c]) -
                                                 int(std::lround(sum / total))));
            }
    EXPECT_LE(worst, 1);  // the weights are kept in 1/256
}

TEST_F(Images, AStretchScalesThroughTheDestinationSize) {
    const Picture p = rendertest::magick("rose:", 70, 46, false);
    ASSERT_FALSE(p.pixels.empty());
    SURFOBJ* s = rendertest::bitmapOf(eng, p);
    RECTL dest{10, 10, 150, 102}, src{0, 0, 70, 46};
    ASSERT_TRUE(Drv_StretchBlt(&surface, s, nullptr, nullptr, eng.xlate(BMF_24BPP), nullptr, nullptr, &dest, &src,
                               nullptr, 3));
    const Lines l = ops();
    EXPECT_NE(beginImage(l).find("SourceWidth=uint16:70 SourceHeight=uint16:46 DestinationSize=uint16_xy:140,92"),
              std::string::npos)
        << beginImage(l);
    EXPECT_EQ(lastImage().pixels, p.pixels);
}

TEST_F(Images, NoReductionWithoutItsSettingsOrForPaletteSourcesAndOtherRops) {
    SURFOBJ* rgb = eng.bitmap(700, 10, BMF_24BPP, true);
    SURFOBJ* indexed = eng.bitmap(700, 10, BMF_8BPP, true);
    const RECTL dest{0, 0, 100, 10};
    struct Case {
        const char* what;
        SURFOBJ* source;
        int mode;
        BYTE rop3;
    } cases[] = {{"settings that cannot be read", rgb, kImageModeRop3, 0xCC},
                 {"a palette source", indexed, kImageModeRop3, 0xCC},
                 {"another ROP", rgb, kImageModeRop3, 0x88},
                 {"another drawing mode", rgb, 0, 0xCC}};
    for (const Case& c : cases) {
        ImageScale scale{};
        EXPECT_FALSE(Image_PlanDownsample(&pdev, &scale, c.source, 700, 10, &dest, c.mode, c.rop3)) << c.what;
        EXPECT_EQ(scale.resampler, nullptr) << c.what;
        EXPECT_FALSE(scale.reduce) << c.what;
    }
}

TEST_F(Images, AnImageWithoutTranslationIsOnlyTakenAt24Bits) {
    SURFOBJ* s = eng.bitmap(8, 8, BMF_8BPP, true);
    EXPECT_FALSE(blit(s, nullptr, RECTL{0, 0, 8, 8}));
    EXPECT_FALSE(has(ops(), "BeginImage"));
}

TEST_F(Images, AFailedBlockStillEndsTheImage) {
    SURFOBJ* s = eng.bitmap(200, 200, BMF_24BPP, true);
    for (LONG y = 0; y < 200; ++y)
        for (LONG x = 0; x < 600; ++x) row(s, y)[x] = BYTE(x * y);
    // The image data leaves the writer's buffer first: that write fails, and EndImage is still
    // asked for.
    failWrite();
    EXPECT_FALSE(blit(s, eng.xlate(BMF_24BPP), RECTL{0, 0, 200, 200}));
    EXPECT_EQ(pdev.xlRaster.open, 0);
    EXPECT_TRUE(pdev.ddiFlags & kDdiJobFailed);
    discardStream();
}

}  // namespace
