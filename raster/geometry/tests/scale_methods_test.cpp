// Area-weighted, linear, whole-factor and run-list scaling: the worked values of each method
// along a line and down a column, the stage each request is handed to, refusals, reset, and
// random images against scipy (linear) and PIL (whole-factor and box reduction).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "RstColormap.h"
#include "RstScaleIAR.h"
#include "RstScaleLI.h"
#include "RstScaleNN.h"
#include "RstScalePP.h"
#include "RstScaleRLENN.h"
#include "RstStatus.h"
#include "geometry_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

using Create = std::function<RstRead*(RstRead*)>;

std::vector<Bytes> through(const RstHeader& h, const std::vector<Bytes>& lines, const Create& create) {
    LineSource* src = LineSource::create(h, lines);
    RstRead* r = create(src);
    std::vector<Bytes> out = drain(r);
    r->release();
    return out;
}

// One gray line of the values, or the values down one column.
Bytes across(const Bytes& values, const Create& create) {
    const std::vector<Bytes> out = through(image_header(uint32_t(values.size()), 1, 8, 1), {values}, create);
    return out.size() == 1 ? out[0] : Bytes{};
}
Bytes down(const Bytes& values, const Create& create) {
    std::vector<Bytes> lines;
    for (unsigned char v : values) lines.push_back({v});
    Bytes column;
    for (const Bytes& l : through(image_header(1, uint32_t(values.size()), 8, 1), lines, create)) column.push_back(l.at(0));
    return column;
}

struct LineCase {
    Bytes in;
    int32_t to;
    Bytes want;
};

const Bytes k3 = {0, 100, 200}, k5 = {0, 50, 100, 150, 200};

TEST(RstScalePP, WindowMeansAlongALineAndDownAColumn) {
    const LineCase cases[] = {
        {k3, 5, {0, 33, 100, 167, 200}}, {k3, -5, {200, 167, 100, 33, 0}}, {k3, 4, {0, 67, 133, 200}},
        {k5, 3, {20, 100, 180}},         {k5, -3, {180, 100, 20}},          {{10, 20, 30, 40}, -4, {40, 30, 20, 10}},
        // Windows of 1.5 pixels: one starts on a boundary (full first weight), two end on one
        // (the pixel after gets nothing and the last is never read past).
        {{0, 60, 120, 180, 240, 30}, 4, {20, 100, 200, 100}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(across(c.in, [&](RstRead* s) { return RstScalePP::create(s, c.to, 1); }), c.want) << c.to;
        if (c.to > 0) {
            EXPECT_EQ(down(c.in, [&](RstRead* s) { return RstScalePP::create(s, 1, uint32_t(c.to)); }), c.want) << c.to;
        }
    }
}

TEST(RstScalePP, ExactFactorsGoToAreaReduction) {
    struct Case {
        uint32_t from;
        int32_t to;
        bool reduction;
    } cases[] = {{5, 1, true}, {4, 2, true}, {4, -4, false}, {5, 3, false}};
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(image_header(c.from, 2, 8, 1), {Bytes(c.from, 7), Bytes(c.from, 7)});
        RstRead* r = RstScaleWidthPP::create(src, c.to);
        EXPECT_EQ(dynamic_cast<RstScaleWidthIAR*>(r) != nullptr, c.reduction) << c.from << " to " << c.to;
        EXPECT_EQ(dynamic_cast<RstScaleWidthPPR*>(r) != nullptr, !c.reduction) << c.from << " to " << c.to;
        r->release();
        src = LineSource::create(image_header(1, c.from, 8, 1), std::vector<Bytes>(c.from, Bytes{7}));
        if (c.to > 0) {
            r = RstScaleHeightPP::create(src, uint32_t(c.to));
            EXPECT_EQ(dynamic_cast<RstScaleHeightIAR*>(r) != nullptr, c.reduction) << c.from << " to " << c.to;
            r->release();
        } else {
            src->release();
        }
    }
    // Whole factors both ways make one block stage, which rounds each block's mean once.
    LineSource* src = LineSource::create(image_header(6, 6, 8, 3), {});
    RstRead* r = RstScalePP::create(src, 2, 3);
    EXPECT_NE(dynamic_cast<RstScaleBlockIAR*>(r), nullptr);
    r->release();
}

