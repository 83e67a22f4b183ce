// The mixed-raster PDF page writer: its refusals (the canvas is its own either way), the
// layers' sizes and codings as pdfimages lists them, coded layers passed on byte for byte, the
// pass-through of unmasked layers, the writer's header and its one write; a three-layer page of
// the layer makers read back by qpdf and rendered by pdftoppm against its source; and a scanned
// A4 page (tests/mrc_page.py) whose text beside and over a photograph stays on the mask, its
// PDF beside a plain JPEG PDF of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstMRCCanvas.h"
#include "RstMakeMRCLayers.h"
#include "RstMRCParam.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWritePDFGetLinearInfoManager.h"
#include "RstWritePDFMRC.h"
#include "message_capture.h"
#include "pdf_fixtures.h"
#include "test_python.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

using Canvas = RstMRCCanvas;

Canvas::ConstantColor white(const RstColorType* type) {
    return type->is_gray() ? Canvas::ConstantColor({255}, type, 8) : Canvas::ConstantColor({255, 255, 255}, type, 8);
}

struct Listed {
    int width, height;
    std::string type, color, enc;
};

std::vector<Listed> listed(const std::string& pdf) {
    const ToolRun r = run_tool("pdfimages -list " + pdf);
    std::vector<Listed> out;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string page, num, type, comp, bpc, enc;
        Listed l;
        f >> page >> num >> l.type >> l.width >> l.height >> l.color >> comp >> bpc >> l.enc;
        out.push_back(l);
    }
    return out;
}

TEST(WritePDFMRC, RefusalsTakeTheCanvas) {
    // Under ASan: every refused canvas is freed by the writer, its objects and their stages with it.
    MemoryOutputStorage storage(8192);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&storage, nullptr));
    const RstWritePDFHiCOption plain(300, false, 0);
    RstWritePDFHiCOption turned(300, false, 45);
    RstWritePDFHiCOption noResolution(0, false, 0);
    RstWritePDFHiCOption noFactor(300, false, 0);
    noFactor.jpeg.reduction_factor = 0;
    const struct {
        const char* what;
        int32_t w, h;
        RstWritePDFManager* manager;
        const RstWritePDFHiCOption* option;
        bool canvas;
    } cases[] = {
        {"width 1 with factor 2", 1, 100, manager, &plain, true},
        {"height 1 with factor 2", 100, 1, manager, &plain, true},
        {"rotation 45", 100, 100, manager, &turned, true},
        {"resolution 0", 100, 100, manager, &noResolution, true},
        {"factor 0", 100, 100, manager, &noFactor, true},
        {"no manager", 100, 100, nullptr, &plain, true},
        {"no option", 100, 100, manager, nullptr, true},
        {"no canvas", 100, 100, manager, &plain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas* canvas = nullptr;
        if (c.canvas) {
            canvas = Canvas::create(c.w, c.h, white(RstColorType::gray()));
            canvas->append(Canvas::UnmaskedImage::create(page_source(make_page(uint32_t(c.w), uint32_t(c.h), 8, 1, RstColorType::gray())), 0,
                                                         c.w - 1, 0, c.h - 1));
        }
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { return RstWritePDFMRC::create(canvas, c.manager, nullptr, c.option); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(messages.lines().back(), "RstWritePDFMRC::create");
    }
    manager->dispose();
}

TEST(WritePDFMRC, MaskedImageRefusedByTheLinearisingManager) {
    MemoryOutputStorage storage(8192);
    std::unique_ptr<RstWritePDFGetLinearInfoManager, void (*)(RstWritePDFGetLinearInfoManager*)> manager(
        RstWritePDFGetLinearInfoManager::create(&storage, nullptr), [](RstWritePDFGetLinearInfoManager* m) { m->dispose(); });
    ASSERT_TRUE(manager);
    const RstWritePDFHiCOption option(300, false, 0);
    Canvas* canvas = Canvas::create(64, 48, white(RstColorType::gray()));
    canvas->append(Canvas::MaskedImage::create(page_source(make_page(64, 48, 8, 1, RstColorType::gray())),
                                               page_source(make_page(64, 48, 1, 1, RstColorType::gray_reverse())), 0, 63, 0, 47));
    MessageCapture messages;
    EXPECT_EQ(thrown_status([&] { return RstWritePDFMRC::create(canvas, manager.get(), nullptr, &option); }), RST_ERROR_UNSUITABLE);
    EXPECT_EQ(messages.lines().back(), "RstWritePDFMRC::create");
}

TEST(WritePDFMRC, LayerSizesAndCodings) {
    const RstWritePDFHiCOption option(300, false, 0);
    Canvas* canvas = Canvas::create(1001, 601, white(RstColorType::rgb()));
    canvas->append(Canvas::UnmaskedImage::create(page_source(make_page(1000, 600, 8, 3, RstColorType::rgb())), 0, 999, 0, 599));
    canvas->append(Canvas::UnmaskedImage::create(page_source(make_page(1001, 601, 1, 1, RstColorType::gray_reverse())), 0, 1000, 0, 600));
    canvas->append(Canvas::MaskedImage::create(page_source(make_page(400, 200, 8, 1, RstColorType::gray())),
                                               page_source(make_page(400, 200, 1, 1, RstColorType::gray_reverse())), 10, 409, 20, 219));
    canvas->append(Canvas::MaskedColor::create(Canvas::ConstantColor({200, 0, 0}, RstColorType::rgb(), 8),
                                               page_source(make_page(300, 100, 1, 1, RstColorType::gray_reverse())), 50, 349, 300, 399));
    std::vector<int> writes;
    const std::string pdf = write_mrc_pdf("layers.pdf", {canvas}, option, &writes);
    EXPECT_EQ(qpdf_findings(pdf), "");
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_GT(writes[0], 0) << "the page's size";
    EXPECT_EQ(writes[1], 0) << "then nothing";
    const std::vector<Listed> l = listed(pdf);
    ASSERT_EQ(l.size(), 5u);
    // Images at half size as JPEG or MMR, masks at full size as MMR.
    EXPECT_EQ(l[0].width, 500);
    EXPECT_EQ(l[0].height, 300);
    EXPECT_EQ(l[0].enc, "jpeg");
    EXPECT_EQ(l[1].width, 500);
    EXPECT_EQ(l[1].height, 300);
    EXPECT_EQ(l[1].enc, "ccitt");
    std::vector<std::pair<int, int>> rest;
    for (size_t i = 2; i < l.size(); ++i) rest.emplace_back(l[i].width, l[i].height);
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::pair<int, int>>{{200, 100}, {300, 100}, {400, 200}}));
    for (size_t i = 2; i < l.size(); ++i) {
        if (l[i].width == 200) EXPECT_EQ(l[i].enc, "jpeg") << "the masked image, halved";
        else EXPECT_EQ(l[i].enc, "ccitt") << "a mask at full size";
    }
}

