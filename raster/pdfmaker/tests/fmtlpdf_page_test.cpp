// The PDF maker's page contents: media boxes, translations and placements, masks, stencil
// colours, white points, thumbnails and the image limit; pages of MH, MMR, gray and YCbCr JPEG
// images read back by qpdf and poppler (maker_check.py): listed with their coding, size and
// resolution, extracted byte for byte, rendered against their source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FmtLibPdfMaker.h"
#include "maker_driver.h"
#include "test_python.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using namespace maker_test;

namespace {

class MakerPage : public ::testing::Test {
protected:
    void SetUp() override {
        dir = workFolder.make();
        ASSERT_FALSE(dir.empty());
    }
    static Bytes data(size_t n) { return Bytes(n, 0x5a); }
    // The page's content stream and page object of a one-page file.
    static std::string content(const Driver& d) { return objectText(d.file, d.param.page.objnoTbl[0] - 2); }
    static std::string page(const Driver& d) { return objectText(d.file, d.param.page.objnoTbl[0]); }

    maker_test::WorkFolder workFolder;
    fs::path dir;
};

TEST_F(MakerPage, BoxesTranslationsAndPlacements) {
    const struct {
        const char* what;
        int32_t w, h, res;
        FmtLibPdfMakerPageIn in;
        const char* box;
        const char* stream;  // the content stream's data
    } cases[] = {
        {"A4 at 300 dpi", 2480, 3508, 300, {}, "/MediaBox [ 0.00 0.00 595.20 841.92 ]",
         "q\n595.20 0 0 841.92 0.00 0.00 cm\n/Im7 Do\nQ\n"},
        {"page height with a y offset", 1000, 1000, 200, {0, 0, 29700, 0, 1000}, "/MediaBox [ 0.00 0.00 360.00 841.89 ]",
         "q\n1.00 0 0 1.00 0.00 453.54 cm\nq\n360.00 0 0 360.00 0.00 0.00 cm\n/Im7 Do\nQ\nQ\n"},
        {"2-point page", 2, 2, 72, {}, "/MediaBox [ 0.00 0.00 3.00 3.00 ]",
         "q\n1.00 0 0 1.00 0.00 1.00 cm\nq\n2.00 0 0 2.00 0.00 0.00 cm\n/Im7 Do\nQ\nQ\n"},
        {"x offset, no page height", 100, 100, 100, {90, 0, 0, 2540, 2540}, "/MediaBox [ 0.00 0.00 72.00 72.00 ]",
         "q\n1.00 0 0 1.00 72.00 -72.00 cm\nq\n72.00 0 0 72.00 0.00 0.00 cm\n/Im7 Do\nQ\nQ\n"},
        {"page over 14400 points", 10, 300000, 72, {}, "/MediaBox [ 0.00 0.00 10.00 14400.00 ]",
         "q\n1.00 0 0 1.00 0.00 -285600.00 cm\nq\n10.00 0 0 300000.00 0.00 0.00 cm\n/Im7 Do\nQ\nQ\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver d(5, dir.string());
        ASSERT_EQ(d.onePage(imageRecord(1, c.w, c.h, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_RGB, 10), data(10), c.res, c.res,
                            c.in),
                  0);
        const std::string pg = page(d);
        EXPECT_NE(pg.find(c.box), std::string::npos) << pg;
        EXPECT_NE(pg.find("/Rotate " + std::to_string(c.in.rotate) + "\n"), std::string::npos) << pg;
        EXPECT_NE(pg.find("/ProcSet [ /PDF /ImageC ]\n/XObject <<\n/Im7 7 0 R\n>>\n>>\n"), std::string::npos) << pg;
        const std::string body = content(d);
        EXPECT_NE(body.find("stream\n" + std::string(c.stream) + "\nendstream\n"), std::string::npos) << body;
    }
}

TEST_F(MakerPage, MaskStencilAndThumbnail) {
    Driver d(5, dir.string());
    ASSERT_EQ(d.begin(), 0);
    ASSERT_EQ(d.startPage(), 0);
    auto thumb = imageRecord(FMTL_PDF_KIND_THUMBNAIL, 10, 10, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_RGB, 4);
    ASSERT_EQ(d.image(thumb, data(4)), 0);
    auto mask = imageRecord(FMTL_PDF_KIND_MASK, 100, 100, 1, FMTL_PDF_COMP_CCITT_2D, FMTL_PDF_CS_BILEVEL, 6);
    ASSERT_EQ(d.image(mask, data(6)), 0);
    auto photo = imageRecord(FMTL_PDF_KIND_IMAGE, 50, 50, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_YCC, 5);
    photo.w = photo.h = 100;
    ASSERT_EQ(d.image(photo, data(5)), 0);
    auto red = imageRecord(FMTL_PDF_KIND_STENCIL, 20, 10, 1, FMTL_PDF_COMP_CCITT_2D, FMTL_PDF_CS_RGB, 3);
    red.color[0] = 255;
    red.x = 10, red.y = 20;
    ASSERT_EQ(d.image(red, data(3)), 0);
    auto gray = imageRecord(FMTL_PDF_KIND_STENCIL, 20, 10, 1, FMTL_PDF_COMP_CCITT_1D, FMTL_PDF_CS_GRAY, 3);
    gray.color[0] = 128;
    ASSERT_EQ(d.image(gray, data(3)), 0);
    ASSERT_EQ(d.endPage(100, 100, 72, 72), 0);
    ASSERT_EQ(d.finish(), 0);
    // The thumbnail made no object: the mask is 7, the photograph 8, the stencils 9 and 10.
    EXPECT_EQ(objectOrder(d.file), (std::vector<int>{1, 7, 8, 9, 10, 11, 12, 13, 2, 3}));
    EXPECT_NE(objectText(d.file, 7).find("/ImageMask true\n/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 100 >>\n"),
              std::string::npos);
    EXPECT_EQ(objectText(d.file, 7).find("/ColorSpace"), std::string::npos);
    EXPECT_NE(objectText(d.file, 8).find("/Mask 7 0 R\n/ColorSpace /DeviceRGB\n/Filter /DCTDecode\n"), std::string::npos);
    EXPECT_NE(objectText(d.file, 10).find("/K 0 /Columns 20 /EndOfLine true"), std::string::npos);
    const std::string body = objectText(d.file, 11);
    EXPECT_EQ(body.find("/Im7 "), std::string::npos);
    EXPECT_NE(body.find("q\n100.00 0 0 100.00 0.00 0.00 cm\n/Im8 Do\nQ\n"), std::string::npos) << body;
    EXPECT_NE(body.find("q\n1.0000 0.0000 0.0000 rg\n20.00 0 0 10.00 10.00 70.00 cm\n/Im9 Do\nQ\n"), std::string::npos);
    EXPECT_NE(body.find("q\n0.5020 g\n20.00 0 0 10.00 0.00 90.00 cm\n/Im10 Do\nQ\n"), std::string::npos);
    const std::string pg = objectText(d.file, 13);
    EXPECT_NE(pg.find("/ProcSet [ /PDF /ImageB /ImageC ]\n/XObject <<\n/Im8 8 0 R\n/Im9 9 0 R\n/Im10 10 0 R\n>>"),
              std::string::npos)
        << pg;
    EXPECT_EQ(d.file.find("/Thumb"), std::string::npos);
}

TEST_F(MakerPage, WhitePoints) {
    const struct {
        uint8_t space;
        uint8_t white[3];
        const char* entry;  // null: none
    } cases[] = {
        {FMTL_PDF_CS_GRAY, {240, 0, 0}, "/ColorSpace /DeviceGray\n/CalGray << /WhitePoint [ 240.0000 240.0000 240.0000 ] >>\n"},
        {FMTL_PDF_CS_GRAY, {255, 0, 0}, nullptr},
        {FMTL_PDF_CS_RGB, {250, 240, 230}, "/ColorSpace /DeviceRGB\n/CalRGB << /WhitePoint [ 250.0000 240.0000 230.0000 ] >>\n"},
        {FMTL_PDF_CS_RGB, {250, 255, 230}, nullptr},
        {FMTL_PDF_CS_YCC, {200, 100, 150}, "/ColorSpace /DeviceRGB\n/CalRGB << /WhitePoint [ 231.0000 194.0000 150.0000 ] >>\n"},
        {FMTL_PDF_CS_YCC, {200, 128, 150}, nullptr},
        {FMTL_PDF_CS_BILEVEL, {200, 200, 200}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.space));
        Driver d(5, dir.string());
        auto im = imageRecord(1, 10, 10, 8, FMTL_PDF_COMP_JPEG, c.space, 10);
        std::copy(c.white, c.white + 3, im.white);
        ASSERT_EQ(d.onePage(im, data(10), 72, 72), 0);
        const std::string text = objectText(d.file, 7);
        if (c.entry) {
            EXPECT_NE(text.find(c.entry), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("WhitePoint"), std::string::npos) << text;
        }
    }
}

TEST_F(MakerPage, Refusals) {
    Driver d(1, dir.string());
    ASSERT_EQ(d.begin(), 0);
    FmtLibPdfMakerPageIn turned{45, 0, 0, 0, 0};
    EXPECT_EQ(d.startPage(turned), -3);
    ASSERT_EQ(d.startPage(), 0);
    EXPECT_EQ(FmtLibPdfMakerPageContent(&d.param, &d.out, 10, 10, 72, 72), -2) << "no image yet";
    EXPECT_EQ(FmtLibPdfMakerPagePage(&d.param, &d.out, 10, 10, 72, 72), -2) << "no content yet";
    auto mask = imageRecord(FMTL_PDF_KIND_MASK, 10, 10, 1, FMTL_PDF_COMP_CCITT_2D, FMTL_PDF_CS_BILEVEL, 2);
    ASSERT_EQ(d.image(mask, data(2)), 0);
    EXPECT_EQ(FmtLibPdfMakerImageHeader(&d.param, &d.out, &mask), -4) << "two masks in a row";
    auto bad = imageRecord(1, 10, 10, 8, 9, FMTL_PDF_CS_GRAY, 2);
    EXPECT_EQ(FmtLibPdfMakerImageHeader(&d.param, &d.out, &bad), -3) << "compression 9";
    bad = imageRecord(1, 10, 10, 8, FMTL_PDF_COMP_JPEG, 2, 2);
    EXPECT_EQ(FmtLibPdfMakerImageHeader(&d.param, &d.out, &bad), -3) << "colour space 2";
    auto im = imageRecord(1, 10, 10, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_GRAY, 4);
    EXPECT_EQ(d.image(im, data(3)), -3) << "three bytes of a declared four";
    EXPECT_EQ(FmtLibPdfMakerImageData(&d.param, &d.out, data(1).data(), 1), -2) << "the image has ended";
}

TEST_F(MakerPage, ImagesOfAPage) {
    Driver d(2, dir.string());
    ASSERT_EQ(d.begin(), 0);
    ASSERT_EQ(d.startPage(), 0);
    auto im = hexRecord(1, 1);
    for (int i = 0; i < kFmtLibPdfMaxImages; ++i) {
        im.x = i;
        ASSERT_EQ(d.image(im, hexGray(1, 1, char('0' + i % 10))), 0) << i;
    }
    const int32_t count = d.param.object.count;
    EXPECT_EQ(FmtLibPdfMakerImageHeader(&d.param, &d.out, &im), -4) << "the 259th";
    EXPECT_EQ(d.param.object.count, count) << "nothing stored";
    ASSERT_EQ(d.endPage(300, 10, 72, 72), 0);
    ASSERT_EQ(d.finish(), 0);
    const auto check = m714e::test::capture("qpdf --check " + writeFile((dir / "many.pdf").string(), d.file) + " 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
}

TEST_F(MakerPage, PagesBeyondTheLimit) {
    Driver d(1, dir.string());
    ASSERT_EQ(d.begin(), 0);
    auto im = imageRecord(1, 10, 10, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_GRAY, 2);
    ASSERT_EQ(d.startPage(), 0);
    ASSERT_EQ(d.image(im, data(2)), 0);
    ASSERT_EQ(d.endPage(10, 10, 72, 72), 0);
    ASSERT_EQ(d.startPage(), 0);
    ASSERT_EQ(d.image(im, data(2)), 0);
    ASSERT_EQ(FmtLibPdfMakerPageContent(&d.param, &d.out, 10, 10, 72, 72), 0);
    EXPECT_EQ(FmtLibPdfMakerPagePage(&d.param, &d.out, 10, 10, 72, 72), -4);
}

// --- Pages read by poppler ---

// The source images, coded once a program by python3-pil.
class OutsideReaders : public MakerPage {
protected:
    static void SetUpTestSuite() {
        sources = fs::temp_directory_path() / ("fmtlpdf-sources-" + std::to_string(::getpid()));
        fs::create_directories(sources);
        const auto r = m714e::test::capture(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " sources " +
                                            sources.string() + " 2>&1");
        made = r.out.find("ALL OK") != std::string::npos;
    }
    static void TearDownTestSuite() { fs::remove_all(sources); }
    void SetUp() override {
        MakerPage::SetUp();
        ASSERT_TRUE(made) << "the source images";
    }
    static std::string src(const char* name) { return (sources / name).string(); }
    std::string check(const std::string& pdf, const std::string& json) {
        const std::string list = writeFile((dir / "pages.json").string(), json);
        return m714e::test::capture(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " check " + pdf + " " + list +
                                    " 2>&1")
            .out;
    }

    static inline fs::path sources;
    static inline bool made = false;
};

struct Source {
    const char* coded;
    const char* raw;
    int32_t kind;
    uint8_t bits, compression, space;
    const char* rawKind;
    const char* enc;
    int psnr;  // of the render against the source
    bool lossless;
};

const Source kSources[] = {
    {"mh.bin", "bw.raw", FMTL_PDF_KIND_BILEVEL, 1, FMTL_PDF_COMP_CCITT_1D, FMTL_PDF_CS_BILEVEL, "bw", "ccitt", 20, true},
    {"mmr.bin", "bw.raw", FMTL_PDF_KIND_BILEVEL, 1, FMTL_PDF_COMP_CCITT_2D, FMTL_PDF_CS_BILEVEL, "bw", "ccitt", 20, true},
    {"gray.jpg", "gray.raw", FMTL_PDF_KIND_IMAGE, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_GRAY, "gray", "jpeg", 30, false},
    {"ycc.jpg", "rgb.raw", FMTL_PDF_KIND_IMAGE, 8, FMTL_PDF_COMP_JPEG, FMTL_PDF_CS_YCC, "rgb", "jpeg", 30, false},
};
constexpr int kW = 400, kH = 300;

std::string imageJson(const Source& s, const std::string& dir, int ppi) {
    return "{\"coded\": \"" + dir + "/" + s.coded + "\", \"w\": " + std::to_string(kW) + ", \"h\": " + std::to_string(kH) +
           ", \"enc\": \"" + s.enc + "\", \"ppi\": " + std::to_string(ppi) +
           (s.lossless ? ", \"raw\": \"" + dir + "/" + s.raw + "\", \"kind\": \"" + s.rawKind + "\"" : std::string()) + "}";
}

std::string renderJson(const Source& s, const std::string& dir, int res, const std::string& place = "") {
    return "{\"raw\": \"" + dir + "/" + s.raw + "\", \"w\": " + std::to_string(kW) + ", \"h\": " + std::to_string(kH) +
           ", \"kind\": \"" + s.rawKind + "\", \"res\": " + std::to_string(res) + ", \"psnr\": " + std::to_string(s.psnr) +
           (place.empty() ? "" : ", \"place\": " + place) + "}";
}

TEST_F(OutsideReaders, OneImagePages) {
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.coded);
        const Bytes coded = readBytes(src(s.coded));
        for (const int32_t length : {int32_t(coded.size()), 0}) {
            Driver d(5, dir.string());
            const auto im = imageRecord(s.kind, kW, kH, s.bits, s.compression, s.space, length);
            // Pieces of an odd size, as the input comes.
            ASSERT_EQ(d.begin(), 0);
            ASSERT_EQ(d.startPage(), 0);
            ASSERT_EQ(d.image(im, coded, 1001), 0);
            ASSERT_EQ(d.endPage(kW, kH, 300, 300), 0);
            ASSERT_EQ(d.finish(), 0);
            const std::string pdf = writeFile((dir / (std::string(s.coded) + std::to_string(length) + ".pdf")).string(), d.file);
            const std::string json = "[{\"images\": [" + imageJson(s, sources.string(), 300) +
                                     "], \"render\": " + renderJson(s, sources.string(), 300) + "}]";
            EXPECT_EQ(check(pdf, json), "ALL OK\n");
        }
    }
}

