// Nearest-neighbour scaling and the scaling frame: which stage reads the source, requests that
// change nothing, refusals and size limits, the index and line rules on small cases, run lists
// through the height stages, and random images against a numpy model of the fixed-point rule
// and against PIL's resize(NEAREST).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "RstScaleNN.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

// An 8-bit image whose pixel (x, y) is x + 16 y, so every output pixel names its source.
std::vector<Bytes> named_lines(uint32_t w, uint32_t h) {
    std::vector<Bytes> lines(h, Bytes(w));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) lines[y][x] = uint8_t(x + 16 * y);
    return lines;
}

std::vector<Bytes> scale(const RstHeader& h, const std::vector<Bytes>& lines, int32_t width, uint32_t height) {
    LineSource* src = LineSource::create(h, lines);
    RstRead* r = RstScaleNN::create(src, width, height);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

TEST(RstScaleWidthNN, SourcePixelUnderEachCentre) {
    struct Case {
        uint32_t from;
        int32_t to;
        Bytes want;
    } cases[] = {
        {5, 2, {1, 3}}, {2, 5, {0, 0, 0, 1, 1}}, {3, 10, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}},
        {4, -4, {3, 2, 1, 0}}, {3, -2, {2, 0}}, {6, -6, {5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> out = scale(image_header(c.from, 1, 8, 1), named_lines(c.from, 1), c.to, 1);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.want) << c.from << " to " << c.to;
    }
    // 1-bit: 12 white pixels (padding dirty) to 20 fill two bytes and the high half of the third.
    const std::vector<Bytes> bits = scale(image_header(12, 1, 1, 1), {{0xFF, 0xFF}}, 20, 1);
    ASSERT_EQ(bits.size(), 1u);
    EXPECT_EQ(bits[0], (Bytes{0xFF, 0xFF, 0xF0}));
}

// One-bit lines go by bytes through tables where each output byte draws on two source bytes,
// pixel by pixel otherwise: either way the pixels an 8-bit image of the same bits picks.
TEST(RstScaleWidthNN, OneBitLinesPickTheEightBitPixels) {
    struct Case {
        uint32_t from;
        int32_t to;
    } cases[] = {{2480, 1240}, {37, 50}, {100, 141}, {12, 20}, {29, -40}, {64, -32}, {37, 13}, {64, 8}, {9, 1}};
    std::mt19937 rng(8);
    for (const Case& c : cases) {
        Bytes packed((c.from + 7) / 8), gray(c.from);
        for (uint32_t x = 0; x < c.from; ++x)
            if (rng() % 2) {
                packed[x / 8] |= uint8_t(0x80 >> (x % 8));
                gray[x] = 255;
            }
        const std::vector<Bytes> bits = scale(image_header(c.from, 1, 1, 1), {packed}, c.to, 1);
        const std::vector<Bytes> bytes = scale(image_header(c.from, 1, 8, 1), {gray}, c.to, 1);
        ASSERT_EQ(bits.size(), 1u);
        const uint32_t n = uint32_t(c.to < 0 ? -c.to : c.to);
        Bytes want((n + 7) / 8);
        for (uint32_t x = 0; x < n; ++x)
            if (bytes[0][x]) want[x / 8] |= uint8_t(0x80 >> (x % 8));
        EXPECT_EQ(bits[0], want) << c.from << " to " << c.to;
    }
}

TEST(RstScaleHeight0D, RepeatsAndDropsWholeLines) {
    struct Case {
        uint32_t from, to;
        int32_t top;
        std::vector<int> want;
    } cases[] = {
        {3, 7, 0, {0, 0, 1, 1, 1, 2, 2}}, {3, 7, 1, {0, 0, 0, 1, 1, 2, 2}},
        {7, 3, 0, {1, 3, 5}},             {7, 3, 1, {0, 2, 4}},
        {5, 2, 0, {1, 3}},
    };
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(image_header(1, c.from, 8, 1), named_lines(1, c.from));
        RstRead* r = RstScaleHeight0D::create(src, c.to, c.top);
        std::vector<int> got;
        for (const Bytes& l : drain(r)) got.push_back(l[0] / 16);
        EXPECT_EQ(got, c.want) << c.from << " to " << c.to << " top " << c.top;
        // Lines no output line needs are skipped, never read.
        if (c.to < c.from) {
            EXPECT_EQ(src->read_lines, c.want);
        }
        r->release();
    }
}

