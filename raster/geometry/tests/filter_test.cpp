// The filter frame (kernels, the rows a window sees at the image's edges, skip and reset of
// single- and multi-source filters), the convolution, average and Sobel filters on worked
// values, and random images against scipy.ndimage.
#include <algorithm>
#include <random>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "RstColormap.h"
#include "RstConvolutionFilter.h"
#include "RstFilter.h"
#include "RstSimd.h"
#include "RstSobelFilter.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

// Records the whole ring rows of every line it reads; the output line is the window's centre
// column of the origin row.
template <int N>
class WindowProbe final : public RstFilter<N> {
public:
    static WindowProbe* create(RstRead* source, const RstFilterWindow& window, const unsigned char* fill) {
        RstCreateGuard guard(source);
        return rst_create_end(new WindowProbe(source, window, fill), guard);
    }
    int read(unsigned char* line) override {
        if (this->delivered_ >= this->height_ || !this->ring_->advance()) return 0;
        std::vector<Bytes> rows;
        for (uint32_t r = 0; r < this->ring_->kernel_height(); ++r) {
            const unsigned char* row = this->ring_->line(r);
            rows.emplace_back(row, row + this->ring_->line_length());
        }
        seen.push_back(rows);
        const unsigned char* origin = this->ring_->line(this->ring_->origin_y()) + this->ring_->origin_x() * N;
        std::copy(origin, origin + this->width_ * N, line);
        ++this->delivered_;
        return int(this->width_ * N);
    }
    std::vector<std::vector<Bytes>> seen;

private:
    using RstFilter<N>::RstFilter;
};

// The sum of the sources' pixels under the window's origin, one source after another.
class SumOfSources final : public RstFilterMaskRef {
public:
    static SumOfSources* create(const std::vector<RstRead*>& sources, const RstFilterWindow& window) {
        RstCreateGuard guard(sources[0], sources[1]);
        return rst_create_end(new SumOfSources(sources, window), guard);
    }
    int read(unsigned char* line) override {
        if (delivered_ >= height_ || !rings_->advance()) return 0;
        for (uint32_t x = 0; x < width_; ++x) {
            unsigned sum = 0;
            for (size_t i = 0; i < rings_->count(); ++i) sum += rings_->ring(i).line(window_.origin_y)[x + window_.origin_x];
            line[x] = uint8_t(sum);
        }
        ++delivered_;
        return int(line_size_);
    }

private:
    using RstFilterMaskRef::RstFilterMaskRef;
};

// Pixel (x, y) of a one-sample image is 10 y + x + 1, so every window byte names its pixel.
std::vector<Bytes> named(uint32_t w, uint32_t h) {
    std::vector<Bytes> lines(h, Bytes(w));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) lines[y][x] = uint8_t(10 * y + x + 1);
    return lines;
}

// The line with its margins, as the ring holds it: m pixels of `left` and `right` around it.
Bytes widened(const Bytes& line, unsigned char left, unsigned char right, size_t m) {
    Bytes out(m, left);
    out.insert(out.end(), line.begin(), line.end());
    out.insert(out.end(), m, right);
    return out;
}

