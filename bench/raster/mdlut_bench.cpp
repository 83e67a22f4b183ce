// ITU L*a*b* to RGB through a 17-point table on an A4 page at 300 dpi, line by line: the exact
// fixed-point interpolation, the floating-point transformer over the same grid, and lcms2's
// own 8-bit L*a*b* to sRGB transform doing the same conversion.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <memory>
#include <vector>

#include "CtMDLUT.h"
#include "mdlut_codec.h"

#include "bench_page.h"

namespace {

using bench_page::kHeight;
using bench_page::kWidth;
using bench_page::Page;
constexpr uint32_t kGrid = 17;

// Any smooth table will do for speed: the interpolation does the same work for every table.
std::vector<uint8_t> grid_table() {
    std::vector<uint8_t> t(kGrid * kGrid * kGrid * 3);
    for (size_t e = 0; e < kGrid * kGrid * kGrid; ++e)
        for (size_t c = 0; c < 3; ++c) t[e * 3 + c] = static_cast<uint8_t>((e * (c + 3)) % 256);
    return t;
}

void set_rate(benchmark::State& state) {
    state.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void BM_MDLUTFixedPoint(benchmark::State& state) {
    static const Page page;
    const std::vector<uint8_t> table = grid_table();
    std::vector<uint8_t> out(kWidth * 3);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            const uint8_t* in = page.line(y);
            for (uint32_t x = 0; x < kWidth; ++x)
                mdlut_interpolate<uint8_t, 3, 3>(in + 3 * x, out.data() + 3 * x, table.data(), kGrid, 4);
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}
BENCHMARK(BM_MDLUTFixedPoint)->Unit(benchmark::kMillisecond);

void BM_MDLUTFloat(benchmark::State& state) {
    static const Page page;
    const std::vector<uint8_t> table = grid_table();
    CtMDLUTLinear<UIntNBit<8>, UIntNBit<8>, 3> lut(3, kGrid, table.data());
    std::vector<uint8_t> out(kWidth * 3);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) lut.transform(page.line(y), out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}
BENCHMARK(BM_MDLUTFloat)->Unit(benchmark::kMillisecond);

void BM_Lcms2LabToSRGB(benchmark::State& state) {
    static const Page page;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> out(kWidth * 3);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) cmsDoTransform(t, page.line(y), out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    set_rate(state);
}
BENCHMARK(BM_Lcms2LabToSRGB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