TEST(RstScaleHeight0D, RunListsKeepTheirLengthsAndSkipEqualsReading) {
    const Bytes one = run_line({{1, 2}}), three = run_line({{0, 0}, {4, 5}, {7, 7}});
    Bytes valued(36, 0);  // two valued runs and the terminator
    // 2 lines to 5 repeat as 0 0 0 1 1.
    for (int encode : {RST_ENCODE_RUN_LIST, RST_ENCODE_LABELED_RUN_LIST}) {
        const std::vector<Bytes> lines = encode == RST_ENCODE_RUN_LIST ? std::vector<Bytes>{one, three}
                                                                       : std::vector<Bytes>{valued, Bytes(12, 0)};
        LineSource* src = LineSource::create(image_header(8, 2, 1, 1, encode), lines, 64);
        RstRead* r = RstScaleHeight0D::create(src, 5, 0);
        const std::vector<Bytes> out = drain(r);
        ASSERT_EQ(out.size(), 5u);
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(out[k], lines[k < 3 ? 0 : 1]) << encode << " line " << k;
        r->release();
    }
    // On an enlarging stage skip(2) then read gives the third line, as three reads would.
    LineSource* src = LineSource::create(image_header(1, 3, 8, 1), named_lines(1, 3));
    RstRead* r = RstScaleHeight0D::create(src, 7, 0);
    EXPECT_EQ(r->skip(2), 2);
    Bytes line(1);
    ASSERT_EQ(r->read(line.data()), 1);
    EXPECT_EQ(line[0], 16);
    EXPECT_EQ(r->skip(10), 4);
    r->release();
}

TEST(RstScaleNN, FrameChainsTheStagesByTheHeight) {
    const RstHeader h = image_header(10, 8, 8, 1);
    const std::vector<Bytes> lines = named_lines(10, 8);
    struct Case {
        int32_t width;
        uint32_t height;
        bool height_reads_source;
    } cases[] = {{5, 4, true}, {20, 16, false}, {5, 8, false}, {-10, 3, true}};
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(h, lines);
        RstRead* r = RstScaleNN::create(src, c.width, c.height);
        const RstHeader out(r);
        EXPECT_EQ(out.width, uint32_t(std::abs(c.width)));
        EXPECT_EQ(out.height, c.height);
        ASSERT_EQ(r->inputs().size(), 1u);
        RstRoot* first = r->inputs()[0] == src ? r : r->inputs()[0];
        EXPECT_EQ(dynamic_cast<RstScaleHeight*>(first) != nullptr, c.height_reads_source) << c.width << " x " << c.height;
        const std::vector<Bytes> all = drain(r);
        EXPECT_EQ(all.size(), c.height);
        Bytes past(size_t(r->read_size()));
        EXPECT_EQ(r->read(past.data()), 0);
        EXPECT_EQ(r->read(past.data()), 0);
        r->reset();
        EXPECT_EQ(drain(r), all);
        r->release();
    }
    // -(source width) only mirrors.
    const std::vector<Bytes> mirrored = scale(h, lines, -10, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(mirrored[y][x], lines[y][9 - x]);
    LineSource* src = LineSource::create(h, lines);
    EXPECT_EQ(RstScaleNN::create(src, 10, 8), src);
    src->release();
}

