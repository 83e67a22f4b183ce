// The layer makers of a mixed-raster page and the VORNT segmentation: the makers' refusals and
// fixed thresholds, the foreground's block sizes, the background modes and their masks, the
// segmentation's strips (every one of them merged, the short last one included), its picture
// regions and what of the text mask they take, and the three layers of a text-on-photo page
// put back together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "RstColorType.h"
#include "RstEncodeRLE.h"
#include "RstMRCParam.h"
#include "RstMakeLayer.h"
#include "RstMakeMRCLayers.h"
#include "RstStatus.h"
#include "RstVORNT.h"
#include "geometry_fixtures.h"
#include "message_capture.h"
#include "thrown_status.h"

namespace {

RstHeader lab_header(uint32_t w, uint32_t h, const RstColorType* type = RstLABColorType::itu_instance()) {
    RstHeader hd = image_header(w, h, 8, 3);
    hd.color_type = type;
    return hd;
}

// A page of L*a*b* pixels, each row w × 3 bytes.
struct LabPage {
    uint32_t w, h;
    std::vector<Bytes> rows;
    LabPage(uint32_t w, uint32_t h, Bytes colour) : w(w), h(h), rows(h) {
        for (Bytes& r : rows)
            for (uint32_t x = 0; x < w; ++x) r.insert(r.end(), colour.begin(), colour.end());
    }
    void set(uint32_t x, uint32_t y, const Bytes& c) { std::copy(c.begin(), c.end(), rows[y].begin() + x * 3); }
    Bytes at(uint32_t x, uint32_t y) const { return Bytes(rows[y].begin() + x * 3, rows[y].begin() + x * 3 + 3); }
    RstRead* source(const RstColorType* type = RstLABColorType::itu_instance()) const {
        return LineSource::create(lab_header(w, h, type), rows);
    }
};

// The packed 1-bit lines as rows of 0/1.
std::vector<Bytes> bits_of(const std::vector<Bytes>& lines, uint32_t w) {
    std::vector<Bytes> out;
    for (const Bytes& l : lines) {
        Bytes row(w);
        for (uint32_t x = 0; x < w; ++x) row[x] = (l[x / 8] >> (7 - x % 8)) & 1;
        out.push_back(row);
    }
    return out;
}

void release_all(std::vector<RstRead*>& layers) {
    for (RstRead* s : layers) s->release();
    layers.clear();
}

TEST(MRCMakers, RefuseAnythingButITULab) {
    const struct {
        const char* text;
        std::function<void(std::vector<RstRead*>&, RstRead*)> make;
    } makers[] = {
        {"RstMakeMRC3Layers::create()", [](auto& out, RstRead* s) { rst_make_mrc3_layers_white(out, s, 64); }},
        {"RstMakeMRC2LayersFore::create()", [](auto& out, RstRead* s) { RstMakeMRC2LayersFore::create(out, s); }},
        {"RstMakeMRC2LayersBack::create()", [](auto& out, RstRead* s) { RstMakeMRC2LayersBack::create(out, s); }},
    };
    const struct {
        const char* name;
        std::function<RstRead*()> page;
        int status;
    } pages[] = {
        {"RGB", [] { return LineSource::create(image_header(8, 8, 8, 3), std::vector<Bytes>(8, Bytes(24))); }, -3},
        {"CIE L*a*b*", [] { return LabPage(8, 8, {255, 128, 128}).source(RstLABColorType::instance()); }, -3},
        {"gray", [] { return LineSource::create(image_header(8, 8, 8, 1), std::vector<Bytes>(8, Bytes(8))); }, -3},
        {"none", [] { return static_cast<RstRead*>(nullptr); }, -1},
    };
    for (const auto& m : makers)
        for (const auto& p : pages) {
            RstRead* page = p.page();
            std::vector<RstRead*> out;
            MessageCapture messages;
            EXPECT_EQ(thrown_status([&] { m.make(out, page); }), p.status) << m.text << " " << p.name;
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(messages.lines().back(), m.text) << p.name;
            if (page) page->release();  // a refused source stays the caller's
        }
}

TEST(MRCMakers, TwoLayerMasksByTheirFixedThresholds) {
    // One pixel per case along a line.
    const struct {
        Bytes lab;
        uint8_t fore_mask, back_mask;
    } cases[] = {
        {{180, 128, 96}, 1, 0},  // L* 180: not above the foreground's threshold
        {{181, 128, 96}, 0, 0},
        {{0, 128, 96}, 1, 1},
        {{154, 128, 96}, 1, 1},  // below 155 and neutral
        {{155, 128, 96}, 1, 0},
        {{100, 152, 96}, 1, 1},  // 24 from neutral
        {{100, 153, 96}, 1, 0},  // 25 from neutral: not within
        {{100, 143, 116}, 1, 0},  // 15 and 20: 25 away
        {{100, 140, 106}, 1, 1},
        {{255, 0, 0}, 0, 0},
    };
    const uint32_t w = uint32_t(std::size(cases));
    LabPage page(w, 4, {255, 128, 96});
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < w; ++x) page.set(x, y, cases[x].lab);
    std::vector<RstRead*> fore, back;
    RstMakeMRC2LayersFore::create(fore, page.source());
    RstMakeMRC2LayersBack::create(back, page.source());
    ASSERT_EQ(fore.size(), 2u);
    ASSERT_EQ(back.size(), 2u);
    const std::vector<Bytes> fm = bits_of(drain(fore[0]), w), bm = bits_of(drain(back[0]), w);
    for (uint32_t x = 0; x < w; ++x) {
        EXPECT_EQ(fm[0][x], cases[x].fore_mask) << "fore, pixel " << x;
        EXPECT_EQ(bm[0][x], cases[x].back_mask) << "back, pixel " << x;
    }
    // The layers are read through as well: each gives the page's size.
    EXPECT_EQ(drain(fore[1]).size(), 4u);
    EXPECT_EQ(drain(back[1]).size(), 4u);
    release_all(fore);
    release_all(back);
}