TEST(WritePDFMRC, CodedLayersAndPassThrough) {
    const RstWritePDFHiCOption option(300, false, 0);
    const RstEncodeJPEGOption jpeg(60, RstJPEGTypes::kSampling444);
    const Bytes expected = drained(RstEncodeJPEG::create(page_source(make_page(320, 240, 8, 1, RstColorType::gray())), &jpeg));
    for (const bool pass : {false, true}) {
        SCOPED_TRACE(pass ? "pass-through" : "coded");
        Canvas* canvas = Canvas::create(640, 480, white(RstColorType::gray()));
        canvas->append(Canvas::UnmaskedImage::create(RstEncodeJPEG::create(page_source(make_page(320, 240, 8, 1, RstColorType::gray())), &jpeg),
                                                     0, 639, 0, 479));
        canvas->append(Canvas::UnmaskedImage::create(page_source(make_page(600, 400, 8, 1, RstColorType::gray())), 0, 599, 0, 399));
        canvas->append(Canvas::MaskedImage::create(page_source(make_page(100, 60, 8, 1, RstColorType::gray())),
                                                   page_source(make_page(100, 60, 1, 1, RstColorType::gray_reverse())), 0, 99, 0, 59));
        const std::string pdf = write_mrc_pdf(pass ? "pass.pdf" : "coded.pdf", {canvas}, option, nullptr, pass);
        EXPECT_EQ(qpdf_findings(pdf), "");
        const std::vector<Listed> l = listed(pdf);
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(l[0].enc, "jpeg");
        EXPECT_EQ(l[0].width, 320) << "a coded layer as it came";
        EXPECT_EQ(l[1].width, pass ? 600 : 300);
        EXPECT_EQ(l[1].enc, pass ? "image" : "jpeg");
        bool halved = false;
        for (size_t i = 2; i < l.size(); ++i) halved = halved || (l[i].width == 50 && l[i].enc == "jpeg");
        EXPECT_TRUE(halved) << "the masked image is reduced either way";
        const std::string prefix = fixture_path(pass ? "pass-im" : "coded-im");
        ASSERT_EQ(run_tool("pdfimages -all -f 1 -l 1 " + pdf + " " + prefix).code, 0);
        EXPECT_EQ(read_bytes(prefix + "-000.jpg"), expected) << "the JPEG layer byte for byte";
    }
}