TEST(RstKernel, SetCopiesAndRefuses) {
    const int32_t w9[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    RstKernel k;
    k.set(3, 3, 1, 1, w9);
    for (auto bad : {std::array<uint32_t, 4>{3, 3, 3, 1}, {3, 3, 1, 3}, {0, 3, 0, 0}, {3, 0, 0, 0}}) {
        EXPECT_EQ(thrown_status([&] { k.set(bad[0], bad[1], bad[2], bad[3], w9); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(k.width, 3u);
        EXPECT_EQ(k.origin_x, 1u);
        EXPECT_EQ(k.weight(2, 2), 9);
    }
    EXPECT_EQ(thrown_status([&] { k.set(1, 1, 0, 0, nullptr); }), RST_ERROR_ARGUMENT);
    RstKernel copy(k);
    const int32_t one = 4096;
    copy.set(1, 1, 0, 0, &one);
    EXPECT_EQ(k.weight(1, 1), 5);
    EXPECT_EQ(copy.weight(0, 0), 4096);
    EXPECT_NE(copy.weights(), k.weights());
    EXPECT_EQ(thrown_status([] { RstKernel empty; RstKernel again(empty); }), RST_ERROR_ARGUMENT);
}

TEST(RstFilter, RowsTheWindowSeesAtTheEdges) {
    const std::vector<Bytes> lines = named(3, 3);
    const unsigned char zero = 0;
    // 3 × 3 centred: outline copy repeats the first and last lines and the edge pixels;
    // constant fill 0 sees 0 beyond every edge.
    for (bool fill : {false, true}) {
        LineSource* src = LineSource::create(image_header(3, 3, 8, 1), lines);
        WindowProbe<1>* p = WindowProbe<1>::create(src, {3, 3, 1, 1}, fill ? &zero : nullptr);
        drain(p);
        ASSERT_EQ(p->seen.size(), 3u);
        auto row = [&](int y) {
            if (fill && (y < 0 || y > 2)) return Bytes(5, 0);
            const Bytes& l = lines[size_t(std::clamp(y, 0, 2))];
            return fill ? widened(l, 0, 0, 1) : widened(l, l.front(), l.back(), 1);
        };
        for (int y = 0; y < 3; ++y)
            for (int r = 0; r < 3; ++r) EXPECT_EQ(p->seen[size_t(y)][size_t(r)], row(y + r - 1)) << "fill " << fill << " line " << y << " row " << r;
        p->release();
    }
    // 2 lines under a 5-high window with origin 2: the rows below are the last line or the fill.
    for (bool fill : {false, true}) {
        LineSource* src = LineSource::create(image_header(2, 2, 8, 1), named(2, 2));
        WindowProbe<1>* p = WindowProbe<1>::create(src, {1, 5, 0, 2}, fill ? &zero : nullptr);
        drain(p);
        ASSERT_EQ(p->seen.size(), 2u);
        const Bytes l0 = {1, 2}, l1 = {11, 12}, none = {0, 0};
        const std::vector<Bytes> want0 = fill ? std::vector<Bytes>{none, none, l0, l1, none} : std::vector<Bytes>{l0, l0, l0, l1, l1};
        const std::vector<Bytes> want1 = fill ? std::vector<Bytes>{none, l0, l1, none, none} : std::vector<Bytes>{l0, l0, l1, l1, l1};
        EXPECT_EQ(p->seen[0], want0) << "fill " << fill;
        EXPECT_EQ(p->seen[1], want1) << "fill " << fill;
        p->release();
    }
}

TEST(RstFilter, SkipResetAndLineSize) {
    LineSource* src = LineSource::create(image_header(4, 5, 8, 1), named(4, 5));
    WindowProbe<1>* p = WindowProbe<1>::create(src, {3, 3, 1, 1}, nullptr);
    Bytes line(4);
    EXPECT_EQ(p->skip(2), 2);
    ASSERT_EQ(p->read(line.data()), 4);
    EXPECT_EQ(line, named(4, 5)[2]);
    EXPECT_EQ(p->skip(10), 2);
    EXPECT_EQ(p->read(line.data()), 0);
    p->reset();
    ASSERT_EQ(p->read(line.data()), 4);
    EXPECT_EQ(line, named(4, 5)[0]);
    EXPECT_EQ(src->resets, 1);
    p->release();
    LineSource* rgb = LineSource::create(image_header(100, 2, 8, 3), {});
    WindowProbe<3>* wide = WindowProbe<3>::create(rgb, {3, 3, 1, 1}, nullptr);
    EXPECT_EQ(wide->read_size(), 300);
    wide->release();
}

TEST(RstFilterMaskRef, SkipAndResetMoveEveryRing) {
    const RstHeader h = image_header(3, 6, 8, 1);
    LineSource* a = LineSource::create(h, named(3, 6));
    LineSource* b = LineSource::create(h, named(3, 6));
    SumOfSources* s = SumOfSources::create({a, b}, {3, 3, 1, 1});
    Bytes line(3);
    EXPECT_EQ(s->skip(3), 3);
    ASSERT_EQ(s->read(line.data()), 3);
    EXPECT_EQ(line, (Bytes{62, 64, 66}));
    EXPECT_EQ(s->skip(9), 2);
    EXPECT_EQ(s->read(line.data()), 0);
    s->reset();
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);
    ASSERT_EQ(s->read(line.data()), 3);
    EXPECT_EQ(line, (Bytes{2, 4, 6}));
    s->release();
}

RstKernel kernel(uint32_t w, uint32_t h, uint32_t ox, uint32_t oy, std::vector<int32_t> weights) {
    RstKernel k;
    k.set(w, h, ox, oy, weights.data());
    return k;
}

std::vector<Bytes> filtered(const RstHeader& h, const std::vector<Bytes>& lines, const std::function<RstRead*(RstRead*)>& create) {
    LineSource* src = LineSource::create(h, lines);
    RstRead* r = create(src);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

TEST(RstConvolutionFilter, SumsBackToEightBits) {
    struct Case {
        int32_t weight;
        unsigned char pixel;
        bool absolute;
        int want;
    } cases[] = {
        {2047, 1, false, 0},   {2048, 1, false, 1},     {1044479, 1, false, 255}, {1044480, 1, false, 255},
        {-1, 1, false, 0},     {-2048, 1, true, 1},     {-2047, 1, true, 0},      {-5000000, 1, true, 255},
        {0, 9, true, 0},       {6000, 100, true, 146},
        // Sums beyond 32 bits are taken in 64 and clamped.
        {INT32_MAX, 255, false, 255}, {INT32_MIN, 255, false, 0}, {INT32_MIN, 255, true, 255},
    };
    for (const Case& c : cases) {
        const RstKernel k = kernel(1, 1, 0, 0, {c.weight});
        const std::vector<Bytes> out = filtered(image_header(1, 1, 8, 1), {{c.pixel}},
                                                [&](RstRead* s) { return RstConvolutionFilterN<1>::create(s, k, c.absolute); });
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0][0], c.want) << c.weight << " × " << int(c.pixel) << (c.absolute ? " absolute" : "");
    }
    const RstKernel flat = kernel(3, 3, 1, 1, std::vector<int32_t>(9, 455));
    EXPECT_EQ(filtered(image_header(4, 3, 8, 1), std::vector<Bytes>(3, Bytes(4, 200)),
                       [&](RstRead* s) { return RstConvolutionFilter::create(s, flat); }),
              std::vector<Bytes>(3, Bytes(4, 200)));
    const RstKernel smooth = kernel(3, 1, 1, 0, {1024, 2048, 1024});
    auto smoothed = [&](const Bytes& l) {
        return filtered(image_header(uint32_t(l.size()), 1, 8, 1), {l}, [&](RstRead* s) { return RstConvolutionFilter::create(s, smooth); })[0];
    };
    EXPECT_EQ(smoothed({0, 0, 255, 0, 0}), (Bytes{0, 64, 128, 64, 0}));
    EXPECT_EQ(smoothed({255, 0, 0}), (Bytes{191, 64, 0}));  // the first pixel counted twice
    // A red edge leaves green and blue as they were.
    const Bytes rgb = {0, 50, 90, 0, 50, 90, 255, 50, 90, 255, 50, 90};
    const std::vector<Bytes> out = filtered(image_header(4, 1, 8, 3), {rgb}, [&](RstRead* s) { return RstConvolutionFilter::create(s, smooth); });
    EXPECT_EQ(out[0], (Bytes{0, 50, 90, 64, 50, 90, 191, 50, 90, 255, 50, 90}));
}

TEST(RstConvolutionFilter, IdentityAndRefusals) {
    const RstKernel identity = kernel(1, 1, 0, 0, {4096});
    LineSource* bits = LineSource::create(image_header(8, 2, 1, 1), {});
    EXPECT_EQ(RstConvolutionFilterN<1>::create(bits, identity, false), bits);
    EXPECT_EQ(thrown_status([&] { RstConvolutionFilter::create(bits, identity); }), RST_ERROR_UNSUITABLE);
    bits->release();
    RstHeader palette = image_header(4, 4, 8, 1);
    palette.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    const RstKernel k3 = kernel(3, 1, 1, 0, {1, 2, 1});
    struct Case {
        const char* name;
        RstHeader h;
        std::function<RstRead*(RstRead*)> create;
        int status;
    } cases[] = {
        {"no weights", image_header(4, 4, 8, 1), [](RstRead* s) { return RstConvolutionFilter::create(s, RstKernel()); }, RST_ERROR_ARGUMENT},
        {"colour map", palette, [&](RstRead* s) { return RstConvolutionFilter::create(s, k3); }, RST_ERROR_UNSUITABLE},
        {"2 samples", image_header(4, 4, 8, 2), [&](RstRead* s) { return RstConvolutionFilter::create(s, k3); }, RST_ERROR_COMBINATION},
        {"class for 3 on 1", image_header(4, 4, 8, 1), [&](RstRead* s) { return RstConvolutionFilterN<3>::create(s, k3, false); }, RST_ERROR_UNSUITABLE},
        {"average 2 samples", image_header(4, 4, 8, 2), [](RstRead* s) { return RstAverageFilter::create(s, {3, 3, 1, 1}, nullptr); }, RST_ERROR_COMBINATION},
        {"average width 0", image_header(4, 4, 8, 1), [](RstRead* s) { return RstAverageFilter::create(s, {0, 3, 0, 1}, nullptr); }, RST_ERROR_ARGUMENT},
        {"average origin outside", image_header(4, 4, 8, 1), [](RstRead* s) { return RstAverageFilter::create(s, {3, 3, 1, 3}, nullptr); }, RST_ERROR_ARGUMENT},
        {"average 16-bit", image_header(4, 4, 16, 1), [](RstRead* s) { return RstAverageFilter::create(s, {3, 3, 1, 1}, nullptr); }, RST_ERROR_UNSUITABLE},
        {"Sobel colour map", palette, [](RstRead* s) { return RstSobelFilter3x3::create(s, 1); }, RST_ERROR_UNSUITABLE},
        {"Sobel 3 samples", image_header(4, 4, 8, 3), [](RstRead* s) { return RstSobelFilter3x3Vertical::create(s); }, RST_ERROR_UNSUITABLE},
    };
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { c.create(src); }), c.status) << c.name;
        src->release();
    }
    EXPECT_EQ(thrown_status([&] { RstConvolutionFilter::create(nullptr, k3); }), RST_ERROR_ARGUMENT);
    EXPECT_EQ(thrown_status([] { RstSobelFilter3x3::create(nullptr, 0); }), RST_ERROR_ARGUMENT);
    LineSource* gray = LineSource::create(image_header(4, 4, 8, 1), {});
    EXPECT_EQ(RstAverageFilter::create(gray, {1, 1, 0, 0}, nullptr), gray);
    gray->release();
}