TEST(MakeFore, BlockSideByMode) {
    const struct {
        int32_t mode;
        uint32_t side;
    } cases[] = {{1, 8}, {8, 32}, {0, 16}, {4, 16}, {2, 16}, {-1, 16}};
    for (const auto& c : cases) {
        EXPECT_EQ(RstMakeFore::block_side(c.mode), c.side) << c.mode;
        // Under a full mask every block has its own colour: the layer changes colour exactly at
        // the block edges of a page whose colour changes at every column.
        LabPage page(64, 32, {0, 0, 0});
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 64; ++x) page.set(x, y, {uint8_t(x * 4), 128, 96});
        RstRead* mask = LineSource::create(image_header(64, 32, 1, 1), std::vector<Bytes>(32, Bytes(8, 0xFF)));
        RstRead* fore = RstMakeFore::create(page.source(), mask, c.mode);
        const std::vector<Bytes> rows = drain(fore);
        fore->release();
        std::vector<uint32_t> edges;
        for (uint32_t x = 1; x < 64; ++x)
            if (rows[0][x * 3] != rows[0][(x - 1) * 3]) edges.push_back(x);
        std::vector<uint32_t> expected;
        for (uint32_t x = c.side; x < 64; x += c.side) expected.push_back(x);
        EXPECT_EQ(edges, expected) << c.mode;
    }
}

