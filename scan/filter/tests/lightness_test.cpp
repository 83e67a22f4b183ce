// Lightness scaling: the pick of the worked line (maximum, minimum, ties), whole windows down
// against a scalar reference, the chains the front end builds (OR and AND for bilevel, nearest
// neighbour for enlargements, the mirror) and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "RstContext.h"
#include "RstDivide.h"
#include "RstScaleLightness.h"
#include "RstScaleNN.h"
#include "RstScaleOR.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"

namespace {

// Colour lines and their lightness lines through the compose stage.
std::vector<Bytes> composed(bool minimum, const RstHeader& color, const std::vector<Bytes>& pixels,
                            const std::vector<Bytes>& light, uint32_t width, uint32_t height) {
    RstHeader l = image_header(color.width, color.height, 8, 1);
    std::vector<RstRead*> sources = {LineSource::create(color, pixels), LineSource::create(l, light)};
    RstRead* r = minimum ? RstScaleLightnessMin::create(sources, width, height)
                         : RstScaleLightnessMax::create(sources, width, height);
    std::vector<Bytes> out = drain(r);
    r->reset();
    EXPECT_EQ(drain(r), out);
    r->release();
    return out;
}

TEST(Lightness, WorkedLineKeepsWholePixels) {
    const RstHeader rgb = image_header(4, 1, 8, 3);
    const std::vector<Bytes> pixels = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    const std::vector<Bytes> light = {{10, 50, 50, 20}};
    // Table 0, 2, 4: the maximum keeps pixels 1 and 2, the minimum 0 and 3.
    EXPECT_EQ(composed(false, rgb, pixels, light, 2, 1), std::vector<Bytes>{Bytes({4, 5, 6, 7, 8, 9})});
    EXPECT_EQ(composed(true, rgb, pixels, light, 2, 1), std::vector<Bytes>{Bytes({1, 2, 3, 10, 11, 12})});
}

TEST(Lightness, TiesKeepTheUpperThenTheLeftPixel) {
    const RstHeader across = image_header(2, 1, 8, 1);
    for (bool minimum : {false, true}) {
        EXPECT_EQ(composed(minimum, across, {{7, 9}}, {{50, 50}}, 1, 1), std::vector<Bytes>{{7}}) << minimum;
        const RstHeader down = image_header(1, 2, 8, 1);
        EXPECT_EQ(composed(minimum, down, {{7}, {9}}, {{50}, {50}}, 1, 1), std::vector<Bytes>{{7}}) << minimum;
    }
}

TEST(Lightness, WindowsMatchAReference) {
    std::mt19937 rng(31);
    for (int round = 0; round < 30; ++round) {
        const uint32_t W = 1 + rng() % 20, H = 1 + rng() % 20, w = 1 + rng() % W, h = 1 + rng() % H;
        const int samples = 1 + int(rng() % 4);
        const RstHeader c = image_header(W, H, 8, samples);
        const std::vector<Bytes> pixels = random_lines(c, rng());
        const std::vector<Bytes> light = random_lines(image_header(W, H, 8, 1), rng());
        if (w == W && h == H) continue;
        for (bool minimum : {false, true}) {
            const uint32_t sw = uint32_t(uint64_t(W) * 4096 / w), sh = uint32_t(uint64_t(H) * 4096 / h);
            auto edge = [](uint64_t i, uint32_t step) { return uint32_t((2048 + i * step) >> 12); };
            std::vector<Bytes> want;
            for (uint32_t y = 0; y < h; ++y) {
                Bytes line;
                for (uint32_t x = 0; x < w; ++x) {
                    uint32_t bx = edge(x, sw), by = edge(y, sh);
                    for (uint32_t yy = edge(y, sh); yy < std::max(edge(y + 1, sh), edge(y, sh) + 1); ++yy)
                        for (uint32_t xx = edge(x, sw); xx < edge(x + 1, sw); ++xx) {
                            const int a = light[yy][xx], b = light[by][bx];
                            if (minimum ? a < b : a > b) bx = xx, by = yy;
                        }
                    line.insert(line.end(), pixels[by].begin() + bx * samples, pixels[by].begin() + (bx + 1) * samples);
                }
                want.push_back(line);
            }
            EXPECT_EQ(composed(minimum, c, pixels, light, w, h), want) << W << "x" << H << " to " << w << "x" << h;
        }
    }
}

TEST(Lightness, BilevelGoesToOrAndAnd) {
    const struct {
        const RstColorType* type;
        bool minimum;
        bool any;  // OR expected
    } cases[] = {
        {RstColorType::gray(), false, true},
        {RstColorType::gray(), true, false},
        {RstColorType::gray_reverse(), false, false},
        {RstColorType::gray_reverse(), true, true},
    };
    for (const auto& c : cases) {
        RstHeader h = image_header(8, 4, 1, 1);
        h.color_type = c.type;
        RstRead* r = RstScaleLightness::create(LineSource::create(h, {}), 4, 4, c.minimum);
        EXPECT_EQ(dynamic_cast<RstScaleWidthOR*>(r) != nullptr, c.any) << c.minimum;
        EXPECT_EQ(dynamic_cast<RstScaleWidthAND*>(r) != nullptr, !c.any) << c.minimum;
        r->release();
    }
}

std::vector<Bytes> front(const RstHeader& h, const std::vector<Bytes>& lines, int32_t width, uint32_t height, bool minimum,
                         const std::function<void(RstRead*)>& look = nullptr) {
    RstRead* r = RstScaleLightness::create(LineSource::create(h, lines), width, height, minimum);
    if (look) look(r);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

std::vector<Bytes> nearest(const RstHeader& h, const std::vector<Bytes>& lines, int32_t width, uint32_t height) {
    RstRead* r = RstScaleNN::create(LineSource::create(h, lines), width, height);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

TEST(Lightness, EnlargementsAndMirrorsComeBeforeTheLightnessStage) {
    const RstHeader gray = image_header(4, 3, 8, 1);
    const std::vector<Bytes> lines = {{10, 50, 50, 20}, {60, 5, 6, 7}, {1, 2, 3, 4}};
    // Wider and higher: nearest neighbour does it all and the colour branch comes back.
    EXPECT_EQ(front(gray, lines, 7, 5, false,
                    [](RstRead* r) { EXPECT_NE(dynamic_cast<RstDivideReader*>(r), nullptr); }),
              nearest(gray, lines, 7, 5));
    // Higher and narrower: nearest neighbour makes 6 lines, the lightness stage halves them across.
    const std::vector<Bytes> tall = nearest(gray, lines, 4, 6);
    std::vector<Bytes> want;
    for (const Bytes& l : tall) want.push_back({std::max(l[0], l[1]), std::max(l[2], l[3])});
    EXPECT_EQ(front(gray, lines, 2, 6, false,
                    [](RstRead* r) { EXPECT_NE(dynamic_cast<RstScaleLightnessMax*>(r), nullptr); }),
              want);
    // A negative width mirrors first when reducing, through nearest neighbour when enlarging.
    EXPECT_EQ(front(image_header(4, 1, 8, 1), {lines[0]}, -2, 1, true), std::vector<Bytes>{Bytes({20, 10})});
    EXPECT_EQ(front(image_header(4, 1, 8, 1), {lines[0]}, -8, 1, true), nearest(image_header(4, 1, 8, 1), {lines[0]}, -8, 1));
    // An RGB image is judged by its gray rendering: pure green is lighter than pure blue.
    const RstHeader rgb = image_header(2, 1, 8, 3);
    EXPECT_EQ(front(rgb, {{0, 0, 255, 0, 255, 0}}, 1, 1, false), std::vector<Bytes>{Bytes({0, 255, 0})});
    EXPECT_EQ(front(rgb, {{0, 0, 255, 0, 255, 0}}, 1, 1, true), std::vector<Bytes>{Bytes({0, 0, 255})});
}

TEST(Lightness, RefusalsCarryTheirTexts) {
    EXPECT_EQ(thrown_status([] { RstScaleLightness::create(nullptr, 2, 2, false); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScaleLightness::create()");
    for (int bits : {16, 4}) {
        LineSource* src = LineSource::create(image_header(4, 2, bits, 1), {});
        EXPECT_EQ(thrown_status([&] { RstScaleLightness::create(src, 2, 2, true); }), RST_ERROR_UNSUITABLE) << bits;
        EXPECT_EQ(rst_context()->last_text(), "RstScaleLightness::create()");
        EXPECT_EQ(thrown_status([&] { RstScaleLightness::create(src, 0, 2, true); }), RST_ERROR_ARGUMENT) << bits;
        src->release();
    }
    const char* max_check = "RstScaleLightness8xNR<std::greater<unsigned char>>::creat()";
    const struct {
        RstHeader color, light;
        uint32_t width, height;
        int status;
        const char* text;
    } cases[] = {
        {image_header(4, 2, 8, 3), image_header(4, 2, 8, 1), 5, 2, RST_ERROR_ARGUMENT, max_check},
        {image_header(4, 2, 8, 3), image_header(4, 2, 8, 1), 2, 3, RST_ERROR_ARGUMENT, max_check},
        {image_header(4, 2, 8, 3), image_header(4, 3, 8, 1), 2, 2, RST_ERROR_UNSUITABLE, max_check},
        {image_header(4, 2, 8, 3), image_header(4, 2, 8, 3), 2, 2, RST_ERROR_UNSUITABLE, max_check},
        {image_header(4, 2, 1, 1), image_header(4, 2, 8, 1), 2, 2, RST_ERROR_UNSUITABLE, max_check},
        {image_header(4, 2, 8, 3), image_header(4, 2, 8, 1), 0, 2, RST_ERROR_ARGUMENT,
         "RstScaleLightness8xNR<std::greater<unsigned char>>::create()"},
    };
    for (const auto& c : cases) {
        std::vector<RstRead*> sources = {LineSource::create(c.color, {}), LineSource::create(c.light, {})};
        EXPECT_EQ(thrown_status([&] { RstScaleLightnessMax::create(sources, c.width, c.height); }), c.status)
            << c.width << " x " << c.height;
        EXPECT_EQ(rst_context()->last_text(), c.text);
        for (RstRead* s : sources) s->release();
    }
    std::vector<RstRead*> one = {LineSource::create(image_header(4, 2, 8, 1), {})};
    EXPECT_EQ(thrown_status([&] { RstScaleLightnessMin::create(one, 2, 2); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(rst_context()->last_text(), "RstScaleLightness8xNR<std::less<unsigned char>>::create()");
    one[0]->release();
}

}  // namespace
