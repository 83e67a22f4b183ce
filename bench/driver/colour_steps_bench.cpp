// The colour context's grey and table steps on an A4 page at 300 dpi (2480 x 3508 pixels, 24
// bits, blue first): the grey of drawing colours and of image rows, the image adjustment table
// and the tone table through the image-row conversion, beside lcms2 turning the same pixels to
// grey (sRGB to a grey profile) and through the same built-in tone (a 5000 K gamma 1.4 monitor
// profile to sRGB) with cmsDoTransform. MPixel/s.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

#include "clarix_color.h"
#include "drvhelpers.h"
#include "lcms_profiles.h"

namespace {

constexpr DWORD kWidth = 2480, kHeight = 3508;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

// A photograph-like field: every channel moves, so no cache of a few colours helps.
const std::vector<BYTE>& page() {
    static const std::vector<BYTE> p = [] {
        std::vector<BYTE> v(kPixels * 3);
        for (size_t i = 0; i < kPixels; ++i) {
            const size_t x = i % kWidth, y = i / kWidth;
            v[3 * i] = BYTE((x * 3 + y) >> 4);
            v[3 * i + 1] = BYTE((x ^ y) >> 3);
            v[3 * i + 2] = BYTE((y * 5 - x) >> 5);
        }
        return v;
    }();
    return p;
}

void rate(benchmark::State& state) {
    state.counters["MPixel/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_GreyOfColours(benchmark::State& state) {
    const auto& in = page();
    std::vector<BYTE> out(kPixels);
    for (auto _ : state) {
        Rgb_ToGray(in.data(), out.data(), WORD(kWidth), WORD(kHeight));
        benchmark::DoNotOptimize(out.data());
    }
    rate(state);
}

void rows(benchmark::State& state, ClarixColor& c) {
    const auto& in = page();
    std::vector<BYTE> out(kPixels * 3);
    for (auto _ : state) {
        if (ColorImage_ConvertRows(&c, in.data(), out.data(), kWidth, kHeight) < 1) state.SkipWithError("refused");
        benchmark::DoNotOptimize(out.data());
    }
    rate(state);
}

void BM_GreyOfImageRows(benchmark::State& state) {
    ClarixColor c{};
    c.runFlags = kRunGray;
    rows(state, c);
}

void BM_AdjustmentTable(benchmark::State& state) {
    ColorMatrix table{};
    if (ColorAdjust_Build(&table, 20, 40, 30)) state.SkipWithError("no table");
    ClarixColor c{};
    c.tableImage = &table;
    c.runFlags = kRunImageTable;
    rows(state, c);
}

void BM_ToneTable(benchmark::State& state) {
    ClarixColor c{};
    if (ToneTable_Build(&c.slot1, 5000, 14)) state.SkipWithError("no tone table");
    c.runFlags = kRunSlot1;
    rows(state, c);
    Profile_Free(c.slot1);
}

void BM_ToneTableAndGrey(benchmark::State& state) {
    ClarixColor c{};
    if (ToneTable_Build(&c.slot1, 5000, 14)) state.SkipWithError("no tone table");
    c.runFlags = kRunSlot1 | kRunGray;
    rows(state, c);
    Profile_Free(c.slot1);
}

void lcms(benchmark::State& state, cmsHPROFILE from, cmsUInt32Number inFormat, cmsHPROFILE to,
          cmsUInt32Number outFormat, size_t outBytes) {
    cmsHTRANSFORM t = cmsCreateTransform(from, inFormat, to, outFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!t) {
        state.SkipWithError("no transform");
        return;
    }
    const auto& in = page();
    std::vector<BYTE> out(kPixels * outBytes);
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    rate(state);
    cmsDeleteTransform(t);
}

void BM_LcmsGrey(benchmark::State& state) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), g);
    lcms(state, srgb, TYPE_BGR_8, grey, TYPE_GRAY_8, 1);
    cmsCloseProfile(grey);
    cmsFreeToneCurve(g);
    cmsCloseProfile(srgb);
}

void BM_LcmsTone(benchmark::State& state) {
    cmsHPROFILE h = lcmsprofiles::rgb(5000, lcmsprofiles::kSrgbLikePrimaries, 1.4, false);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    lcms(state, h, TYPE_BGR_8, srgb, TYPE_BGR_8, 3);
    cmsCloseProfile(srgb);
    cmsCloseProfile(h);
}

}  // namespace

BENCHMARK(BM_GreyOfColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreyOfImageRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustmentTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsTone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToneTableAndGrey)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