TEST(MakeLayers, MaskFormsAndModes) {
    const LabPage page(32, 16, {200, 128, 96});
    auto mask = [] { return LineSource::create(image_header(32, 16, 1, 1), std::vector<Bytes>(16, Bytes(4, 0x0F))); };
    auto runs = [&] { return static_cast<RstRead*>(RstEncodeRLE::create(mask())); };
    const struct {
        const char* name;
        std::function<RstRead*(RstRead*, RstRead*)> make;
        bool run_lists;
        int status;
    } cases[] = {
        {"back, mode 0", [](RstRead* i, RstRead* m) { return RstMakeBack::create(i, m, 0); }, false, 1},
        {"back, mode 1", [](RstRead* i, RstRead* m) { return RstMakeBack::create(i, m, 1); }, false, 1},
        {"back, mode 0, run lists", [](RstRead* i, RstRead* m) { return RstMakeBack::create(i, m, 0); }, true, 1},
        {"back, mode 1, run lists", [](RstRead* i, RstRead* m) { return RstMakeBack::create(i, m, 1); }, true, 1},
        {"back, mode 2", [](RstRead* i, RstRead* m) { return RstMakeBack::create(i, m, 2); }, false, -2},
        {"fore", [](RstRead* i, RstRead* m) { return RstMakeFore::create(i, m, 4); }, false, 1},
        {"fore, run lists", [](RstRead* i, RstRead* m) { return RstMakeFore::create(i, m, 4); }, true, -3},
    };
    for (const auto& c : cases) {
        RstRead* image = page.source();
        RstRead* m = c.run_lists ? runs() : mask();
        RstRead* layer = nullptr;
        MessageCapture messages;
        EXPECT_EQ(thrown_status([&] { layer = c.make(image, m); }), c.status) << c.name;
        if (c.status == 1) {
            ASSERT_TRUE(layer) << c.name;
            const std::vector<Bytes> rows = drain(layer);
            EXPECT_EQ(rows.size(), 16u) << c.name;
            // Where the mask is off, the background is the page.
            for (const Bytes& r : rows) EXPECT_EQ(Bytes(r.begin(), r.begin() + 3), (Bytes{200, 128, 96})) << c.name;
            layer->release();
        } else {
            image->release();
            m->release();
        }
    }
}

// --- the segmentation ---

// Dark strokes of text: letters of 2-pixel strokes in a 12 × 16 cell.
void write_text(LabPage& page, uint32_t x0, uint32_t y0, uint32_t columns, uint32_t rows, const Bytes& ink,
                std::vector<Bytes>* truth) {
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t col = 0; col < columns; ++col) {
            const uint32_t cx = x0 + col * 14, cy = y0 + row * 22;
            auto stroke = [&](uint32_t xa, uint32_t xb, uint32_t ya, uint32_t yb) {
                for (uint32_t y = ya; y <= yb; ++y)
                    for (uint32_t x = xa; x <= xb; ++x) {
                        page.set(cx + x, cy + y, ink);
                        if (truth) (*truth)[cy + y][cx + x] = 1;
                    }
            };
            stroke(0, 1, 0, 15);    // the stem
            stroke(0, 9, 0, 1);     // the top bar
            stroke(0, 7, 7, 8);     // the middle bar
            if ((row + col) % 2) stroke(8, 9, 0, 15);  // a second stem on every other letter
        }
}

double covered(const std::vector<Bytes>& mask, const std::vector<Bytes>& truth) {
    size_t hit = 0, all = 0;
    for (size_t y = 0; y < truth.size(); ++y)
        for (size_t x = 0; x < truth[y].size(); ++x)
            if (truth[y][x]) {
                ++all;
                hit += mask[y][x];
            }
    return all ? double(hit) / double(all) : 0;
}

std::vector<Bytes> vornt_mask(const LabPage& page, const RstMRCParam& param) {
    RstRead* mask = RstVORNT::create(page.source(), &param, 0);
    EXPECT_TRUE(mask);
    if (!mask) return {};
    const RstHeader h(mask);
    EXPECT_EQ(h.bits_per_sample, 1);
    EXPECT_EQ(h.width, page.w);
    EXPECT_EQ(h.height, page.h);
    EXPECT_EQ(h.color_type, RstColorType::gray_reverse());
    const std::vector<Bytes> rows = bits_of(drain(mask), page.w);
    mask->release();
    return rows;
}

TEST(VORNT, EveryStripeIsSegmentedTheShortLastOneToo) {
    // 250 rows in stripes of 100: three stripes, text in each, the last one 50 rows high.
    for (int32_t stripe : {0, 100, 400}) {
        LabPage page(200, 250, {250, 128, 96});
        std::vector<Bytes> truth(250, Bytes(200, 0));
        write_text(page, 20, 20, 10, 1, {20, 128, 96}, &truth);
        write_text(page, 20, 120, 10, 1, {20, 128, 96}, &truth);
        write_text(page, 20, 215, 10, 1, {20, 128, 96}, &truth);
        const std::vector<Bytes> mask = vornt_mask(page, RstMRCParamWhiteBG(stripe));
        ASSERT_EQ(mask.size(), 250u);
        std::vector<Bytes> last(truth.begin() + 200, truth.end());
        EXPECT_GE(covered(mask, truth), 0.95) << "stripe " << stripe;
        EXPECT_GE(covered(std::vector<Bytes>(mask.begin() + 200, mask.end()), last), 0.95) << "stripe " << stripe;
    }
}

