// The Image Quality page's arithmetic: capped histograms of a preview, the level curve, the
// midtone table and its marker search, and spline tone curves against scipy's natural spline.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scan_settings.h"
#include "test_command.h"
#include "tone_curves.h"

namespace {

using namespace twainsource;

// A preview block of `width` x `height` pixels of one blue-green-red colour.
HGLOBAL preview(DWORD width, DWORD height, BYTE blue, BYTE green, BYTE red) {
    const DWORD stride = AlignedLineBytes(width, 24);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + size_t(stride) * height);
    auto* b = static_cast<BYTE*>(GlobalLock(h));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = LONG(width);
    header.biHeight = LONG(height);
    header.biBitCount = 24;
    std::memcpy(b, &header, sizeof header);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            BYTE* p = b + sizeof header + size_t(y) * stride + 3 * x;
            p[0] = blue, p[1] = green, p[2] = red;
        }
    GlobalUnlock(h);
    return h;
}

// A uniform 128 preview puts every count in bin 128, capped at 2 percent of what each channel
// counts.
TEST(Histograms, CountEachChannelAndCapTheBins) {
    ScanSettings s{};
    HGLOBAL gray = preview(101, 60, 128, 128, 128);
    ASSERT_EQ(FillHistograms(gray, 50, s), 1);
    EXPECT_EQ(s.histograms[0].bins[128], LONG(50 * 101 * 3 * 0.02));
    for (int c = 1; c < 4; ++c) EXPECT_EQ(s.histograms[c].bins[128], LONG(50 * 101 * 0.02)) << c;
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v)
            if (v != 128) { EXPECT_EQ(s.histograms[c].bins[v], 0) << c << " " << v; }
    GlobalFree(gray);
    // A line of 2000 pixels of red 30, green 20, blue 10: each channel at its own level, the
    // master at all three, capped at 120 and 40.
    HGLOBAL colour = preview(2000, 1, 10, 20, 30);
    ASSERT_EQ(FillHistograms(colour, 1, s), 1);
    for (int v : {10, 20, 30}) EXPECT_EQ(s.histograms[0].bins[v], 120) << v;
    EXPECT_EQ(s.histograms[1].bins[30], 40);
    EXPECT_EQ(s.histograms[2].bins[20], 40);
    EXPECT_EQ(s.histograms[3].bins[10], 40);
    EXPECT_EQ(s.histograms[3].bins[30], 0);
    GlobalFree(colour);
    EXPECT_EQ(FillHistograms(nullptr, 1, s), 0);
}

TEST(LevelCurves, IdentityAndGamma) {
    const struct {
        LevelSet levels;
        int at, value;
    } cases[] = {{{255, 0, 100, 0, 255}, 64, 64},   {{255, 0, 100, 0, 255}, 255, 255}, {{255, 0, 200, 0, 255}, 64, 127},
                 {{200, 10, 100, 0, 255}, 105, 127}, {{200, 10, 100, 0, 255}, 201, 255}, {{255, 0, 5, 0, 255}, 128, 0}};
    for (const auto& c : cases) {
        BYTE curve[256];
        LevelCurve(c.levels, curve);
        EXPECT_EQ(curve[c.at], c.value) << c.levels.gamma << " at " << c.at;
    }
    BYTE five[256], ten[256];
    LevelCurve({255, 0, 5, 0, 255}, five);
    LevelCurve({255, 0, 10, 0, 255}, ten);
    EXPECT_EQ(std::memcmp(five, ten, 256), 0) << "gamma 5 behaves as 10";
}

// T holds the listed rows, never falls from 10 to 1000, and the marker's gamma is the first g
// whose level reaches 255 - x.
TEST(Midtone, TheTableHoldsItsRowsAndTheMarkerFindsTheFirstGamma) {
    const int rows[][2] = {{0, 16},    {10, 16},   {11, 18},   {20, 31},   {25, 39},   {50, 71},   {75, 103},
                           {100, 127}, {125, 147}, {150, 163}, {200, 190}, {250, 209}, {300, 222}, {400, 239},
                           {500, 247}, {600, 251}, {700, 253}, {800, 254}, {1000, 255}, {1001, 0}};
    for (const auto& r : rows) EXPECT_EQ(MidtonePosition(r[0]), 255 - r[1]) << r[0];
    EXPECT_EQ(MidtonePosition(-1), 0);
    EXPECT_EQ(MidtonePosition(1002), 0);
    for (int g = 11; g <= 1000; ++g) EXPECT_LE(MidtonePosition(g), MidtonePosition(g - 1)) << g;
    for (int x = 0; x <= 255; ++x) {
        const int g = MidtoneGamma(x);
        ASSERT_LE(g, 1001) << x;
        EXPECT_GE(255 - MidtonePosition(g), 255 - x) << x;
        if (g > 0) { EXPECT_LT(255 - MidtonePosition(g - 1), 255 - x) << x; }
    }
    EXPECT_EQ(MidtoneGamma(128), 100) << "the middle is gamma 1.00";
}