TEST(RstAverageFilter, WindowMeans) {
    const std::vector<Bytes> bars(3, Bytes{0, 255, 0});
    EXPECT_EQ(filtered(image_header(3, 3, 8, 1), bars, [](RstRead* s) { return RstAverageFilter::create(s, {3, 3, 1, 1}, nullptr); }),
              std::vector<Bytes>(3, Bytes(3, 85)));
    // 2 × 2 from the origin reaches right and down: outline copy or the fill beyond the edges.
    const std::vector<Bytes> square = {{0, 40}, {80, 120}};
    const unsigned char zero = 0;
    EXPECT_EQ(filtered(image_header(2, 2, 8, 1), square, [](RstRead* s) { return RstAverageFilter::create(s, {2, 2, 0, 0}, nullptr); }),
              (std::vector<Bytes>{{60, 80}, {100, 120}}));
    EXPECT_EQ(filtered(image_header(2, 2, 8, 1), square, [&](RstRead* s) { return RstAverageFilter::create(s, {2, 2, 0, 0}, &zero); }),
              (std::vector<Bytes>{{60, 40}, {50, 30}}));
    // A one-line image reads its line once.
    LineSource* one = LineSource::create(image_header(3, 1, 8, 1), {{9, 9, 9}});
    RstRead* r = RstAverageFilter::create(one, {3, 3, 1, 1}, nullptr);
    EXPECT_EQ(drain(r), (std::vector<Bytes>{{9, 9, 9}}));
    EXPECT_EQ(one->reads, 1);
    r->release();
    // skip(5) then read gives the sixth line; reset starts over with fresh sums.
    const RstHeader h = image_header(7, 9, 8, 3);
    const std::vector<Bytes> lines = random_lines(h, 4);
    const std::vector<Bytes> all = filtered(h, lines, [](RstRead* s) { return RstAverageFilter::create(s, {3, 3, 1, 1}, nullptr); });
    LineSource* src = LineSource::create(h, lines);
    r = RstAverageFilter::create(src, {3, 3, 1, 1}, nullptr);
    Bytes line(21);
    EXPECT_EQ(r->skip(5), 5);
    ASSERT_EQ(r->read(line.data()), 21);
    EXPECT_EQ(line, all[5]);
    r->reset();
    EXPECT_EQ(drain(r), all);
    r->release();
}