TEST(VORNT, ColourBackgroundPath) {
    // 300 dpi with an overlap of 75: the overlap becomes 56, stripes step by 200 − 56.
    LabPage page(300, 420, {200, 150, 120});
    std::vector<Bytes> truth(420, Bytes(300, 0));
    write_text(page, 20, 30, 15, 3, {30, 128, 96}, &truth);
    write_text(page, 20, 330, 15, 2, {30, 128, 96}, &truth);
    const std::vector<Bytes> mask = vornt_mask(page, RstMRCParamColorBG(200, 4, 1, 300, 75));
    ASSERT_EQ(mask.size(), 420u);
    EXPECT_GE(covered(mask, truth), 0.9);
    // The colour path refuses an overlap that is not below the strip.
    MessageCapture messages;
    RstRead* source = page.source();
    const RstMRCParamColorBG wide(100, 4, 1, 400, 100);
    EXPECT_EQ(thrown_status([&] { (void)RstVORNT::create(source, &wide, 0); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(messages.lines().back(), "RstVORNT::create()");
    source->release();
}

TEST(VORNT, InAPictureOneInkStaysAndThePicturesOwnShadesGo) {
    // Two dark rules across a photograph: one of a single ink, as text laid over a picture is,
    // and one whose colour runs through shades, as a line of the picture itself does.
    LabPage page(400, 300, {250, 128, 96});
    std::vector<Bytes> ink(300, Bytes(400, 0)), shaded(300, Bytes(400, 0));
    for (uint32_t y = 40; y < 260; ++y)
        for (uint32_t x = 40; x < 360; ++x) {
            const double u = (x - 40) / 320.0, v = (y - 40) / 220.0;
            page.set(x, y, {uint8_t(150 + 40 * std::sin(3 * u + v)), uint8_t(128 + 30 * std::cos(2 * v)),
                            uint8_t(96 + 30 * std::sin(4 * u))});
        }
    for (uint32_t y = 100; y < 102; ++y)
        for (uint32_t x = 60; x < 340; ++x) {
            page.set(x, y, {10, 128, 96});
            ink[y][x] = 1;
        }
    for (uint32_t y = 200; y < 202; ++y)
        for (uint32_t x = 60; x < 340; ++x) {
            const uint32_t shade = (x - 60) * 100 / 280;
            page.set(x, y, {uint8_t(shade), uint8_t(128 + shade / 3), uint8_t(96 - shade / 4)});
            shaded[y][x] = 1;
        }
    const std::vector<Bytes> mask = vornt_mask(page, RstMRCParamWhiteBG(0));
    ASSERT_EQ(mask.size(), 300u);
    EXPECT_GE(covered(mask, ink), 0.95);
    EXPECT_LE(covered(mask, shaded), 0.05);
}

TEST(VORNT, JudgeSolidRegions) {
    RstVORNTStrip::Histograms h;
    h.push_back(nullptr);
    auto region = [](double spread0, double spread1, double spread2) {
        auto channels = std::make_unique<std::vector<RstHistogramData>>();
        for (double spread : {spread0, spread1, spread2}) {
            RstHistogramData d(8);
            // Two values 2 × spread apart: variance spread².
            d.add(uint32_t(128 - spread), 50);
            d.add(uint32_t(128 + spread), 50);
            channels->push_back(d);
        }
        return channels;
    };
    h.push_back(region(8, 9, 9));    // variances 64, 81, 81: solid
    h.push_back(region(9, 0, 0));    // 81 on channel 0: varied
    h.push_back(region(0, 10, 0));   // 100 on channel 1: varied
    h.push_back(region(0, 0, 10));   // 100 on channel 2: varied
    std::vector<uint8_t> flags;
    const double limits[3] = {80.0, 100.0, 100.0};
    ASSERT_TRUE(RstVORNTStrip::judge_solid_clabel(h, flags, limits));
    EXPECT_EQ(flags, (std::vector<uint8_t>{0, 0, 1, 1, 1}));
}

// A page made by the test: a photograph (smooth colour gradients with fine grain) on the
// upper half, flat colour on the lower, black and coloured text over both.
struct TextOnPhoto {
    LabPage page;
    std::vector<Bytes> text, photo;  // truth masks
    TextOnPhoto(uint32_t w, uint32_t h) : page(w, h, {250, 128, 96}), text(h, Bytes(w, 0)), photo(h, Bytes(w, 0)) {
        std::mt19937 rng(5);
        const uint32_t x0 = w / 12, x1 = w - w / 12, y0 = h / 12, y1 = h / 2;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                const double u = double(x - x0) / (x1 - x0), v = double(y - y0) / (y1 - y0);
                const int grain = int(rng() % 9) - 4;
                page.set(x, y, {uint8_t(std::clamp(90 + 100 * std::sin(3 * u + v) * 0.5 + 50 * v + grain, 0.0, 255.0)),
                                uint8_t(128 + 40 * std::cos(2 * v + u)), uint8_t(96 + 40 * std::sin(4 * u))});
                photo[y][x] = 1;
            }
        for (uint32_t y = h / 2 + h / 20; y < h - h / 12; ++y)
            for (uint32_t x = x0; x < x1; ++x) page.set(x, y, {210, 150, 80});
        const uint32_t columns = (x1 - x0 - 40) / 14;
        for (uint32_t line = 0; line < 6; ++line) {
            const Bytes ink = line % 2 ? Bytes{60, 190, 160} : Bytes{10, 128, 96};
            write_text(page, x0 + 20, y0 + 40 + line * 70, columns, 1, ink, &text);
            write_text(page, x0 + 20, h / 2 + h / 20 + 30 + line * 70, columns, 1, ink, &text);
        }
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (text[y][x]) photo[y][x] = 0;
    }
};

TEST(MRC3Layers, TextOnPhotoSplitsAndComesBackTogether) {
    // The A4 page at 300 dpi in the stripes the TIFF-MRC writer asks for.
    const TextOnPhoto t(2480, 3508);
    std::vector<RstRead*> layers;
    rst_make_mrc3_layers_white(layers, t.page.source(), 512);
    ASSERT_EQ(layers.size(), 3u);
    const std::vector<Bytes> mask = bits_of(drain(layers[0]), t.page.w);
    const std::vector<Bytes> back = drain(layers[1]);
    const std::vector<Bytes> fore = drain(layers[2]);
    release_all(layers);
    ASSERT_EQ(mask.size(), t.page.h);
    ASSERT_EQ(back.size(), t.page.h);
    ASSERT_EQ(fore.size(), t.page.h);
    std::vector<Bytes> on_flat = t.text, on_photo = t.text;
    for (uint32_t y = 0; y < t.page.h; ++y) (y < t.page.h / 2 ? on_flat : on_photo)[y].assign(t.page.w, 0);
    EXPECT_GE(covered(mask, t.text), 0.95) << "text on the mask";
    EXPECT_GE(covered(mask, on_photo), 0.95) << "text over the photograph on the mask";
    EXPECT_LE(covered(mask, t.photo), 0.02) << "photograph pixels on the mask";
    // The composite: mask ? foreground : background, against the page.
    double squared = 0;
    size_t n = 0;
    for (uint32_t y = 0; y < t.page.h; ++y)
        for (uint32_t x = 0; x < t.page.w * 3; ++x) {
            const int v = mask[y][x / 3] ? fore[y][x] : back[y][x];
            const int d = v - t.page.rows[y][x];
            squared += double(d * d);
            ++n;
        }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / double(n)));
    // The foreground is one colour per 16 × 16 block and the background fills under the mask
    // from its surroundings, so edges of strokes differ: 25 dB holds the page's look.
    EXPECT_GE(psnr, 25.0);
    std::printf("text over flat colour covered %.4f, over the photograph %.4f, photograph on the mask %.4f, "
                "composite PSNR %.2f dB\n",
                covered(mask, on_flat), covered(mask, on_photo), covered(mask, t.photo), psnr);
}

TEST(VORNT, MergeRefusals) {
    MessageCapture messages;
    const RstHeader h = image_header(8, 8, 1, 1);
    const uint8_t fill = 0;
    EXPECT_EQ(thrown_status([&] { (void)RstMergeStrip::create({}, &h, 8, 0, &fill); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(messages.lines().back(), "RstMergeStrip::create()");
}

}  // namespace