// FNV-1a over every byte the stage delivers.
uint64_t output_hash(const RstHeader& h, const std::vector<Bytes>& lines, const Create& create) {
    uint64_t x = 0xcbf29ce484222325ULL;
    for (const Bytes& l : through(h, lines, create))
        for (unsigned char b : l) x = (x ^ b) * 0x100000001b3ULL;
    return x;
}

TEST(RstScalePP, NonWholeReductionsKeepTheirBytes) {
    // The bytes these reductions gave when every window mean was a 64-bit division: the
    // reciprocal must not move one. Widths and heights by 70 %, by 2/3 with a mirror, a
    // 4-sample reduction by 3/4 and 1/3, windows too long to multiply (5000 to 3), and
    // windows of up to four pixels (97 to 40, 89 to 31).
    struct Case {
        uint32_t w, h;
        int samples;
        int32_t to_w;
        uint32_t to_h;
        uint64_t hash;
    } cases[] = {
        {97, 61, 1, 67, 42, 0x923d301f9aa1dc45}, {97, 61, 3, -64, 40, 0xc9f6eb9559e0d718}, {50, 48, 4, 37, 16, 0x8242f8af26c1edc1}, {5000, 7, 1, 3, 3, 0xbf20a9e6a445b2e9},
        {13, 5000, 3, 13, 3, 0xd2ebaafdc9c2ce92}, {97, 61, 1, 40, 25, 0xc038d09a8299e27}, {97, 61, 3, -41, 25, 0xfcca5814dde6183a},
        {89, 35, 4, 31, 13, 0xd56d8eec29641179}, {101, 40, 3, 71, 28, 0x9ffef68eaf3c76dc}, {203, 9, 3, 102, 9, 0x7bc5eef70821e635},
        {99, 9, 3, 67, 9, 0x999c40f92a40c3f3}, {200, 9, 3, -100, 9, 0x2d1d5efc5a721d34},
    };
    uint32_t seed = 610;
    for (const Case& c : cases) {
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        const uint64_t got = output_hash(h, random_lines(h, ++seed), [&](RstRead* s) { return RstScalePP::create(s, c.to_w, c.to_h); });
        EXPECT_EQ(got, c.hash) << c.w << "x" << c.h << " to " << c.to_w << "x" << c.to_h << ": 0x" << std::hex << got;
    }
}

// Full and empty samples side by side, through the longest windows of three pixels (a
// mirrored half) and just shorter ones: every sum at its largest keeps to its own sample.
TEST(RstScalePP, FullSamplesKeepToTheirOwn) {
    for (const auto& [from, width] : {std::pair{200u, -100}, std::pair{203u, 102}, std::pair{101u, 71}}) {
        const int32_t to = width;
        const RstHeader h = image_header(from, 2, 8, 3);
        Bytes line;
        for (uint32_t x = 0; x < from; ++x) line.insert(line.end(), {255, 0, 255});
        for (const Bytes& l : through(h, {line, line}, [&](RstRead* s) { return RstScalePP::create(s, to, 1); })) {
            Bytes want;
            for (int x = 0; x < std::abs(to); ++x) want.insert(want.end(), {255, 0, 255});
            EXPECT_EQ(l, want) << from << " to " << to;
        }
    }
}