TEST(WritePDFMRC, HeaderByBackground) {
    const RstWritePDFHiCOption option(300, false, 0);
    MemoryOutputStorage storage(8192);
    auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&storage, nullptr));
    for (const RstColorType* type : {RstColorType::gray(), RstColorType::rgb()}) {
        auto* w = static_cast<RstWritePDFMRC*>(RstWritePDFMRC::create(Canvas::create(40, 30, white(type)), manager, nullptr, &option));
        ASSERT_NE(w, nullptr);
        const RstHeader h(w);
        EXPECT_EQ(h.width, 40u);
        EXPECT_EQ(h.height, 30u);
        EXPECT_EQ(h.bits_per_sample, 8);
        EXPECT_EQ(h.samples_per_pixel, type->is_gray() ? 1 : 3);
        EXPECT_EQ(h.encode_type, RST_ENCODE_JPEG);
        w->release();
    }
    manager->dispose();
}

// A photograph with dark text over it, in RGB, and its three layers.
TestPage text_on_photo(uint32_t w, uint32_t h) {
    TestPage page = make_page(w, h, 8, 3, RstColorType::rgb());
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const bool stroke = (y % 80 >= 20 && y % 80 < 28 && x % 120 < 90) ||
                                (x % 120 >= 8 && x % 120 < 16 && y % 80 >= 16 && y % 80 < 60);
            if (!stroke) continue;
            for (int c = 0; c < 3; ++c) page.rows[y][3 * x + uint32_t(c)] = 20;
        }
    }
    return page;
}

TEST(WritePDFMRC, ThreeLayerPageRendersAsItsSource) {
    const uint32_t W = 600, H = 400;
    const TestPage source = text_on_photo(W, H);
    std::string raw;
    for (const Line& l : source.rows) raw.append(l.begin(), l.end());
    const std::string rawPath = fixture_path("source.rgb");
    std::ofstream(rawPath, std::ios::binary) << raw;
    std::vector<RstRead*> layers;
    rst_make_mrc3_layers_white(layers, RstTransformColorTo::create(page_source(source), RstLABColorType::itu_instance()), 100);
    ASSERT_EQ(layers.size(), 3u);
    // The page is the background where the mask is clear and the foreground where it is set.
    Canvas* canvas = Canvas::create(int32_t(W), int32_t(H), white(RstColorType::rgb()));
    const RstHeader bg(layers[1]), fg(layers[2]);
    canvas->append(Canvas::UnmaskedImage::create(RstTransformColorTo::create(layers[1], RstColorType::rgb()), 0, int32_t(bg.width) - 1, 0,
                                                 int32_t(bg.height) - 1));
    canvas->append(Canvas::MaskedImage::create(RstTransformColorTo::create(layers[2], RstColorType::rgb()), layers[0], 0,
                                               int32_t(W) - 1, 0, int32_t(H) - 1));
    const RstWritePDFHiCOption option(300, false, 0);
    const std::string pdf = write_mrc_pdf("three.pdf", {canvas}, option);
    EXPECT_EQ(qpdf_findings(pdf), "");
    const std::string json = "[{\"images\": [{\"w\": " + std::to_string(bg.width / 2) + ", \"h\": " + std::to_string(bg.height / 2) +
                             ", \"enc\": \"jpeg\"}, {\"w\": " + std::to_string(fg.width / 2) + ", \"h\": " + std::to_string(fg.height / 2) +
                             ", \"enc\": \"jpeg\"}, {\"w\": 600, \"h\": 400, \"enc\": \"ccitt\"}], \"render\": {\"raw\": \"" + rawPath +
                             "\", \"w\": 600, \"h\": 400, \"kind\": \"rgb\", \"res\": 300, \"psnr\": 25}}]";
    const std::string list = fixture_path("pages.json");
    std::ofstream(list) << json;
    EXPECT_EQ(run_tool(std::string("/usr/bin/python3 ") + MAKER_CHECK_SCRIPT + " check " + pdf + " " + list).out, "ALL OK\n");
}

