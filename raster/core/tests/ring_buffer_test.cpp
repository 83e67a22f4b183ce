// Line ring buffer: windows of both edge kinds checked against a scalar model over kernels,
// origins and channel counts (1, 3, 4 and the general path), the small worked windows, restart
// and the refusal of sources that are not 8-bit; and the kernel record.
#include <gtest/gtest.h>

#include <algorithm>

#include "RstKernel.h"
#include "RstRingBuffer.h"
#include "RstStatus.h"
#include "line_sources.h"

namespace {

// The window row j of advance k, as the model says: outline copy clamps to the nearest image
// line and pixel, constant fill shows the fill pixel outside the image.
Line model_row(const PatternSource& src, const RstHeader& h, const RstFilterWindow& w, int k, int j, const Line* fill) {
    int channels = h.samples_per_pixel;
    int y = k - static_cast<int>(w.origin_y) + j;
    int height = static_cast<int>(h.height);
    int length = static_cast<int>(h.width + w.width - 1);
    Line row;
    for (int x = 0; x < length; ++x) {
        int ix = x - static_cast<int>(w.origin_x);
        bool outside = y < 0 || y >= height || ix < 0 || ix >= static_cast<int>(h.width);
        for (int c = 0; c < channels; ++c) {
            if (outside && fill) {
                row.push_back((*fill)[static_cast<size_t>(c)]);
            } else {
                int cy = std::clamp(y, 0, height - 1);
                int cx = std::clamp(ix, 0, static_cast<int>(h.width) - 1);
                row.push_back(src.line(cy)[static_cast<size_t>(cx * channels + c)]);
            }
        }
    }
    return row;
}

struct RingCase {
    const char* name;
    uint32_t width, height;
    int channels;
    RstFilterWindow window;
};

const RingCase kRings[] = {
    {"gray3x3", 4, 2, 1, {3, 3, 1, 1}},
    {"gray_origin0", 5, 4, 1, {3, 3, 0, 0}},
    {"gray_origin_last", 5, 4, 1, {3, 2, 2, 1}},
    {"rgb5x1", 4, 3, 3, {5, 1, 2, 0}},
    {"rgba_tall", 3, 2, 4, {3, 5, 1, 2}},
    {"two_channels", 3, 6, 2, {2, 4, 1, 3}},
    {"one_by_one", 3, 3, 1, {1, 1, 0, 0}},
};

inline void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

class RingWindows : public testing::TestWithParam<std::tuple<RingCase, bool>> {};

TEST_P(RingWindows, MatchTheModelAtEveryAdvance) {
    auto [c, constant] = GetParam();
    RstHeader h = make_header(c.width, c.height, 8, c.channels);
    h.color_type = nullptr;
    PatternSource* source = PatternSource::create(h);
    Line fill;
    for (int i = 0; i < c.channels; ++i) fill.push_back(static_cast<unsigned char>(0xF0 + i));
    std::unique_ptr<RstRingBuffer> ring;
    if (constant)
        ring = std::make_unique<RstRingBufferConstantFill>(source, c.window, fill.data());
    else
        ring = std::make_unique<RstRingBufferOutlineCopy>(source, c.window);
    ASSERT_EQ(ring->line_length(), static_cast<int>(c.width + c.window.width - 1) * c.channels);
    for (int pass = 0; pass < 2; ++pass) {
        // Beyond the last line each advance still succeeds with one more edge row.
        for (int k = 0; k < static_cast<int>(c.height) + 2; ++k) {
            ASSERT_TRUE(ring->advance()) << "advance " << k;
            for (uint32_t j = 0; j < c.window.height; ++j) {
                Line got(ring->line(j), ring->line(j) + ring->line_length());
                ASSERT_EQ(got, model_row(*source, h, c.window, k, static_cast<int>(j), constant ? &fill : nullptr))
                    << "pass " << pass << " advance " << k << " row " << j;
            }
        }
        // Restart as the owning filter does.
        ring->set_lines_read(0);
        source->reset();
    }
    // Every source line was fetched once per pass.
    EXPECT_EQ(source->reads, 2 * static_cast<int>(c.height));
    ring.reset();
    source->release();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RingWindows, testing::Combine(testing::ValuesIn(kRings), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<RingCase, bool>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "_constant" : "_outline");
                         });