// Tone curves through control points against scipy's natural CubicSpline at 0 to 255, clamped
// and truncated: equal except where the spline lies within 1e-9 of a whole number, where the
// two float evaluations may fall either side.
TEST(ToneCurves, ASplineThroughThePointsIsScipysNaturalSpline) {
    std::vector<std::vector<std::pair<int, int>>> sets = {
        {{0, 0}, {128, 200}, {255, 255}},
        {{0, 0}, {40, 10}, {90, 160}, {200, 180}, {255, 255}},
        {{0, 30}, {1, 0}, {254, 255}, {255, 200}},
    };
    std::mt19937 random(3);
    for (int k = 0; k < 4; ++k) {
        std::vector<std::pair<int, int>> points{{0, int(random() % 64)}, {255, 192 + int(random() % 64)}};
        for (int i = 0; i < 6; ++i) points.emplace_back(1 + int(random() % 254), int(random() % 256));
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end(), [](auto a, auto b) { return a.first == b.first; }),
                     points.end());
        sets.push_back(points);
    }
    std::string args;
    std::vector<ToneCurve> curves;
    for (const auto& set : sets) {
        ToneCurve c;
        for (LONG& p : c.points) p = -1;
        std::string xs, ys;
        for (auto [x, y] : set) {
            c.points[x] = y;
            xs += (xs.empty() ? "" : ",") + std::to_string(x);
            ys += (ys.empty() ? "" : ",") + std::to_string(y);
        }
        ToneCurveFromPoints(c);
        curves.push_back(c);
        args += " " + xs + " " + ys;
    }
    const auto scipy = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys, numpy; from scipy.interpolate import CubicSpline\n"
        "for k in range(1, len(sys.argv), 2):\n"
        "    x = [int(v) for v in sys.argv[k].split(',')]; y = [int(v) for v in sys.argv[k + 1].split(',')]\n"
        "    s = CubicSpline(x, y, bc_type='natural')(numpy.arange(256)); s = numpy.clip(s, 0, 255)\n"
        "    near = numpy.abs(s - numpy.round(s)) < 1e-9\n"
        "    print(' '.join('%d%s' % (int(v), '*' if n else '') for v, n in zip(s, near)))\" " + args);
    ASSERT_EQ(scipy.status, 0) << scipy.err;
    std::istringstream lines(scipy.out);
    for (size_t k = 0; k < curves.size(); ++k) {
        SCOPED_TRACE(k);
        std::string line, word;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        for (int v = 0; v < 256 && words >> word; ++v) {
            const bool near = word.back() == '*';
            const int theirs = std::stoi(word);
            if (near) EXPECT_LE(std::abs(int(curves[k].table[v]) - theirs), 1) << v;
            else EXPECT_EQ(int(curves[k].table[v]), theirs) << v;
        }
    }
    EXPECT_EQ(curves[0].table[128], 200) << "through its point";
}

// Two points or fewer give the identity and put the identity points back.
TEST(ToneCurves, TwoPointsOrFewerResetToTheIdentity) {
    for (const auto& set : std::vector<std::vector<std::pair<int, int>>>{{}, {{10, 50}}, {{0, 40}, {255, 90}}}) {
        ToneCurve c;
        for (LONG& p : c.points) p = -1;
        for (auto [x, y] : set) c.points[x] = y;
        std::memset(c.table, 7, sizeof c.table);
        ToneCurveFromPoints(c);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(c.table[i], i);
            EXPECT_EQ(c.points[i], i == 0 ? 0 : i == 255 ? 255 : -1);
        }
    }
}

}  // namespace