TEST(RstScaleNN, Refusals) {
    struct Case {
        const char* name;
        RstHeader h;
        std::function<RstRead*(RstRead*)> create;
        int status;
    } cases[] = {
        {"width 0", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleNN::create(s, 0, 4); }, RST_ERROR_ARGUMENT},
        {"height 0", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleNN::create(s, 4, 0); }, RST_ERROR_ARGUMENT},
        {"MH", image_header(4, 4, 1, 1, RST_ENCODE_MH), [](RstRead* s) { return RstScaleNN::create(s, 2, 2); }, RST_ERROR_UNSUITABLE},
        {"MMR", image_header(4, 4, 1, 1, RST_ENCODE_MMR), [](RstRead* s) { return RstScaleNN::create(s, 2, 2); }, RST_ERROR_UNSUITABLE},
        {"JPEG", image_header(4, 4, 8, 3, RST_ENCODE_JPEG), [](RstRead* s) { return RstScaleNN::create(s, 2, 2); }, RST_ERROR_UNSUITABLE},
        {"JBIG", image_header(4, 4, 1, 1, RST_ENCODE_JBIG_T85), [](RstRead* s) { return RstScaleNN::create(s, 2, 2); }, RST_ERROR_UNSUITABLE},
        {"valued run lists", image_header(4, 4, 8, 1, RST_ENCODE_LABELED_RUN_LIST), [](RstRead* s) { return RstScaleNN::create(s, 2, 2); }, RST_ERROR_UNSUITABLE},
        {"16-bit at its own width", image_header(4, 4, 16, 1), [](RstRead* s) { return RstScaleWidthNN::create(s, 4); }, RST_ERROR_UNSUITABLE},
        {"2-bit at its own width", image_header(4, 4, 2, 1), [](RstRead* s) { return RstScaleWidthNN::create(s, 4); }, RST_ERROR_UNSUITABLE},
        {"8-bit leaf on 24-bit", image_header(4, 4, 8, 3), [](RstRead* s) { return RstScaleWidthNN8::create(s, 3); }, RST_ERROR_UNSUITABLE},
        {"0DE asked to reduce", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleHeight0DE::create(s, 3, 0); }, RST_ERROR_ARGUMENT},
        {"0DR asked to keep", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleHeight0DR::create(s, 4, 0); }, RST_ERROR_ARGUMENT},
        {"0D on MMR", image_header(4, 4, 1, 1, RST_ENCODE_MMR), [](RstRead* s) { return RstScaleHeight0D::create(s, 3, 0); }, RST_ERROR_UNSUITABLE},
        // Positions of 2^19 pixels or lines and more cannot be held in 12 fraction bits.
        {"width 2^19", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleNN::create(s, 1 << 19, 4); }, RST_ERROR_ARGUMENT},
        {"source 2^19 wide", image_header(1u << 19, 4, 8, 1), [](RstRead* s) { return RstScaleNN::create(s, 5, 4); }, RST_ERROR_ARGUMENT},
        {"height 2^31", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleNN::create(s, 4, 1u << 31); }, RST_ERROR_ARGUMENT},
        {"source 2^19 high", image_header(4, 1u << 19, 8, 1), [](RstRead* s) { return RstScaleNN::create(s, 4, 5); }, RST_ERROR_ARGUMENT},
    };
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { c.create(src); }), c.status) << c.name;
        src->release();
    }
    EXPECT_EQ(thrown_status([] { RstScaleNN::create(nullptr, 2, 2); }), RST_ERROR_ARGUMENT);
    // At the same width the leaf returns its source whatever its layout.
    LineSource* src = LineSource::create(image_header(4, 4, 16, 3), {});
    EXPECT_EQ(RstScaleWidthNN8::create(src, 4), src);
    EXPECT_EQ(RstScaleHeight0D::create(src, 4, 0), src);
    src->release();
}

struct Outside {
    Bytes model, pil;
};

