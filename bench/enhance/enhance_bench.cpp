// Band correction of an A4 page at 300 dpi (2480 x 3508, 24-bit) in bands of 64 lines, as the
// TWAIN source hands them over, for each saturation path; beside it lcms2 transforming the same
// bands through an sRGB -> brightness/contrast/saturation abstract profile -> sRGB link, the
// usual library for such a correction.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "clarix_analysis.h"
#include "clarix_correct.h"
#include "clarix_tables.h"

namespace {

constexpr int kWidth = 2480, kLines = 3508, kBand = 64;

// A photo-like page with a shadowed corner, so that its preview is judged natural.
const std::vector<BYTE>& page() {
    static const std::vector<BYTE> px = [] {
        std::vector<BYTE> out(size_t{kWidth} * kLines * 3);
        for (int y = 0; y < kLines; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const double u = double(x) / kWidth, v = double(y) / kLines;
                const double shade = std::min(1.0, (u * u + v * v) / 0.15);
                const double lum = 255 * (0.65 * u + 0.35 * v), cr = 60 * (u - 0.5), cb = 60 * (0.5 - v);
                const double rgb[3] = {lum + cr, lum - 0.5 * cr - 0.3 * cb, lum + cb};
                const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
                for (int c = 0; c < 3; ++c) {
                    const int value = int(shade * std::clamp(rgb[c], 0.0, 255.0)) + int((hash >> (8 * c)) % 9) - 4;
                    out[(size_t{kWidth} * y + x) * 3 + 2 - c] = static_cast<BYTE>(std::clamp(value, 0, 255));
                }
            }
        }
        return out;
    }();
    return px;
}

struct HandleDeleter {
    void operator()(ClarixHandle* h) const {
        clarix_free_saturation_table(*h);
        delete h;
    }
};

// The handle a natural finish leaves for the page, its colour path then forced.
std::unique_ptr<ClarixHandle, HandleDeleter> finished(BYTE colourFlag, bool table) {
    std::unique_ptr<ClarixHandle, HandleDeleter> h(new ClarixHandle{});
    clarix_reset(*h);
    std::vector<BYTE> preview;
    for (int y = 0; y < kLines; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            preview.insert(preview.end(), &page()[(size_t{kWidth} * y + x) * 3], &page()[(size_t{kWidth} * y + x) * 3] + 3);
    clarix_add_statistics(*h, preview.data(), (kWidth + 3) / 4, (kLines + 3) / 4);
    clarix_finish(*h);
    h->colourFlag = colourFlag;
    if (!table) clarix_free_saturation_table(*h);
    return h;
}

void set_rate(benchmark::State& state) {
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kLines * 3 / 1e6,
                                                benchmark::Counter::kIsRate);
}

void run_clarix(benchmark::State& state, BYTE colourFlag, bool table) {
    auto h = finished(colourFlag, table);
    if (table && !h->satTable) {
        state.SkipWithError("the preview left no saturation table");
        return;
    }
    std::vector<BYTE> out(size_t{kWidth} * kBand * 3);
    for (auto _ : state) {
        for (int y = 0; y < kLines; y += kBand) {
            const int n = std::min(kBand, kLines - y);
            clarix_correct(*h, &page()[size_t{kWidth} * y * 3], out.data(), size_t{kWidth} * n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}

void BM_ClarixTablesOnly(benchmark::State& state) { run_clarix(state, kClarixNoSaturation, false); }
void BM_ClarixPartialSaturation(benchmark::State& state) { run_clarix(state, kClarixPartialSaturation, false); }
void BM_ClarixFullSaturationTable(benchmark::State& state) { run_clarix(state, kClarixFullSaturation, true); }
void BM_ClarixFullSaturationPerPixel(benchmark::State& state) { run_clarix(state, kClarixFullSaturation, false); }

void BM_Lcms2Bchsw(benchmark::State& state) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE abstract = cmsCreateBCHSWabstractProfile(33, 5, 1.1, 0, 20, 0, 0);
    cmsHPROFILE chain[3] = {srgb, abstract, srgb};
    cmsHTRANSFORM xf = cmsCreateMultiprofileTransform(chain, 3, TYPE_BGR_8, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    std::vector<BYTE> out(size_t{kWidth} * kBand * 3);
    for (auto _ : state) {
        for (int y = 0; y < kLines; y += kBand) {
            const int n = std::min(kBand, kLines - y);
            cmsDoTransform(xf, &page()[size_t{kWidth} * y * 3], out.data(), kWidth * n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
    cmsDeleteTransform(xf);
    cmsCloseProfile(abstract);
    cmsCloseProfile(srgb);
}

BENCHMARK(BM_ClarixTablesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClarixPartialSaturation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClarixFullSaturationTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClarixFullSaturationPerPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2Bchsw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