TEST(RstScaleLI, CentresBetweenNeighboursAndRepeatedEdges) {
    const LineCase cases[] = {
        {k3, 5, {0, 40, 100, 160, 200}}, {k3, -5, {200, 160, 100, 40, 0}}, {k3, 2, {25, 175}},
        {k5, 3, {17, 100, 183}},         {{9, 70, 3, 250}, -4, {250, 3, 70, 9}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(across(c.in, [&](RstRead* s) { return RstScaleLI::create(s, c.to, 1); }), c.want) << c.to;
    EXPECT_EQ(down(k3, [](RstRead* s) { return RstScaleLI::create(s, 1, 5); }), (Bytes{0, 40, 100, 160, 200}));
    EXPECT_EQ(down(k5, [](RstRead* s) { return RstScaleLI::create(s, 1, 2); }), (Bytes{38, 163}));
    // 2 lines to 8: the first two and last two output lines lie beyond the source centres.
    EXPECT_EQ(down({40, 200}, [](RstRead* s) { return RstScaleLI::create(s, 1, 8); }), (Bytes{40, 40, 60, 100, 140, 180, 200, 200}));
}

TEST(RstScaleIAR, BlockMeansRoundHalfUp) {
    const LineCase cases[] = {
        {{10, 20, 30, 40, 50}, 2, {15, 35}}, {{10, 20, 30, 40, 50}, 3, {20}}, {{10, 20, 30, 40, 50}, 5, {30}}, {{1, 2}, 2, {2}},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(across(c.in, [&](RstRead* s) { return RstScaleIAR::create(s, c.to, 1); }), c.want) << c.to;
        EXPECT_EQ(down(c.in, [&](RstRead* s) { return RstScaleIAR::create(s, 1, c.to); }), c.want) << c.to;
    }
    Bytes ramp(49);
    for (int i = 0; i < 49; ++i) ramp[size_t(i)] = uint8_t(i * 5);
    EXPECT_EQ(across(ramp, [](RstRead* s) { return RstScaleIAR::create(s, 49, 1); }), (Bytes{120}));
    // Height 7 by 3: two lines from 0-2 and 3-5; line 6 is never read.
    std::vector<Bytes> seven;
    for (uint8_t v = 0; v < 7; ++v) seven.push_back({uint8_t(v * 10)});
    LineSource* src = LineSource::create(image_header(1, 7, 8, 1), seven);
    RstRead* r = RstScaleHeightIAR::create(src, 3);
    EXPECT_EQ(drain(r), (std::vector<Bytes>{{10}, {40}}));
    EXPECT_EQ(src->read_lines, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    r->release();
    // 2 × 3 blocks of a 5 × 7 RGB image: 2 × 2 pixels, each sample the mean of its block.
    const RstHeader h = image_header(5, 7, 8, 3);
    const std::vector<Bytes> lines = random_lines(h, 9);
    const std::vector<Bytes> out = through(h, lines, [](RstRead* s) { return RstScaleIAR::create(s, 2, 3); });
    ASSERT_EQ(out.size(), 2u);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            for (uint32_t c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (uint32_t dy = 0; dy < 3; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) sum += lines[y * 3 + dy][(x * 2 + dx) * 3 + c];
                EXPECT_EQ(out[y].at(x * 3 + c), (sum + 3) / 6) << x << ", " << y << " sample " << c;
            }
    // Halving, which takes its own loop, for each sample count: odd last columns and lines left.
    for (uint32_t samples : {1u, 3u, 4u}) {
        const RstHeader g = image_header(9, 5, 8, samples);
        const std::vector<Bytes> in = random_lines(g, samples);
        const std::vector<Bytes> half = through(g, in, [](RstRead* s) { return RstScaleIAR::create(s, 2, 2); });
        ASSERT_EQ(half.size(), 2u);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                for (uint32_t c = 0; c < samples; ++c) {
                    const auto at = [&](uint32_t yy, uint32_t xx) { return unsigned(in[yy][xx * samples + c]); };
                    const unsigned sum = at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1);
                    EXPECT_EQ(half[y].at(x * samples + c), (sum + 2) / 4) << samples << " samples at " << x << ", " << y;
                }
    }
}

TEST(RstScaleRLENN, RunEdgesMoveToTheNearestOutputEdge) {
    struct Case {
        uint32_t from;
        int32_t to;
        Runs in, want;
    } cases[] = {
        {16, 8, {{0, 3}, {6, 6}, {9, 12}}, {{0, 1}, {3, 3}, {5, 6}}},
        {16, 8, {{1, 1}}, {}},
        {16, 8, {{0, 0}}, {{0, 0}}},
        {16, 8, {{0, 2}, {4, 6}}, {{0, 3}}},
        {2, 5, {{0, 0}}, {{0, 2}}},
        {2, 5, {{1, 1}}, {{3, 4}}},
        {16, -16, {{0, 3}, {9, 12}}, {{3, 6}, {12, 15}}},
        {16, -8, {{0, 3}}, {{6, 7}}},
    };
    for (const Case& c : cases) {
        const RstHeader h = image_header(c.from, 1, 1, 1, RST_ENCODE_RUN_LIST);
        const std::vector<Bytes> out = through(h, {run_line(c.in)}, [&](RstRead* s) { return RstScaleNN::create(s, c.to, 1); });
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(runs_of(out[0]), c.want) << c.from << " to " << c.to;
        EXPECT_EQ(out[0].size(), (c.want.size() + 1) * 8);
    }
    // Heights 3 to 7 and 7 to 3 as for pixel lines, each copy with its source line's length.
    std::vector<Bytes> lines;
    for (int32_t k = 0; k < 7; ++k) lines.push_back(run_line(Runs(size_t(k % 3 + 1), {k, k})));
    const RstHeader tall = image_header(8, 7, 1, 1, RST_ENCODE_RUN_LIST);
    const std::vector<Bytes> fewer = through(tall, lines, [](RstRead* s) { return RstScaleRLENN::create(s, 8, 3); });
    EXPECT_EQ(fewer, (std::vector<Bytes>{lines[1], lines[3], lines[5]}));
    const RstHeader low = image_header(8, 3, 1, 1, RST_ENCODE_RUN_LIST);
    const std::vector<Bytes> three(lines.begin(), lines.begin() + 3);
    const std::vector<Bytes> more = through(low, three, [](RstRead* s) { return RstScaleRLENN::create(s, 8, 7); });
    EXPECT_EQ(more, (std::vector<Bytes>{three[0], three[0], three[1], three[1], three[1], three[2], three[2]}));
}

TEST(RstScaleMethods, RefusalsAndUnchangedRequests) {
    RstHeader palette = image_header(4, 4, 8, 1);
    palette.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 2));
    struct Case {
        const char* name;
        RstHeader h;
        Create create;
        int status;
    } cases[] = {
        {"LI 16-bit at its own width", image_header(4, 4, 16, 1), [](RstRead* s) { return RstScaleWidthLI::create(s, 4); }, RST_ERROR_UNSUITABLE},
        {"LI palette at its own width", palette, [](RstRead* s) { return RstScaleWidthLI::create(s, 4); }, RST_ERROR_UNSUITABLE},
        {"LI height 0", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleLI::create(s, 4, 0); }, RST_ERROR_ARGUMENT},
        {"PP 1-bit", image_header(4, 4, 1, 1), [](RstRead* s) { return RstScalePP::create(s, 3, 4); }, RST_ERROR_UNSUITABLE},
        {"PP width 0", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScalePP::create(s, 0, 4); }, RST_ERROR_ARGUMENT},
        {"PPE asked to reduce", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleWidthPPE::create(s, 3); }, RST_ERROR_ARGUMENT},
        {"PPR asked to enlarge", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleWidthPPR::create(s, -5); }, RST_ERROR_ARGUMENT},
        {"PPR height asked to enlarge", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleHeightPPR::create(s, 5); }, RST_ERROR_ARGUMENT},
        {"PP 2 samples", image_header(4, 4, 8, 2), [](RstRead* s) { return RstScaleWidthPP::create(s, 3); }, RST_ERROR_UNSUITABLE},
        {"PP source 2^19 wide", image_header(1u << 19, 1, 8, 1), [](RstRead* s) { return RstScaleWidthPP::create(s, 3); }, RST_ERROR_ARGUMENT},
        {"IAR factor above the width", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleIAR::create(s, 5, 1); }, RST_ERROR_ARGUMENT},
        {"IAR negative factor", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleIAR::create(s, -2, 1); }, RST_ERROR_ARGUMENT},
        {"IAR height factor above", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleIAR::create(s, 1, 5); }, RST_ERROR_ARGUMENT},
        {"IAR factor 0", image_header(4, 4, 8, 1), [](RstRead* s) { return RstScaleIAR::create(s, 0, 1); }, RST_ERROR_ARGUMENT},
        {"IAR8 palette", palette, [](RstRead* s) { return RstScaleWidthIAR8::create(s, 2); }, RST_ERROR_UNSUITABLE},
        {"IAR 16-bit", image_header(4, 4, 16, 1), [](RstRead* s) { return RstScaleIAR::create(s, 2, 2); }, RST_ERROR_UNSUITABLE},
        {"RLENN on raw lines", image_header(16, 4, 1, 1), [](RstRead* s) { return RstScaleWidthRLENN::create(s, 8); }, RST_ERROR_UNSUITABLE},
        {"RLENN height 0", image_header(16, 4, 1, 1, RST_ENCODE_RUN_LIST), [](RstRead* s) { return RstScaleRLENN::create(s, 8, 0); }, RST_ERROR_ARGUMENT},
    };
    for (const Case& c : cases) {
        LineSource* src = LineSource::create(c.h, {});
        EXPECT_EQ(thrown_status([&] { c.create(src); }), c.status) << c.name;
        src->release();
    }
    // The source's own size, or factors of 1, add no stage.
    const RstHeader gray = image_header(4, 4, 8, 1);
    const std::vector<Create> same = {
        [](RstRead* s) { return RstScalePP::create(s, 4, 4); },  [](RstRead* s) { return RstScaleLI::create(s, 4, 4); },
        [](RstRead* s) { return RstScaleIAR::create(s, 1, 1); }, [](RstRead* s) { return RstScaleWidthPP::create(s, 4); },
    };
    for (const Create& c : same) {
        LineSource* src = LineSource::create(gray, {});
        EXPECT_EQ(c(src), src);
        src->release();
    }
    LineSource* runs = LineSource::create(image_header(16, 4, 1, 1, RST_ENCODE_RUN_LIST), {});
    EXPECT_EQ(RstScaleNN::create(runs, 16, 4), runs);
    runs->release();
}

