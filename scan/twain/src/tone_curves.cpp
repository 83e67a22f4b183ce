// Histograms, level curves, the midtone table and spline tone curves.
#include "tone_curves.h"

#include <wingdi.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "tone_tables.h"

namespace twainsource {

namespace {

constexpr double kHistogramCap = 0.02;
constexpr int kMidtoneEntries = 1002;

// The listed rows of the midtone table (gamma in hundredths, marker level); the rows between
// climb in a straight line, so the table never falls and the marker search finds one answer.
struct MidtoneRow {
    int gamma, level;
};
constexpr MidtoneRow kMidtoneRows[] = {{0, 16},    {10, 16},   {11, 18},   {20, 31},   {25, 39},   {50, 71},
                                       {75, 103},  {100, 127}, {125, 147}, {150, 163}, {200, 190}, {250, 209},
                                       {300, 222}, {400, 239}, {500, 247}, {600, 251}, {700, 253}, {800, 254},
                                       {1000, 255}};

constexpr std::array<BYTE, kMidtoneEntries> midtoneTable() {
    std::array<BYTE, kMidtoneEntries> t{};
    for (size_t k = 0; k + 1 < std::size(kMidtoneRows); ++k) {
        const MidtoneRow a = kMidtoneRows[k], b = kMidtoneRows[k + 1];
        for (int g = a.gamma; g <= b.gamma; ++g)
            t[size_t(g)] = BYTE(a.level + (b.level - a.level) * (g - a.gamma) / (b.gamma - a.gamma));
    }
    t[kMidtoneEntries - 1] = 0;
    return t;
}
constexpr std::array<BYTE, kMidtoneEntries> kMidtone = midtoneTable();

}  // namespace

int FillHistograms(HGLOBAL preview, DWORD rows, ScanSettings& s) {
    const auto* block = static_cast<const BYTE*>(GlobalLock(preview));
    if (!block) return 0;
    std::memset(s.histograms, 0, sizeof s.histograms);
    BITMAPINFOHEADER h;
    std::memcpy(&h, block, sizeof h);
    const DWORD width = h.biWidth > 0 ? DWORD(h.biWidth) : 0, stride = AlignedLineBytes(width, 24);
    const BYTE* pixels = block + sizeof h;
    for (DWORD y = 0; y < rows; ++y)
        for (DWORD x = 0; x < width; ++x) {
            const BYTE* p = pixels + size_t(y) * stride + size_t(x) * 3;
            const BYTE blue = p[0], green = p[1], red = p[2];
            ++s.histograms[0].bins[red], ++s.histograms[0].bins[green], ++s.histograms[0].bins[blue];
            ++s.histograms[1].bins[red], ++s.histograms[2].bins[green], ++s.histograms[3].bins[blue];
        }
    GlobalUnlock(preview);
    const LONG master = LONG(double(rows) * width * 3 * kHistogramCap), channel = LONG(double(rows) * width * kHistogramCap);
    for (int c = 0; c < 4; ++c)
        for (LONG& b : s.histograms[c].bins) b = std::min(b, c == 0 ? master : channel);
    return 1;
}

void LevelCurve(const LevelSet& l, BYTE curve[256]) {
    BuildToneTable(false, curve, l.gamma, l.inShadow, l.inHighlight, l.outShadow, l.outHighlight);
}

int MidtonePosition(int gamma) { return gamma >= 0 && gamma < kMidtoneEntries ? 255 - kMidtone[size_t(gamma)] : 0; }

int MidtoneGamma(int position) {
    for (int g = 0; g < kMidtoneEntries; ++g)
        if (kMidtone[size_t(g)] >= 255 - position) return g;
    return kMidtoneEntries;
}

void ToneCurveFromPoints(ToneCurve& c) {
    std::vector<double> x, y;
    for (int i = 0; i < 256; ++i)
        if (c.points[i] != -1) x.push_back(i), y.push_back(c.points[i]);
    const size_t n = x.size();
    if (n <= 2) {
        ResetToneCurve(c);
        return;
    }
    // Second derivatives of the natural spline (0 at both ends), by the tridiagonal sweep.
    std::vector<double> m(n, 0.0), sub(n, 0.0), rhs(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
        const double diag = 2 * (h0 + h1) - h0 * sub[i - 1];
        sub[i] = h1 / diag;
        rhs[i] = (6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0) - h0 * rhs[i - 1]) / diag;
    }
    for (size_t i = n - 2; i >= 1; --i) m[i] = rhs[i] - sub[i] * m[i + 1];
    for (int v = 0; v < 256; ++v) {
        // The interval ending at or after v: a point's own value uses the interval that ends there.
        size_t k = size_t(std::lower_bound(x.begin(), x.end(), double(v)) - x.begin());
        k = std::clamp<size_t>(k, 1, n - 1);
        const double h = x[k] - x[k - 1], a = (x[k] - v) / h, b = (v - x[k - 1]) / h;
        const double s = a * y[k - 1] + b * y[k] + ((a * a * a - a) * m[k - 1] + (b * b * b - b) * m[k]) * h * h / 6;
        c.table[v] = BYTE(std::clamp(s, 0.0, 255.0));
    }
}

}  // namespace twainsource