// The image through a numpy model of the truncated 12-fraction-bit rule and through PIL.
Outside outside_scale(const RstHeader& h, const Bytes& raster, int32_t width, uint32_t height) {
    const std::string path = fixture_path("scale_in.raw");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raster.data()), std::streamsize(raster.size()));
    const int samples = h.samples_per_pixel;
    const char* mode = samples == 1 ? "L" : samples == 3 ? "RGB" : "RGBA";
    std::ostringstream p;
    p << "import sys\nimport numpy as np\nfrom PIL import Image\n"
      << "W, H, S, w, n = " << h.width << ", " << h.height << ", " << samples << ", " << width << ", " << height << "\n"
      << "d = open(sys.argv[1], 'rb').read()\n"
      << "a = np.frombuffer(d, np.uint8).reshape(H, W, S)\n"
      << "def trunc(x, y): q = abs(x) // abs(y); return q if (x < 0) == (y < 0) else -q\n"
      << "step = trunc(W * 4096, w); pos = trunc(step, 2) + (W * 4096 if w < 0 else 0)\n"
      << "cols = [(pos + i * step) >> 12 for i in range(abs(w))]\n"
      << "vstep = H * 4096 // n; rows = [(vstep // 2 + k * vstep) >> 12 for k in range(n)]\n"
      << "print(np.ascontiguousarray(a[rows][:, cols]).tobytes().hex())\n"
      << "im = Image.frombytes('" << mode << "', (W, H), d).resize((abs(w), n), Image.NEAREST)\n"
      << "print(im.tobytes().hex())\n";
    std::istringstream out(run_python(p.str(), path));
    std::string model, pil;
    out >> model >> pil;
    auto bytes = [](const std::string& hex) {
        Bytes b;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        return b;
    };
    return {bytes(model), bytes(pil)};
}

// True when the centre of output pixel i of n over a source of s falls exactly on a pixel edge.
bool centre_on_edge(uint64_t i, uint64_t s, uint64_t n) { return (2 * i + 1) * s % (2 * n) == 0; }

TEST(RstScaleNN, RandomImagesMatchTheNumpyModelAndPil) {
    struct Case {
        uint32_t w, h;
        int samples;
        int32_t to_w;
        uint32_t to_h;
    } cases[] = {
        {37, 23, 1, 50, 11}, {37, 23, 3, 13, 60}, {64, 17, 4, 160, 34}, {2, 5, 1, 5, 2},
        {101, 7, 3, 49, 7},  {29, 31, 1, -40, 9},  {40, 10, 4, -20, 30},
    };
    uint32_t seed = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.to_w) + "x" +
                     std::to_string(c.to_h) + ", samples " + std::to_string(c.samples));
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        const std::vector<Bytes> lines = random_lines(h, ++seed);
        Bytes raster, ours;
        for (const Bytes& l : lines) raster.insert(raster.end(), l.begin(), l.end());
        for (const Bytes& l : scale(h, lines, c.to_w, c.to_h)) ours.insert(ours.end(), l.begin(), l.end());
        const Outside want = outside_scale(h, raster, c.to_w, c.to_h);
        EXPECT_EQ(ours, want.model);
        if (c.to_w < 0) continue;  // PIL has no mirrored resize
        ASSERT_EQ(ours.size(), want.pil.size());
        // PIL rounds an exact centre on a pixel edge up where the truncated step stays below:
        // only those columns and lines may differ.
        const uint32_t n = uint32_t(c.to_w), px = uint32_t(c.samples);
        std::string edges;
        for (uint32_t y = 0; y < c.to_h; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                const size_t at = (size_t(y) * n + x) * px;
                if (std::equal(ours.begin() + std::ptrdiff_t(at), ours.begin() + std::ptrdiff_t(at + px), want.pil.begin() + std::ptrdiff_t(at)))
                    continue;
                const bool edge = centre_on_edge(x, c.w, n) || centre_on_edge(y, c.h, c.to_h);
                EXPECT_TRUE(edge) << "pixel " << x << ", " << y << " differs from PIL off an edge";
                if (edge && y == 0) edges += std::to_string(x) + " ";
            }
        RecordProperty("pil_edge_columns_" + std::to_string(c.w) + "_to_" + std::to_string(n), edges);
    }
}

}  // namespace