TEST(RstScaleMethods, ResetDeliversTheSameImageAgain) {
    const RstHeader h = image_header(13, 11, 8, 3);
    const std::vector<Bytes> lines = random_lines(h, 3);
    const std::vector<Create> chains = {
        [](RstRead* s) { return RstScalePP::create(s, 20, 17); }, [](RstRead* s) { return RstScalePP::create(s, 9, 4); },
        [](RstRead* s) { return RstScaleLI::create(s, -20, 17); }, [](RstRead* s) { return RstScaleLI::create(s, 5, 4); },
        [](RstRead* s) { return RstScaleIAR::create(s, 3, 2); },
    };
    for (size_t k = 0; k < chains.size(); ++k) {
        LineSource* src = LineSource::create(h, lines);
        RstRead* r = chains[k](src);
        const std::vector<Bytes> first = drain(r);
        EXPECT_EQ(first.size(), RstHeader(r).height) << "chain " << k;
        r->reset();
        EXPECT_EQ(drain(r), first) << "chain " << k;
        r->release();
    }
}

// The python program's printed hex as bytes; the image is sys.argv[1] (H × W × S, uint8).
Bytes outside(const std::string& program, const RstHeader& h, const std::vector<Bytes>& lines) {
    const std::string path = fixture_path("scale_methods_in.raw");
    std::ofstream file(path, std::ios::binary);
    for (const Bytes& l : lines) file.write(reinterpret_cast<const char*>(l.data()), std::streamsize(l.size()));
    file.close();
    std::ostringstream p;
    p << "import sys\nimport numpy as np\n"
      << "W, H, S = " << h.width << ", " << h.height << ", " << h.samples_per_pixel << "\n"
      << "a = np.fromfile(sys.argv[1], np.uint8).reshape(H, W, S)\n"
      << "mode = {1: 'L', 3: 'RGB', 4: 'RGBX'}[S]  # RGBA would be resized premultiplied\n"
      << "def image():\n    from PIL import Image\n    return Image.fromarray(a[:, :, 0] if S == 1 else a, mode)\n"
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

int largest_difference(const Bytes& a, const Bytes& b) {
    int most = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

TEST(RstScaleMethods, RandomImagesAgainstScipyAndPil) {
    struct Case {
        const char* method;
        uint32_t w, h;
        int samples;
        int32_t a;
        uint32_t b;
        int tolerance;
    } cases[] = {
        // Linear, one axis at a time: scipy's zoom with aligned centres and repeated edges.
        // Both axes round once between the stages, so the pair may lie 2 from scipy.
        {"li", 37, 23, 1, 50, 23, 1}, {"li", 40, 31, 3, 40, 60, 1}, {"li", 17, 9, 4, 64, 9, 1},
        {"li", 40, 31, 3, 13, 5, 1},  {"li", 40, 31, 3, 13, 60, 2},
        // Halving, each output pixel the mean of the next two (the byte average's road).
        {"li", 74, 30, 1, 37, 15, 2}, {"li", 74, 30, 3, 37, 15, 2},
        // Whole factors on multiples of the factor: exact block means, PIL's reduce within 1.
        {"iar", 36, 24, 1, 3, 2, 0}, {"iar", 40, 30, 3, 4, 5, 0}, {"iar", 12, 12, 4, 2, 2, 0},
        {"iar", 20, 10, 1, 2, 2, 0}, {"iar", 14, 6, 3, 2, 2, 0},
        // Area-weighted reduction against exact area coverage; at whole factors the block means
        // and PIL's box within 1.
        {"pp", 37, 29, 1, 10, 7, 1}, {"pp", 101, 53, 3, 33, 20, 1}, {"pp", 50, 40, 4, 17, 13, 1},
        {"box", 36, 24, 3, 12, 8, 0},
    };
    // The exact block means rounded half up, which PIL's reduce must come within 1 of: it
    // divides through a 24-bit reciprocal, which now and then lands one below the rounded mean
    // (exact halves of even block sizes, near-halves of odd ones).
    const std::string reduce_model =
        "def reduce_model(fx, fy):\n"
        "    r = np.asarray(image().reduce((fx, fy))).astype(int).reshape(H // fy, W // fx, S)\n"
        "    s = a[:H // fy * fy, :W // fx * fx].astype(int).reshape(H // fy, fy, W // fx, fx, S).sum(axis=(1, 3))\n"
        "    n = fx * fy\n"
        "    exact = (s + n // 2) // n\n"
        "    assert np.abs(exact - r).max() <= 1\n"
        "    return exact\n";
    uint32_t seed = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + " samples " +
                     std::to_string(c.samples) + " with " + std::to_string(c.a) + ", " + std::to_string(c.b));
        const RstHeader h = image_header(c.w, c.h, 8, c.samples);
        const std::vector<Bytes> lines = random_lines(h, ++seed);
        const std::string m = c.method;
        std::ostringstream prog;
        Create create;
        if (m == "li") {
            prog << "from scipy import ndimage\nout = ndimage.zoom(a.astype(float), (" << c.b << " / H, " << c.a
                 << " / W, 1), order=1, grid_mode=True, mode='nearest')\nout = np.clip(np.rint(out), 0, 255)\n";
            create = [&](RstRead* s) { return RstScaleLI::create(s, c.a, c.b); };
        } else if (m == "iar") {
            prog << reduce_model << "out = reduce_model(" << c.a << ", " << c.b << ")\n";
            create = [&](RstRead* s) { return RstScaleIAR::create(s, c.a, int32_t(c.b)); };
        } else if (m == "box") {
            prog << reduce_model << "from PIL import Image\nbox = np.asarray(image().resize((" << c.a << ", " << c.b
                 << "), Image.BOX)).astype(int).reshape(" << c.b << ", " << c.a << ", S)\n"
                 << "out = reduce_model(W // " << c.a << ", H // " << c.b << ")\n"
                 << "assert np.abs(out - box).max() <= 1\n";
            create = [&](RstRead* s) { return RstScalePP::create(s, c.a, c.b); };
        } else {
            // PIL's box weighs a pixel by whether its centre lies in the window, which is no
            // area mean off whole factors: the model is the exact coverage of each pixel.
            prog << "def cover(src, n):\n"
                 << "    m = np.zeros((n, src))\n"
                 << "    for i in range(n):\n"
                 << "        lo, hi = i * src / n, (i + 1) * src / n\n"
                 << "        for j in range(int(lo), min(src, int(np.ceil(hi)))):\n"
                 << "            m[i, j] = max(0.0, min(hi, j + 1) - max(lo, j))\n"
                 << "    return m / m.sum(axis=1, keepdims=True)\n"
                 << "out = np.einsum('yh,hwc,xw->yxc', cover(H, " << c.b << "), a.astype(float), cover(W, " << c.a << "))\n"
                 << "out = np.clip(np.rint(out), 0, 255)\n";
            create = [&](RstRead* s) { return RstScalePP::create(s, c.a, c.b); };
        }
        const Bytes ours = joined(through(h, lines, create));
        const Bytes want = outside(prog.str(), h, lines);
        ASSERT_EQ(ours.size(), want.size());
        EXPECT_LE(largest_difference(ours, want), c.tolerance);
    }
}

}  // namespace