// The 3 × 3 means taken in 32 bits are the exact rounded means (edges repeated): a row of every
// byte value over rows of random bytes and extremes, gray and RGB.
TEST(RstAverageFilter, ThreeByThreeMeansAreExact) {
    for (int samples : {1, 3}) {
        const uint32_t w = 2296, rows = 5;
        const RstHeader h = image_header(w, rows, 8, samples);
        std::mt19937 rng(9);
        std::vector<Bytes> lines(rows, Bytes(size_t(w) * samples));
        for (uint32_t y = 0; y < rows; ++y)
            for (size_t i = 0; i < lines[y].size(); ++i)
                lines[y][i] = static_cast<unsigned char>(y == 0 ? (i / samples) % 256 : rng() % 4 ? rng() : 255 * (rng() % 2));
        const std::vector<Bytes> out =
            filtered(h, lines, [](RstRead* s) { return RstAverageFilter::create(s, {3, 3, 1, 1}, nullptr); });
        const auto at = [&](int y, int x, int c) {
            y = std::clamp(y, 0, int(rows) - 1);
            x = std::clamp(x, 0, int(w) - 1);
            return int(lines[size_t(y)][size_t(x) * samples + size_t(c)]);
        };
        for (int y = 0; y < int(rows); ++y)
            for (int x = 0; x < int(w); ++x)
                for (int c = 0; c < samples; ++c) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) sum += at(y + dy, x + dx, c);
                    ASSERT_EQ(int(out[size_t(y)][size_t(x) * samples + size_t(c)]), (sum + 4) / 9)
                        << samples << " samples, line " << y << " pixel " << x;
                }
    }
}

