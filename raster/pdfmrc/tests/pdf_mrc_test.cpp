// The mixed-raster PDF page writer: its refusals (the canvas is its own either way), the
// layers' sizes and codings as pdfimages lists them, coded layers passed on byte for byte, the
// pass-through of unmasked layers, the writer's header and its one write; and a three-layer
// page of the layer makers read back by qpdf and rendered by pdftoppm against its source.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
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

}  // namespace