// A binary PNM (P5 or P6) as its rows; none when the file is not one.
struct Pnm {
    uint32_t w = 0, h = 0, channels = 0;
    std::vector<unsigned char> pixels;
};
Pnm read_pnm(const std::string& path) {
    const Bytes b = read_bytes(path);
    Pnm p;
    std::string text(b.begin(), b.begin() + std::min<size_t>(b.size(), 64));
    std::istringstream in(text);
    std::string magic;
    int max = 0;
    in >> magic >> p.w >> p.h >> max;
    if ((magic != "P5" && magic != "P6") || max != 255) return {};
    p.channels = magic == "P6" ? 3 : 1;
    const size_t at = size_t(in.tellg()) + 1, n = size_t(p.w) * p.h * p.channels;
    if (b.size() < at + n) return {};
    p.pixels.assign(b.begin() + long(at), b.begin() + long(at + n));
    return p;
}

// Over the pixels `where` marks (one byte a pixel), or all of them.
double psnr(const Pnm& a, const Pnm& b, const Pnm* where = nullptr) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 0;
    double squared = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (where && !where->pixels[i / a.channels]) continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        squared += d * d;
        ++n;
    }
    return n ? 10 * std::log10(255.0 * 255.0 / (squared / double(n))) : 0;
}

// The page's layers as a canvas: the background, the foreground through the mask.
Canvas* layered_canvas(std::vector<RstRead*>& layers, uint32_t w, uint32_t h) {
    Canvas* canvas = Canvas::create(int32_t(w), int32_t(h), white(RstColorType::rgb()));
    const RstHeader bg(layers[1]);
    canvas->append(Canvas::UnmaskedImage::create(RstTransformColorTo::create(layers[1], RstColorType::rgb()), 0,
                                                 int32_t(bg.width) - 1, 0, int32_t(bg.height) - 1));
    canvas->append(Canvas::MaskedImage::create(RstTransformColorTo::create(layers[2], RstColorType::rgb()), layers[0], 0,
                                               int32_t(w) - 1, 0, int32_t(h) - 1));
    return canvas;
}