TEST(RingBuffer, WorkedThreeByThreeWindows) {
    std::vector<Line> rows{{1, 2, 3, 4}, {5, 6, 7, 8}};
    const Line a{1, 1, 2, 3, 4, 4}, b{5, 5, 6, 7, 8, 8};
    const Line a0{0, 1, 2, 3, 4, 0}, b0{0, 5, 6, 7, 8, 0}, zero(6, 0);
    RstKernel kernel;
    const int32_t weights[9] = {0, 0, 0, 0, 4096, 0, 0, 0, 0};
    kernel.set(3, 3, 1, 1, weights);
    auto window = [](RstRingBuffer& r) {
        std::vector<Line> w;
        for (uint32_t j = 0; j < 3; ++j) w.emplace_back(r.line(j), r.line(j) + r.line_length());
        return w;
    };
    PatternSource* s1 = PatternSource::create(make_header(4, 2, 8, 1), rows);
    RstRingBufferOutlineCopy outline(s1, kernel);
    ASSERT_TRUE(outline.advance());
    EXPECT_EQ(window(outline), (std::vector<Line>{a, a, b}));
    ASSERT_TRUE(outline.advance());
    EXPECT_EQ(window(outline), (std::vector<Line>{a, b, b}));
    ASSERT_TRUE(outline.advance());
    EXPECT_EQ(window(outline), (std::vector<Line>{b, b, b}));

    PatternSource* s2 = PatternSource::create(make_header(4, 2, 8, 1), rows);
    unsigned char fill = 0;
    RstRingBufferConstantFill constant(s2, kernel, &fill);
    ASSERT_TRUE(constant.advance());
    EXPECT_EQ(window(constant), (std::vector<Line>{zero, a0, b0}));
    ASSERT_TRUE(constant.advance());
    EXPECT_EQ(window(constant), (std::vector<Line>{a0, b0, zero}));
    s1->release();
    s2->release();
}

TEST(RingBuffer, ShortSourceLineFailsTheAdvance) {
    PatternSource* source = PatternSource::create(make_header(4, 5, 8, 1), 2);
    RstRingBufferOutlineCopy ring(source, RstFilterWindow{3, 3, 1, 1});
    ASSERT_TRUE(ring.advance());  // lines 0 and 1
    EXPECT_FALSE(ring.advance());
    EXPECT_EQ(ring.lines_read(), 2u);
    source->release();
}

TEST(RingBuffer, RefusesSourcesNotOfEightBits) {
    PatternSource* source = PatternSource::create(make_header(16, 2, 1, 1));
    try {
        RstRingBufferOutlineCopy ring(source, RstFilterWindow{3, 3, 1, 1});
        ADD_FAILURE();
    } catch (const RstStatus& s) {
        EXPECT_EQ(s.status(), RST_ERROR_UNSUITABLE);
    }
    source->release();
}

TEST(Kernel, SetChecksAndCopiesIndependently) {
    const int32_t w1[4] = {1, 2, 3, 4};
    const int32_t w2[1] = {4096};
    RstKernel k;
    struct {
        uint32_t w, h, ox, oy;
        const int32_t* weights;
    } bad[] = {{2, 2, 2, 0, w1}, {2, 2, 0, 2, w1}, {0, 1, 0, 0, w1}, {2, 2, 0, 0, nullptr}};
    for (auto& b : bad) {
        EXPECT_THROW(k.set(b.w, b.h, b.ox, b.oy, b.weights), RstStatus);
        EXPECT_EQ(k.width, 0u);
    }
    EXPECT_THROW(RstKernel copy(k), RstStatus);  // a default kernel has no weights
    k.set(2, 2, 1, 1, w1);
    RstKernel copy(k);
    copy.set(1, 1, 0, 0, w2);
    EXPECT_EQ(k.width, 2u);
    EXPECT_EQ(k.weight(1, 0), 3);
    EXPECT_EQ(copy.weight(0, 0), 4096);
    RstKernel& same = k;
    k = same;
    EXPECT_EQ(k.weight(1, 1), 4);
}

}  // namespace