TEST_F(OutsideReaders, PagesOfEveryImageInOneFile) {
    Driver d(10, dir.string());
    ASSERT_EQ(d.begin(), 0);
    std::string json = "[";
    const int resolutions[] = {300, 200, 150, 100};
    int i = 0;
    for (const Source& s : kSources) {
        const int res = resolutions[i++];
        const Bytes coded = readBytes(src(s.coded));
        ASSERT_EQ(d.startPage(), 0);
        ASSERT_EQ(d.image(imageRecord(s.kind, kW, kH, s.bits, s.compression, s.space, int32_t(coded.size())), coded), 0);
        ASSERT_EQ(d.endPage(kW, kH, res, res), 0);
        json += std::string(i > 1 ? ", " : "") + "{\"images\": [" + imageJson(s, sources.string(), res) +
                "], \"render\": " + renderJson(s, sources.string(), res) + "}";
    }
    ASSERT_EQ(d.finish(), 0);
    json += "]";
    EXPECT_EQ(check(writeFile((dir / "all.pdf").string(), d.file), json), "ALL OK\n");
}

TEST_F(OutsideReaders, OffsetsOnAGivenPageSize) {
    // A 2-inch square page at 300 dpi (600 pixels), the image 0.1 inch from the left and 0.2
    // inch from the top edge.
    for (const Source& s : {kSources[1], kSources[2]}) {
        SCOPED_TRACE(s.coded);
        const Bytes coded = readBytes(src(s.coded));
        Driver d(5, dir.string());
        ASSERT_EQ(d.onePage(imageRecord(s.kind, kW, kH, s.bits, s.compression, s.space, int32_t(coded.size())), coded,
                            300, 300, {0, 5080, 5080, 254, 508}),
                  0);
        const std::string json = "[{\"images\": [" + imageJson(s, sources.string(), 300) +
                                 "], \"render\": " + renderJson(s, sources.string(), 300, "[30, 60, 600, 600]") + "}]";
        EXPECT_EQ(check(writeFile((dir / "placed.pdf").string(), d.file), json), "ALL OK\n");
    }
}

}  // namespace