TEST(WritePDFMRC, TextBesideAndOverPicturesStaysOnTheMask) {
    // A scanned-looking A4 page at 300 dpi (tests/mrc_page.py): body text on white, black text on
    // a tint band that touches a photograph, black, white and yellow text over the photograph.
    const std::string dir = fixture_path("scan");
    std::filesystem::create_directories(dir);
    ASSERT_EQ(run_tool("/usr/bin/python3 raster/pdfmrc/tests/mrc_page.py " + dir).code, 0);
    const Pnm scan = read_pnm(dir + "/page.ppm");
    ASSERT_EQ(scan.channels, 3u);
    const uint32_t W = scan.w, H = scan.h;
    TestPage page = make_page(W, H, 8, 3, RstColorType::rgb());
    for (uint32_t y = 0; y < H; ++y) std::copy_n(scan.pixels.begin() + long(size_t(y) * W * 3), W * 3, page.rows[y].begin());
    const auto split = [&](std::vector<RstRead*>& layers, const RstMRCParam& param) {
        RstMakeMRC3Layers::create(layers, RstTransformColorTo::create(page_source(page), RstLABColorType::itu_instance()), param);
        ASSERT_EQ(layers.size(), 3u);
    };
    const std::vector<std::string> kinds = {"white", "band", "black", "light", "yellow", "photo"};
    std::map<std::string, Pnm> truth;
    for (const std::string& k : kinds) truth[k] = read_pnm(dir + "/" + k + ".pgm");
    // The share of each kind's pixels on the mask of a split in the TIFF-MRC writer's stripes.
    const auto shares = [&](const RstMRCParam& param) {
        std::vector<RstRead*> layers;
        split(layers, param);
        const Bytes mask = drained(layers[0]);
        layers[1]->release();
        layers[2]->release();
        const size_t stride = (W + 7) / 8;
        EXPECT_EQ(mask.size(), stride * H);
        std::map<std::string, double> out;
        for (const std::string& k : kinds) {
            size_t total = 0, on = 0;
            for (uint32_t y = 0; y < H && mask.size() == stride * H; ++y)
                for (uint32_t x = 0; x < W; ++x)
                    if (truth[k].pixels[size_t(y) * W + x]) {
                        ++total;
                        on += (mask[y * stride + x / 8] >> (7 - x % 8)) & 1;
                    }
            out[k] = total ? double(on) / double(total) : 0.0;
        }
        std::printf("%s page's split, text on the mask: on white %.3f, on the tint band beside the photograph %.3f, over "
                    "the photograph black %.3f, white %.3f, yellow %.3f; photograph pixels on the mask %.3f\n",
                    dynamic_cast<const RstMRCParamColorBG*>(&param) ? "colour" : "white", out["white"], out["band"],
                    out["black"], out["light"], out["yellow"], out["photo"]);
        return out;
    };
    // The white page's split finds dark text only, the colour page's both polarities.
    const RstMRCParamWhiteBG white_page(512);
    std::map<std::string, double> s = shares(white_page);
    EXPECT_GE(s["white"], 0.95);
    EXPECT_GE(s["band"], 0.9) << "text beside a picture";
    EXPECT_GE(s["black"], 0.9) << "one-ink text over a picture";
    EXPECT_LE(s["photo"], 0.02) << "the photograph stays in the background";
    const RstMRCParamColorBG colour_page(512, 4, 1, 300, 75);
    s = shares(colour_page);
    EXPECT_GE(s["band"], 0.9);
    EXPECT_GE(s["black"], 0.9);
    EXPECT_GE(s["light"], 0.9) << "white text over the photograph";
    EXPECT_LE(s["photo"], 0.02);
    // The page as a mixed-raster PDF beside a plain JPEG PDF of it, both rendered by pdftoppm at
    // the page's resolution: their sizes and their PSNR against the scan, over the page and over
    // the dark text beside and over the photograph.
    std::vector<RstRead*> layers;
    split(layers, white_page);
    const std::string mrc = write_mrc_pdf("scan-mrc.pdf", {layered_canvas(layers, W, H)}, RstWritePDFHiCOption(300, false, 0));
    const std::string jpeg = write_pdf("scan-jpeg.pdf", {{page, RstWritePDFOption(RST_ENCODE_JPEG, 300, false, 75, 3, 0)}});
    EXPECT_EQ(qpdf_findings(mrc), "");
    const auto rendered = [&](const std::string& pdf) {
        const std::string base = fixture_path("render");
        EXPECT_EQ(run_tool("pdftoppm -r 300 -singlefile " + pdf + " " + base).code, 0);
        return read_pnm(base + ".ppm");
    };
    const Pnm mrc_page = rendered(mrc), jpeg_page = rendered(jpeg);
    Pnm text;  // the band's and the black text's pixels as a mask of the page
    text.pixels.resize(size_t(W) * H);
    for (size_t i = 0; i < text.pixels.size(); ++i) text.pixels[i] = truth["band"].pixels[i] | truth["black"].pixels[i];
    const double mrc_psnr = psnr(mrc_page, scan), jpeg_psnr = psnr(jpeg_page, scan);
    const double mrc_text = psnr(mrc_page, scan, &text), jpeg_text = psnr(jpeg_page, scan, &text);
    const size_t mrc_bytes = read_bytes(mrc).size(), jpeg_bytes = read_bytes(jpeg).size();
    std::printf("mixed-raster PDF %zu bytes, PSNR %.2f dB (its text %.2f dB); plain JPEG PDF (quality 75) %zu bytes, PSNR "
                "%.2f dB (its text %.2f dB)\n",
                mrc_bytes, mrc_psnr, mrc_text, jpeg_bytes, jpeg_psnr, jpeg_text);
    // The background is halved and the photograph's grain goes with it, which costs the page its
    // PSNR; over the text the mask's hard edges and the foreground's one colour a block stand
    // against the scan's blurred rims, so the text's figure is printed, not bounded.
    EXPECT_GE(mrc_psnr, 22.0);
    EXPECT_LT(mrc_bytes * 2, jpeg_bytes) << "the mixed-raster page is less than half the size";
}

}  // namespace