TEST(RstSobelFilter3x3, EdgeMagnitudes) {
    // 1-bit, upper half 0, lower half 1: the horizontal filter answers on the two lines beside
    // the step, the vertical one nowhere.
    const std::vector<Bytes> halves = {{0x00}, {0x00}, {0xFF}, {0xFF}};
    const RstHeader bits = image_header(8, 4, 1, 1);
    EXPECT_EQ(filtered(bits, halves, [](RstRead* s) { return RstSobelFilter3x3::create(s, 1); }),
              (std::vector<Bytes>{Bytes(8, 0), Bytes(8, 255), Bytes(8, 255), Bytes(8, 0)}));
    EXPECT_EQ(filtered(bits, halves, [](RstRead* s) { return RstSobelFilter3x3::create(s, 0); }), std::vector<Bytes>(4, Bytes(8, 0)));
    struct Case {
        unsigned char left, right;
        unsigned char direction;
        Bytes want;
    } cases[] = {
        {100, 200, 0, {0, 255, 255, 0}}, {100, 150, 2, {0, 200, 200, 0}}, {100, 100, 0, {0, 0, 0, 0}},
        {100, 200, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> step(3, Bytes{c.left, c.left, c.right, c.right});
        EXPECT_EQ(filtered(image_header(4, 3, 8, 1), step, [&](RstRead* s) { return RstSobelFilter3x3::create(s, c.direction); }),
                  std::vector<Bytes>(3, c.want))
            << int(c.left) << " to " << int(c.right) << " direction " << int(c.direction);
    }
    LineSource* src = LineSource::create(image_header(4, 3, 8, 1), {});
    RstRead* r = RstSobelFilter3x3::create(src, 2);
    EXPECT_NE(dynamic_cast<RstSobelFilter3x3Vertical*>(r), nullptr);
    r->release();
}

// The python program's printed hex as bytes; the image is sys.argv[1] as a (H, W, S) array a.
Bytes scipy_output(const std::string& program, const RstHeader& h, const std::vector<Bytes>& lines) {
    const std::string path = fixture_path("filter_in.raw");
    std::ofstream file(path, std::ios::binary);
    for (const Bytes& l : lines) file.write(reinterpret_cast<const char*>(l.data()), std::streamsize(l.size()));
    file.close();
    std::ostringstream p;
    p << "import sys\nimport numpy as np\nfrom scipy import ndimage\n"
      << "W, H, S = " << h.width << ", " << h.height << ", " << h.samples_per_pixel << "\n"
      << "a = np.fromfile(sys.argv[1], np.uint8).reshape(H, W, S).astype(np.int64)\n"
      << program << "\nprint(np.asarray(out, np.uint8).tobytes().hex())\n";
    std::istringstream in(run_python(p.str(), path));
    std::string hex;
    in >> hex;
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

Bytes joined(const std::vector<Bytes>& lines) {
    Bytes all;
    for (const Bytes& l : lines) all.insert(all.end(), l.begin(), l.end());
    return all;
}

std::string python_list(const std::vector<int32_t>& v) {
    std::string s = "[";
    for (int32_t x : v) s += std::to_string(x) + ",";
    return s + "]";
}

TEST(RstSobelFilter3x3, VectorKernelsGiveThePortableBytes) {
    if (rst_cpu_simd_level() < kRstSimdAvx2) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(31);
    // Widths around the sixteen-pixel step and a page's line; rows at random, at 0 and 255
    // (the largest differences, clamped) and in flat runs.
    for (const size_t width : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(33), size_t(2480)}) {
        std::vector<unsigned char> rows[3];
        for (auto& r : rows) {
            r.resize(width + 2);
            for (size_t i = 0; i < r.size(); ++i) {
                const unsigned k = rng() % 4;
                r[i] = k == 0 ? 0 : k == 1 ? 255 : k == 2 && i > 0 ? r[i - 1] : static_cast<unsigned char>(rng());
            }
        }
        std::vector<unsigned char> got(width + 1, 7), want(width + 1, 7);
        kRstSobelKernelsAvx2.across(rows[0].data(), rows[2].data(), width, got.data());
        kRstSobelKernelsPortable.across(rows[0].data(), rows[2].data(), width, want.data());
        EXPECT_EQ(got, want) << "across, width " << width;
        kRstSobelKernelsAvx2.down(rows[0].data(), rows[1].data(), rows[2].data(), width, got.data());
        kRstSobelKernelsPortable.down(rows[0].data(), rows[1].data(), rows[2].data(), width, want.data());
        EXPECT_EQ(got, want) << "down, width " << width;
    }
}

TEST(RstFilters, RandomImagesAgainstScipy) {
    std::mt19937 rng(11);
    uint32_t seed = 90;
    // Convolution: integer correlation with the window's origin, then the 12-bit rounding.
    struct Conv {
        uint32_t w, h, kw, kh, ox, oy;
        int samples;
        bool absolute;
    } convs[] = {{31, 17, 3, 3, 1, 1, 1, false}, {20, 13, 5, 3, 0, 2, 3, true}, {9, 25, 2, 4, 1, 3, 4, false}, {40, 6, 1, 7, 0, 3, 1, true}};
    for (const Conv& c : convs) {
        SCOPED_TRACE("convolution " + std::to_string(c.kw) + "x" + std::to_string(c.kh));
        std::vector<int32_t> weights(c.kw * c.kh);
        for (int32_t& v : weights) v = int32_t(rng() % 4001) - 1500;
        const RstKernel k = kernel(c.kw, c.kh, c.ox, c.oy, weights);
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        const std::vector<Bytes> lines = random_lines(h, ++seed);
        std::ostringstream p;
        // scipy's origin o puts window column j over pixel x + j - k // 2 - o.
        p << "k = np.array(" << python_list(weights) << ", np.int64).reshape(" << c.kh << ", " << c.kw << ")\n"
          << "origin = (" << int(c.oy) - int(c.kh / 2) << ", " << int(c.ox) - int(c.kw / 2) << ")\n"
          << "s = np.stack([ndimage.correlate(a[:, :, i], k, mode='nearest', origin=origin) for i in range(S)], axis=2)\n"
          << (c.absolute ? "m = np.where(s > 0, (s + 2048) >> 12, (2048 - s) >> 12)\nout = np.where(s == 0, 0, np.minimum(m, 255))\n"
                         : "out = np.where(s >= 1044480, 255, np.clip((s + 2048) >> 12, 0, 255))\n");
        LineSource* src = LineSource::create(h, lines);
        RstRead* r = c.samples == 1   ? RstConvolutionFilterN<1>::create(src, k, c.absolute)
                     : c.samples == 3 ? RstConvolutionFilterN<3>::create(src, k, c.absolute)
                                      : RstConvolutionFilterN<4>::create(src, k, c.absolute);
        const Bytes ours = joined(drain(r));
        r->release();
        EXPECT_EQ(ours, scipy_output(p.str(), h, lines));
    }
    // Average: box sums with (sum + n / 2) / n, outline copy (nearest) or a constant fill.
    struct Avg {
        uint32_t w, h, ww, wh, ox, oy;
        int samples;
        int fill;  // -1: outline copy
    } avgs[] = {{23, 19, 3, 3, 1, 1, 1, -1}, {15, 12, 5, 2, 4, 0, 3, 77}, {10, 11, 4, 6, 1, 2, 4, -1}, {30, 8, 3, 3, 1, 1, 1, 0},
                // Windows as wide as the text detection's, and wider than the image.
                {70, 40, 31, 31, 15, 15, 1, 0}, {12, 9, 25, 7, 12, 3, 3, -1}};
    for (const Avg& c : avgs) {
        SCOPED_TRACE("average " + std::to_string(c.ww) + "x" + std::to_string(c.wh) + " fill " + std::to_string(c.fill));
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        const std::vector<Bytes> lines = random_lines(h, ++seed);
        const uint32_t n = c.ww * c.wh;
        std::ostringstream p;
        p << "origin = (" << int(c.oy) - int(c.wh / 2) << ", " << int(c.ox) - int(c.ww / 2) << ")\n"
          << "mode = " << (c.fill < 0 ? "dict(mode='nearest')" : "dict(mode='constant', cval=" + std::to_string(c.fill) + ")") << "\n"
          << "s = np.stack([np.rint(ndimage.uniform_filter(a[:, :, i].astype(float), (" << c.wh << ", " << c.ww
          << "), origin=origin, **mode) * " << n << ").astype(np.int64) for i in range(S)], axis=2)\n"
          << "out = (s + " << n / 2 << ") // " << n << "\n";
        const Bytes fill(size_t(c.samples), uint8_t(std::max(c.fill, 0)));
        const Bytes ours = joined(filtered(h, lines, [&](RstRead* s) {
            return RstAverageFilter::create(s, {c.ww, c.wh, c.ox, c.oy}, c.fill < 0 ? nullptr : fill.data());
        }));
        EXPECT_EQ(ours, scipy_output(p.str(), h, lines));
    }
    // Sobel: our horizontal filter is scipy's derivative down the image with the sign turned,
    // the vertical one across it; magnitudes clipped at 255.
    for (unsigned char direction : {0, 1}) {
        SCOPED_TRACE("Sobel direction " + std::to_string(direction));
        const RstHeader h = image_header(33, 21, 8, 1);
        const std::vector<Bytes> lines = random_lines(h, ++seed);
        std::ostringstream p;
        p << "out = np.minimum(np.abs(ndimage.sobel(a[:, :, 0], axis=" << (direction == 1 ? 0 : 1) << ", mode='nearest')), 255)\n";
        const Bytes ours = joined(filtered(h, lines, [&](RstRead* s) { return RstSobelFilter3x3::create(s, direction); }));
        EXPECT_EQ(ours, scipy_output(p.str(), h, lines));
    }
}

}  // namespace
