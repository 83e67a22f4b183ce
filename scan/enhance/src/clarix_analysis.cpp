// Statistics of the preview and the scene decision. Samples are taken on sparse grids (every
// 4th pixel for the histograms, every 6th for colours and neighbours) because a preview holds
// far more pixels than the decision needs.
#include "clarix_analysis.h"

#include <cstdlib>
#include <cstring>

#include "clarix_color.h"
#include "imgenhance.h"
#include "clarix_tables.h"

namespace {

constexpr int kHistStep = 4;
constexpr int kColourStep = 6;
constexpr WORD kColourListLimit = 120;
constexpr int kPairStep = 6;
constexpr LONG kPairLightRange = 40;

void identity(BYTE* table) {
    for (int i = 0; i < kClarixLevels; ++i) table[i] = static_cast<BYTE>(i);
}

void add_histograms(ClarixHandle& h, const BYTE* pixels, int width, int lines) {
    for (int y = 0; y < lines; y += kHistStep) {
        const BYTE* row = pixels + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; x += kHistStep) {
            const BYTE b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            if ((r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255)) continue;
            const ClarixHsl hsl = clarix_to_hsl(r, g, b);
            h.redHist[r] += 1;
            h.greenHist[g] += 1;
            h.blueHist[b] += 1;
            h.hueHist[hsl.h] += 1;
            h.satHist[hsl.s] += 1;
            h.lightHist[hsl.l] += 1;
            ++h.sampledCount;
        }
    }
}

void add_colours(ClarixHandle& h, const BYTE* pixels, int width, int lines) {
    if (h.colourCount > kColourListLimit) return;
    for (int y = 0; y < lines; y += kColourStep) {
        const BYTE* row = pixels + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; x += kColourStep) {
            if (h.colourCount > kColourListLimit) {
                h.colourCount = kClarixManyColours;
                return;
            }
            const DWORD value = (DWORD{row[3 * x + 2]} << 16) | (DWORD{row[3 * x + 1]} << 8) | row[3 * x];
            bool found = false;
            for (WORD i = 0; i < h.colourCount && !found; ++i) found = h.colourList[i] == value;
            if (!found) h.colourList[h.colourCount++] = value;
        }
    }
}

void add_pairs(ClarixHandle& h, const BYTE* pixels, int width, int lines) {
    if (width < 5) return;
    for (int y = 0; y < lines; y += kPairStep) {
        const BYTE* row = pixels + static_cast<size_t>(y) * width * 3;
        for (int x = 2; x < width - 2; x += kPairStep) {
            const BYTE* p = row + 3 * (x + 1);
            const BYTE* q = row + 3 * (x - 1);
            const ClarixHsl a = clarix_to_hsl(p[2], p[1], p[0]);
            const ClarixHsl b = clarix_to_hsl(q[2], q[1], q[0]);
            const LONG dl = std::labs(a.l - b.l);
            if (dl > kPairLightRange) continue;
            ++h.pairsCompared;
            if (dl >= 3) ++h.pairsLightChanged;
            if (dl == 0) ++h.pairsLightEqual;
            const LONG dh = std::labs(a.h - b.h);
            if (dh >= 4) ++h.pairsHueChanged;
            if (dh == 0) ++h.pairsHueEqual;
        }
    }
}

}  // namespace

void clarix_reset(ClarixHandle& h) {
    clarix_free_saturation_table(h);
    std::memset(&h, 0, sizeof h);
    identity(h.lightCurve);
    identity(h.shadowCurve);
    identity(h.satCurve);
    for (int c = 0; c < 3; ++c) {
        identity(h.levels[c]);
        identity(h.finalTables[c]);
    }
    h.satBase = 0.1f;
    h.curveFlag = 1;
    h.colourFlag = kClarixFullSaturation;
}

void clarix_add_statistics(ClarixHandle& h, const BYTE* pixels, int width, int lines) {
    add_histograms(h, pixels, width, lines);
    add_colours(h, pixels, width, lines);
    add_pairs(h, pixels, width, lines);
}

bool clarix_is_natural(const ClarixHandle& h) {
    const double p = h.pairsCompared, c = h.pairsLightChanged, e = h.pairsLightEqual;
    const double k = h.pairsHueChanged, q = h.pairsHueEqual;
    if (h.pairsCompared < 101) return h.colourCount >= kColourListLimit;
    const double g = c / p;
    if (g < 0.1) return false;
    const double flat = p - c > 0 ? e / (p - c) : 0;
    if (flat > 0.85) return false;
    if (g <= 0.43) return flat <= 0.52;
    const double l = k / p;
    if (l > 0.04) return (p - k > 0 ? q / (p - k) : 0) <= 0.91;
    return l == 0 && h.colourFlag == kClarixNoSaturation;
}

int clarix_finish(ClarixHandle& h) {
    // Whether the image is bright overall is counted on the raw bins, so that the threshold
    // holds exactly at its edge; the count 0 (only black and white) counts as bright.
    double darkSamples = 0;
    for (int i = 0; i < 140; ++i) darkSamples += h.lightHist[i];
    if (h.sampledCount != 0) {
        float* hists[6] = {h.lightHist, h.satHist, h.hueHist, h.redHist, h.greenHist, h.blueHist};
        const float n = static_cast<float>(h.sampledCount);
        for (float* hist : hists)
            for (int i = 0; i < kClarixLevels; ++i) hist[i] /= n;
    }
    if (h.sampledCount == 0 || darkSamples < 0.08 * h.sampledCount) {
        h.applyFlag = 0;
        return kClarixNotCorrected;
    }
    if (h.satHist[0] >= 1.0f) h.colourFlag = kClarixNoSaturation;
    h.applyFlag = clarix_is_natural(h) ? 1 : 0;
    if (!h.applyFlag) {
        h.colourFlag = kClarixNoSaturation;
        return kClarixNotCorrected;
    }
    clarix_build_levels(h);
    if (h.curveFlag) {
        clarix_build_light_curve(h);
        clarix_build_shadow_curve(h);
        clarix_compose(h);
        if (h.colourFlag != kClarixNoSaturation) clarix_build_saturation(h);
    } else {
        h.applyFlag = 0;
    }
    return h.applyFlag == 1 ? kClarixDone : kClarixNotCorrected;
}
