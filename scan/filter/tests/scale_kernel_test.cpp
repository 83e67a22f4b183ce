// The kernel scalers (cubic convolution, B-spline, quadratic): their weights, worked lines along
// a line and down a column, the line window's reads, sizes and refusals, random images of every
// depth against the numpy model exactly, and enlargements beside ImageMagick's kernels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "RstColormap.h"
#include "RstContext.h"
#include "RstScale2D.h"
#include "RstScaleBS.h"
#include "RstScaleCC.h"
#include "RstScaleTapsKernels.h"
#include "RstSimd.h"
#include "RstStatus.h"
#include "filter_model.h"
#include "geometry_fixtures.h"
#include "test_files.h"
#include "test_python.h"
#include "thrown_status.h"

namespace {

using filter_test::ModelBatch;
using Weights = std::vector<int32_t>;
using Front = std::function<RstRead*(RstRead*, int32_t, uint32_t)>;
using WidthCreate = std::function<RstRead*(RstRead*, int32_t)>;
using HeightCreate = std::function<RstRead*(RstRead*, uint32_t)>;

struct Method {
    const char* name;  // as the model names it
    Front front;
    WidthCreate width;
    HeightCreate height;
    const char* front_text;
    const char* width_text;
    const char* height_text;
};

const Method kMethods[] = {
    {"cc", RstScaleCC::create, RstScaleWidthCC::create, RstScaleHeightCC::create, "RstScaleCC::create()",
     "RstScaleWidthCC::create()", "RstScaleHeightCC::create()"},
    {"bs", RstScaleBS::create, RstScaleWidthBS::create, RstScaleHeightBS::create, "RstScaleBS::create()",
     "RstScaleWidthBS::create()", "RstScaleHeightBS::create()"},
    {"2d", RstScale2D::create, RstScaleWidth2D::create, RstScaleHeight2D::create, "RstScale2D::create()",
     "RstScaleWidth2D::create()", "RstScaleHeight2D::create()"},
};
const Method& method(const std::string& name) {
    for (const Method& m : kMethods)
        if (name == m.name) return m;
    std::abort();
}

std::vector<Bytes> through(const RstHeader& h, const std::vector<Bytes>& lines, const std::function<RstRead*(RstRead*)>& create) {
    LineSource* src = LineSource::create(h, lines);
    RstRead* r = create(src);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

Bytes across(const Bytes& values, const Front& f, int32_t to) {
    const std::vector<Bytes> out = through(image_header(uint32_t(values.size()), 1, 8, 1), {values},
                                           [&](RstRead* s) { return f(s, to, 1); });
    return out.size() == 1 ? out[0] : Bytes{};
}

Bytes down(const Bytes& values, const Front& f, uint32_t to) {
    std::vector<Bytes> lines;
    for (unsigned char v : values) lines.push_back({v});
    Bytes column;
    for (const Bytes& l : through(image_header(1, uint32_t(values.size()), 8, 1), lines, [&](RstRead* s) { return f(s, 1, to); }))
        column.push_back(l.at(0));
    return column;
}

// The status a create throws over a fresh, empty source of header h (1 when it builds one);
// whatever it made is released.
int refusal(const RstHeader& h, const std::function<RstRead*(RstRead*)>& create) {
    LineSource* src = LineSource::create(h, {});
    RstRead* r = nullptr;
    const int status = thrown_status([&] { r = create(src); });
    (r ? r : static_cast<RstRead*>(src))->release();
    return status;
}

Bytes flat(const std::vector<Bytes>& lines) {
    Bytes out;
    for (const Bytes& l : lines) out.insert(out.end(), l.begin(), l.end());
    return out;
}

TEST(KernelWeights, CheckValuesAndSums) {
    const struct {
        int32_t h;
        Weights cc, bs, quad;
    } cases[] = {
        {0, {0, 4096, 0, 0}, {682, 2730, 682, 0}, {1536, 3072, -512}},
        {1024, {-576, 3648, 1216, -192}, {288, 2506, 1290, 10}, {640, 3840, -384}},
        {2048, {-512, 2560, 2560, -512}, {85, 1962, 1962, 85}, {0, 4096, 0}},
        {3072, {-192, 1216, 3648, -576}, {10, 1290, 2506, 288}, {-384, 3840, 640}},
        {4095, {-1, 2, 4096, -1}, {0, 683, 2730, 682}, {-512, 3073, 1535}},
    };
    for (const auto& c : cases) {
        Weights w(4);
        RstCubicConvolutionKernel::across(c.h, w.data());
        EXPECT_EQ(w, c.cc) << c.h;
        RstBSplineKernel::across(c.h, w.data());
        EXPECT_EQ(w, c.bs) << c.h;
        w.resize(3);
        RstQuadraticKernel::across(c.h, w.data());
        EXPECT_EQ(w, c.quad) << c.h;
    }
    for (int32_t h = 0; h < 4096; ++h) {
        int32_t cc[4], bs[4], bs_down[4], quad[3];
        RstCubicConvolutionKernel::across(h, cc);
        RstBSplineKernel::across(h, bs);
        RstBSplineKernel::down(h, bs_down);
        RstQuadraticKernel::across(h, quad);
        const int32_t cc_sum = cc[0] + cc[1] + cc[2] + cc[3], bs_sum = bs[0] + bs[1] + bs[2] + bs[3];
        EXPECT_TRUE(cc_sum >= 4096 && cc_sum <= 4098) << h << ": " << cc_sum;
        EXPECT_TRUE(bs_sum >= 4093 && bs_sum <= 4096) << h << ": " << bs_sum;
        EXPECT_TRUE(quad[0] + quad[1] + quad[2] >= 4095 && quad[0] + quad[1] + quad[2] <= 4096) << h;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(bs[k], bs_down[k]) << "h " << h << " tap " << k;
            EXPECT_GE(bs[k], 0) << h;
        }
    }
}

// The SSE2 height kernel beside the portable loop, for every length around its 16-byte step, lines
// off alignment and the weights of all three kernels (clamping included). The whole program
// also runs with M714E_SIMD=none (ctest's imgfilter_scale_test_portable).
TEST(KernelWeights, TheVectorLineKernelMatchesThePortableOne) {
    if (rst_cpu_simd_level() < kRstSimdSse2) GTEST_SKIP() << "no SSE2 here";
    std::mt19937 rng(14);
    for (size_t bytes = 0; bytes <= 70; ++bytes)
        for (size_t offset : {0, 1, 7}) {
            Bytes lines[4];
            for (Bytes& l : lines) {
                l.resize(offset + bytes);
                for (unsigned char& b : l) b = static_cast<unsigned char>(rng() % 3 ? rng() : (rng() & 1) * 255);
            }
            const unsigned char* rows[4] = {lines[0].data() + offset, lines[1].data() + offset, lines[2].data() + offset,
                                            lines[3].data() + offset};
            int32_t w[4] = {0, 0, 0, 0};
            const int32_t h = int32_t(rng() % 4096);
            switch (bytes % 3) {
            case 0: RstCubicConvolutionKernel::down(h, w); break;
            case 1: RstBSplineKernel::down(h, w); break;
            default: RstQuadraticKernel::down(h, w); rows[3] = rows[2]; break;
            }
            // One guard byte after the line: neither kernel may touch it.
            Bytes portable(bytes + 1, 0xA5), vector(bytes + 1, 0xA5);
            rst_taps_rows_portable(rows, w, portable.data(), bytes);
            rst_taps_rows_sse2(rows, w, vector.data(), bytes);
            ASSERT_EQ(portable, vector) << bytes << " bytes at offset " << offset;
            EXPECT_EQ(vector.back(), 0xA5);
        }
}

// The same for the width stages' kernels: random lines read through tables the stages' own
// make_table builds, for every pixel size and tap count.
template <int PixelBytes, int Taps>
void expect_columns_match(std::mt19937& rng) {
    for (uint32_t from : {1u, 2u, 7u, 33u})
        for (int32_t to : {1, 5, -9, 40, -67}) {
            std::vector<int32_t> table;
            const bool built = Taps == 3 ? RstScaleWidth2D::make_table(from, to, PixelBytes, table)
                                         : (rng() & 1 ? RstScaleWidthCC::make_table(from, to, PixelBytes, table)
                                                      : RstScaleWidthBS::make_table(from, to, PixelBytes, table));
            ASSERT_TRUE(built);
            Bytes line((from + 4) * PixelBytes + kRstTapsColumnsSlack);
            for (unsigned char& b : line) b = static_cast<unsigned char>(rng() % 3 ? rng() : (rng() & 1) * 255);
            const uint32_t pixels = uint32_t(std::abs(to));
            Bytes portable(pixels * PixelBytes + 1, 0xA5), vector(pixels * PixelBytes + 1, 0xA5);
            rst_taps_columns_portable<PixelBytes, Taps>(line.data(), table.data(), portable.data(), pixels);
            rst_taps_columns_sse2<PixelBytes, Taps>(line.data(), table.data(), vector.data(), pixels);
            ASSERT_EQ(portable, vector) << PixelBytes << " bytes, " << Taps << " taps, " << from << " to " << to;
            EXPECT_EQ(vector.back(), 0xA5);
        }
}

TEST(KernelWeights, TheVectorColumnKernelsMatchThePortableOnes) {
    if (rst_cpu_simd_level() < kRstSimdSse2) GTEST_SKIP() << "no SSE2 here";
    std::mt19937 rng(15);
    expect_columns_match<1, 3>(rng);
    expect_columns_match<3, 3>(rng);
    expect_columns_match<4, 3>(rng);
    expect_columns_match<1, 4>(rng);
    expect_columns_match<3, 4>(rng);
    expect_columns_match<4, 4>(rng);
}

TEST(KernelScalers, WorkedLinesAlongALineAndDownAColumn) {
    const Bytes alternate = {0, 255, 0, 255, 0, 255, 0, 255};
    const struct {
        const char* method;
        Bytes in;
        int32_t to;
        Bytes want;
    } cases[] = {
        {"cc", alternate, 16, {0, 76, 227, 215, 40, 40, 215, 215, 40, 40, 215, 215, 40, 28, 179, 255}},
        {"bs", alternate, 16, {18, 80, 156, 157, 98, 98, 157, 157, 98, 98, 157, 157, 98, 99, 175, 237}},
        {"2d", alternate, 16, {0, 40, 239, 239, 16, 16, 239, 239, 16, 16, 239, 239, 16, 16, 215, 255}},
        {"2d", {0, 40, 80, 120, 160, 200, 240, 250}, 4, {20, 100, 180, 246}},
        {"cc", {10, 20, 30, 40}, -4, {40, 30, 20, 10}},
        {"2d", {10, 20, 30, 40}, -4, {40, 30, 20, 10}},
        // The B-spline blends even on pixel centres, so its -W is no exact mirror.
        {"bs", {10, 20, 30, 40}, -4, {38, 30, 20, 12}},
    };
    for (const auto& c : cases) {
        const Method& m = method(c.method);
        EXPECT_EQ(across(c.in, m.front, c.to), c.want) << c.method << " to " << c.to;
        if (c.to > 0) {
            EXPECT_EQ(down(c.in, m.front, uint32_t(c.to)), c.want) << c.method << " down to " << c.to;
        }
    }
}

TEST(KernelScalers, MinusTheWidthIsTheExactMirrorForCubicAndQuadratic) {
    std::mt19937 rng(11);
    for (const char* name : {"cc", "2d"})
        for (int samples : {1, 3, 4}) {
            const RstHeader h = image_header(13, 3, 8, samples);
            const std::vector<Bytes> lines = random_lines(h, rng());
            const std::vector<Bytes> out = through(h, lines, [&](RstRead* s) { return method(name).front(s, -13, 3); });
            ASSERT_EQ(out.size(), lines.size());
            for (size_t y = 0; y < lines.size(); ++y)
                for (uint32_t x = 0; x < 13; ++x)
                    for (int k = 0; k < samples; ++k)
                        EXPECT_EQ(out[y][x * samples + k], lines[y][(12 - x) * samples + k]) << name << " " << samples;
        }
}

TEST(KernelScalers, TheLineWindowReadsEachSourceLineOnceInOrder) {
    for (const Method& m : kMethods) {
        // Halving ten lines: the last output line lies on the edge of lines 8 and 9, so it
        // weighs lines 7, 8, 9 and the copy of 9 (the quadratic kernel: 8, 9 and the copy).
        Bytes column(10, 0);
        column[7] = 30, column[8] = 200, column[9] = 90;
        const Bytes got = down(column, m.front, 5);
        ASSERT_EQ(got.size(), 5u) << m.name;
        int32_t w[4];
        m.name == std::string("2d") ? RstQuadraticKernel::across(0, w) : RstCubicConvolutionKernel::across(2048, w);
        if (m.name == std::string("bs")) RstBSplineKernel::down(2048, w);
        const int32_t v = m.name == std::string("2d") ? w[0] * 200 + w[1] * 90 + w[2] * 90
                                                       : w[0] * 30 + w[1] * 200 + w[2] * 90 + w[3] * 90;
        EXPECT_EQ(got[4], std::clamp((v + 2048) >> 12, 0, 255)) << m.name;

        for (uint32_t to : {5u, 3u, 17u, 40u}) {
            std::vector<Bytes> lines;
            for (int y = 0; y < 40; ++y) lines.push_back({static_cast<unsigned char>(y * 5)});
            LineSource* src = LineSource::create(image_header(1, 40, 8, 1), lines);
            RstRead* r = m.height(src, to);
            const size_t produced = drain(r).size();
            EXPECT_EQ(produced, to) << m.name;
            for (size_t i = 1; i < src->read_lines.size(); ++i)
                EXPECT_GT(src->read_lines[i], src->read_lines[i - 1]) << m.name << " to " << to;
            EXPECT_LE(src->read_lines.back(), 39);
            // A reduction by more than the window skips what it passes over.
            if (to == 3) {
                EXPECT_GT(src->skips, 0) << m.name;
            }
            r->release();
        }
    }
}

TEST(KernelScalers, OneLineAndConstantImagesStayAsTheyAre) {
    std::mt19937 rng(5);
    for (const Method& m : kMethods)
        for (const auto& size : {std::pair<int32_t, uint32_t>{23, 7}, {5, 2}, {-9, 1}, {31, 30}}) {
            // One source line: every output line comes from copies of it.
            const RstHeader one = image_header(9, 1, 8, 3);
            const std::vector<Bytes> line = random_lines(one, rng());
            const std::vector<Bytes> widened = through(one, line, [&](RstRead* s) { return m.width(s, size.first); });
            const std::vector<Bytes> tall = through(one, line, [&](RstRead* s) { return m.front(s, size.first, size.second); });
            ASSERT_EQ(tall.size(), size.second) << m.name;
            for (const Bytes& l : tall) EXPECT_EQ(l, widened.at(0)) << m.name;
            // A constant image stays that constant at any size.
            const unsigned char value = static_cast<unsigned char>(rng());
            const RstHeader h = image_header(9, 6, 8, 1);
            const std::vector<Bytes> out = through(h, std::vector<Bytes>(6, Bytes(9, value)),
                                                   [&](RstRead* s) { return m.front(s, size.first, size.second); });
            ASSERT_EQ(out.size(), size.second);
            for (const Bytes& l : out) EXPECT_EQ(l, Bytes(size_t(std::abs(size.first)), value)) << m.name << " " << int(value);
        }
}

TEST(KernelScalers, OwnSizesHandBackTheSourceAndOneAxisMakesOneStage) {
    const RstHeader h = image_header(6, 4, 8, 1);
    const std::vector<Bytes> lines(4, Bytes(6, 1));
    for (const Method& m : kMethods) {
        LineSource* src = LineSource::create(h, lines);
        EXPECT_EQ(m.front(src, 6, 4), src) << m.name;
        EXPECT_EQ(m.width(src, 6), src);
        EXPECT_EQ(m.height(src, 4), src);
        src->release();
        const struct {
            int32_t w;
            uint32_t h;
            int depth;  // stages between the result and the source
        } sizes[] = {{12, 4, 1}, {-6, 4, 1}, {6, 9, 1}, {3, 2, 2}, {12, 9, 2}};
        for (const auto& size : sizes) {
            src = LineSource::create(h, lines);
            RstRead* r = m.front(src, size.w, size.h);
            const RstHeader out(r);
            EXPECT_EQ(out.width, uint32_t(std::abs(size.w)));
            EXPECT_EQ(out.height, size.h);
            RstRoot* below = r;
            for (int d = 0; d < size.depth; ++d) below = below->inputs().front();
            EXPECT_EQ(below, src) << m.name << " " << size.w << "x" << size.h;
            // Shrinking in height: the height stage reads the source, the width stage it.
            if (size.depth == 2) {
                const bool height_first = size.h < 4;
                EXPECT_EQ(RstHeader(static_cast<RstRead*>(r->inputs().front())).height, height_first ? size.h : 4u);
            }
            EXPECT_EQ(drain(r).size(), size.h);
            r->release();
        }
    }
}

TEST(KernelScalers, AShortSourceReadEndsTheOutputAndResetRepeatsIt) {
    const RstHeader h = image_header(7, 6, 8, 1);
    const std::vector<Bytes> lines = random_lines(h, 9);
    for (const Method& m : kMethods) {
        // The source gives 3 of its 6 lines: nothing is made up past them.
        LineSource* across_src = LineSource::create(h, lines, 0, 3);
        RstRead* w = m.width(across_src, 11);
        EXPECT_EQ(drain(w).size(), 3u) << m.name;
        w->release();
        LineSource* down_src = LineSource::create(h, lines, 0, 3);
        RstRead* d = m.height(down_src, 12);
        const size_t n = drain(d).size();
        EXPECT_GT(n, 0u);
        EXPECT_LT(n, 12u) << m.name;
        d->release();
        // A line of the wrong size is a short read too.
        std::vector<Bytes> bad = lines;
        bad[0].pop_back();
        EXPECT_TRUE(through(h, bad, [&](RstRead* s) { return m.width(s, 3); }).empty()) << m.name;
        EXPECT_TRUE(through(h, bad, [&](RstRead* s) { return m.height(s, 2); }).empty()) << m.name;
        // reset: the same lines again.
        LineSource* src = LineSource::create(h, lines);
        RstRead* r = m.front(src, -10, 4);
        const std::vector<Bytes> first = drain(r);
        r->reset();
        EXPECT_EQ(drain(r), first) << m.name;
        r->release();
    }
}

TEST(KernelScalers, CreatesRefuseWhatTheyCannotScale) {
    auto mapped = [] {
        RstHeader h = image_header(4, 2, 8, 1);
        h.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
        return h;
    };
    const struct {
        RstHeader h;
        bool width_ok, height_ok;
    } layouts[] = {
        {image_header(4, 2, 8, 2), false, true},  // the height stage takes any samples per pixel
        {image_header(4, 2, 16, 1), false, false},
        {image_header(4, 2, 1, 1), false, false},
        {image_header(4, 2, 1, 1, RST_ENCODE_RUN_LIST), false, false},
        {mapped(), false, false},
    };
    for (const Method& m : kMethods) {
        EXPECT_EQ(thrown_status([&] { m.front(nullptr, 4, 4); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(rst_context()->last_text(), m.front_text);
        const RstHeader gray = image_header(4, 2, 8, 3);
        for (const auto& size : {std::pair<int32_t, uint32_t>{0, 3}, {3, 0}}) {
            EXPECT_EQ(refusal(gray, [&](RstRead* s) { return m.front(s, size.first, size.second); }), RST_ERROR_ARGUMENT);
            EXPECT_EQ(rst_context()->last_text(), m.front_text);
        }
        EXPECT_EQ(thrown_status([&] { m.width(nullptr, 4); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(rst_context()->last_text(), m.width_text);
        EXPECT_EQ(thrown_status([&] { m.height(nullptr, 4); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(rst_context()->last_text(), m.height_text);
        for (const auto& l : layouts) {
            // The width stage checks the layout whatever the width, even the source's own.
            EXPECT_EQ(refusal(l.h, [&](RstRead* s) { return m.width(s, 4); }), l.width_ok ? 1 : RST_ERROR_UNSUITABLE) << m.name;
            if (!l.width_ok) {
                EXPECT_EQ(rst_context()->last_text(), m.width_text);
            }
            EXPECT_EQ(refusal(l.h, [&](RstRead* s) { return m.height(s, 5); }), l.height_ok ? 1 : RST_ERROR_UNSUITABLE) << m.name;
            if (!l.height_ok) {
                EXPECT_EQ(rst_context()->last_text(), m.height_text);
            }
        }
        // Sizes whose 12-bit positions cannot be held.
        for (int32_t w : {int32_t(1) << 19, -(int32_t(1) << 19)})
            EXPECT_EQ(refusal(gray, [&](RstRead* s) { return m.width(s, w); }), RST_ERROR_ARGUMENT) << m.name;
        EXPECT_EQ(refusal(gray, [&](RstRead* s) { return m.height(s, uint32_t(1) << 19); }), RST_ERROR_ARGUMENT) << m.name;
        EXPECT_EQ(refusal(image_header(uint32_t(1) << 19, 2, 8, 1), [&](RstRead* s) { return m.width(s, 5); }), RST_ERROR_ARGUMENT);
    }
}

struct ModelCase {
    const char* method;
    uint32_t w, h;
    int samples;
    int32_t tw;
    uint32_t th;
};

TEST(KernelScalers, EveryDepthEqualsTheModelOnRandomImages) {
    std::vector<ModelCase> cases;
    for (const char* m : {"cc", "bs", "2d"}) {
        for (int samples : {1, 3, 4}) {
            cases.push_back({m, 37, 13, samples, 81, 29});    // enlarging both ways
            cases.push_back({m, 37, 13, samples, -81, 29});   // mirrored
            cases.push_back({m, 53, 41, samples, 19, 11});    // reducing both ways (height first)
            cases.push_back({m, 53, 41, samples, -53, 41});   // the mirror alone
            cases.push_back({m, 29, 35, samples, -11, 61});   // narrower and taller
            cases.push_back({m, 31, 47, samples, 77, 9});     // wider and shorter
        }
        // The height stage takes any samples per pixel (the front end, through its width
        // stage, only 1, 3 and 4).
        cases.push_back({m, 17, 23, 2, 17, 51});
        cases.push_back({m, 17, 23, 5, 17, 7});
        cases.push_back({m, 1, 9, 1, 7, 3});
        cases.push_back({m, 9, 1, 3, 5, 4});
    }
    ModelBatch model("kernels");
    std::vector<Bytes> got;
    std::mt19937 rng(21);
    for (size_t i = 0; i < cases.size(); ++i) {
        const ModelCase& c = cases[i];
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        const std::vector<Bytes> lines = random_lines(h, rng());
        const Method& m = method(c.method);
        const bool height_only = c.samples == 2 || c.samples == 5;
        got.push_back(flat(through(h, lines, [&](RstRead* s) { return height_only ? m.height(s, c.th) : m.front(s, c.tw, c.th); })));
        model.add("k" + std::to_string(i), "scale",
                  std::string(c.method) + " " + std::to_string(c.w) + " " + std::to_string(c.h) + " " +
                      std::to_string(c.samples) + " " + std::to_string(c.tw) + " " + std::to_string(c.th),
                  flat(lines));
    }
    ASSERT_TRUE(model.run());
    for (size_t i = 0; i < cases.size(); ++i) {
        const ModelCase& c = cases[i];
        EXPECT_EQ(got[i], model.out("k" + std::to_string(i)))
            << c.method << " " << c.w << "x" << c.h << "x" << c.samples << " to " << c.tw << "x" << c.th;
    }
}

// ImageMagick's Keys cubic (b = 0, c = 1 is a = -1) and cubic B-spline on the same
// enlargements. It renormalises its weights where they reach past the image instead of
// repeating the edge pixel, so only pixels whose taps all lie inside are compared; the two
// passes' roundings and our weights summing to up to 4098 allow 2 levels.
TEST(KernelScalers, EnlargementsLieWithinTwoLevelsOfImageMagicksKernels) {
    const struct {
        const char* method;
        uint32_t w, h;
        int samples;
        uint32_t tw, th;
    } cases[] = {
        {"cc", 41, 23, 1, 97, 61}, {"cc", 29, 31, 3, 64, 100}, {"bs", 41, 23, 1, 97, 61}, {"bs", 29, 31, 3, 64, 100},
    };
    const std::filesystem::path dir = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "magick";
    std::filesystem::create_directories(dir);
    std::vector<std::vector<Bytes>> got;
    std::string cmd = "convert";
    std::mt19937 rng(4);
    bool spline = false;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        // Smooth content: noise would only measure the two kernels' rounding of extremes.
        std::vector<Bytes> lines(c.h, Bytes(size_t(c.w) * c.samples));
        const double fx = 0.2 + 0.1 * double(rng() % 5), fy = 0.15 + 0.1 * double(rng() % 5);
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w * uint32_t(c.samples); ++x)
                lines[y][x] = static_cast<unsigned char>(127.5 + 120 * std::sin(fx * double(x / c.samples) + fy * y + x % c.samples));
        const Bytes pixels = flat(lines);
        m714e::test::put(dir / ("m" + std::to_string(i) + ".in"), std::string(pixels.begin(), pixels.end()));
        got.push_back(through(h, lines, [&](RstRead* s) { return method(c.method).front(s, int32_t(c.tw), c.th); }));
        const std::string kind = c.samples == 1 ? "gray:" : "rgb:";
        if (std::string(c.method) == "bs" && !spline) {
            cmd += " +define filter:b +define filter:c -filter Spline";
            spline = true;
        } else if (i == 0) {
            cmd += " -filter Cubic -define filter:b=0 -define filter:c=1";
        }
        cmd += " -size " + std::to_string(c.w) + "x" + std::to_string(c.h) + " -depth 8 " + kind + "'" +
               (dir / ("m" + std::to_string(i) + ".in")).string() + "' -resize " + std::to_string(c.tw) + "x" +
               std::to_string(c.th) + "! -write " + kind + "'" + (dir / ("m" + std::to_string(i) + ".out")).string() +
               "' +delete";
    }
    cmd += " -size 1x1 xc:black null:";
    ASSERT_EQ(m714e::test::shell(cmd), 0) << cmd;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string theirs = m714e::test::slurp(dir / ("m" + std::to_string(i) + ".out"));
        ASSERT_EQ(theirs.size(), size_t(c.tw) * c.th * c.samples) << i;
        // Output pixel m samples source position (m + 1/2) × S / T - 1/2; taps floor - 1 to floor + 2.
        auto inside = [](uint32_t m, uint32_t s, uint32_t t) {
            const double x = (m + 0.5) * s / t - 0.5;
            return std::floor(x) - 1 >= 0 && std::floor(x) + 2 <= s - 1;
        };
        int compared = 0, worst = 0;
        for (uint32_t y = 0; y < c.th; ++y) {
            if (!inside(y, c.h, c.th)) continue;
            for (uint32_t x = 0; x < c.tw; ++x) {
                if (!inside(x, c.w, c.tw)) continue;
                for (int k = 0; k < c.samples; ++k) {
                    const size_t at = (size_t(y) * c.tw + x) * c.samples + k;
                    const int d = std::abs(int(got[i][y][size_t(x) * c.samples + k]) - int(static_cast<unsigned char>(theirs[at])));
                    worst = std::max(worst, d);
                    ++compared;
                }
            }
        }
        EXPECT_GT(compared, int(c.tw * c.th * c.samples / 2)) << i;
        EXPECT_LE(worst, 2) << c.method << " case " << i;
    }
}

}  // namespace
