// The renderer's ICC engine on an A4 page at 300 dpi (2480 x 3508 pixels, 24 bits, blue-green-
// red) beside lcms2 converting the same pixels with cmsDoTransform (TYPE_BGR_8 in and out) from
// the same profile to sRGB: a built-in monitor transform (matrix mode), a monitor profile
// (matrix mode) and a scanner profile with a lut16 A2B0 (grid mode); and the grey adjustment
// and the per-channel output table on their own. MPixel/s.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icc_xform.h"
#include "lcms_profiles.h"

namespace {

constexpr size_t kPixels = size_t(2480) * 3508;

// A photograph-like field: every channel moves, so no cache of a few colours helps.
const std::vector<BYTE>& page() {
    static const std::vector<BYTE> p = [] {
        std::vector<BYTE> v(kPixels * 3);
        for (size_t i = 0; i < kPixels; ++i) {
            const size_t x = i % 2480, y = i / 2480;
            v[3 * i] = BYTE((x * 3 + y) >> 4);
            v[3 * i + 1] = BYTE((x ^ y) >> 3);
            v[3 * i + 2] = BYTE((y * 5 - x) >> 5);
        }
        return v;
    }();
    return p;
}

std::string tempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/m714e_icc_bench_" + name;
}

cmsHPROFILE monitorProfile() { return lcmsprofiles::rgb(6504, lcmsprofiles::kWidePrimaries, 2.2, true); }

cmsHPROFILE scannerProfile() { return lcmsprofiles::scanner(false, true, false); }

void run(benchmark::State& state, const IccXform* x) {
    const auto& in = page();
    std::vector<BYTE> out(in.size());
    for (auto _ : state) {
        Icc_Apply(x, in.data(), out.data(), DWORD(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void runLcms(benchmark::State& state, cmsHPROFILE h) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(h, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    const auto& in = page();
    std::vector<BYTE> out(in.size());
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
}

IccXform* loaded(cmsHPROFILE (*make)(), const char* name) {
    const std::string path = tempPath(name);
    cmsHPROFILE h = make();
    cmsSaveProfileToFile(h, path.c_str());
    cmsCloseProfile(h);
    auto* x = new IccXform;
    if (Icc_Load(x, path.c_str()) != 0) std::fprintf(stderr, "%s did not load\n", name);
    std::remove(path.c_str());
    return x;
}

void BM_IccBuiltIn6500(benchmark::State& state) {
    IccXform x;
    if (Icc_BuiltIn(&x, 6500, 22) != 0) state.SkipWithError("built-in transform refused");
    run(state, &x);
}

void BM_IccBuiltIn5000NearWhite(benchmark::State& state) {
    IccXform x;
    if (Icc_BuiltIn(&x, 5000, 18) != 0) state.SkipWithError("built-in transform refused");
    run(state, &x);
}

void BM_LcmsBuiltIn6500(benchmark::State& state) {
    cmsHPROFILE h = lcmsprofiles::rgb(6504, lcmsprofiles::kSrgbLikePrimaries, 2.2, false);
    runLcms(state, h);
    cmsCloseProfile(h);
}

void BM_IccMonitorProfile(benchmark::State& state) {
    static IccXform* x = loaded(monitorProfile, "monitor.icc");
    run(state, x);
}

void BM_LcmsMonitorProfile(benchmark::State& state) {
    cmsHPROFILE h = monitorProfile();
    runLcms(state, h);
    cmsCloseProfile(h);
}

void BM_IccScannerLut16(benchmark::State& state) {
    static IccXform* x = loaded(scannerProfile, "scanner.icc");
    run(state, x);
}

void BM_LcmsScannerLut16(benchmark::State& state) {
    cmsHPROFILE h = scannerProfile();
    runLcms(state, h);
    cmsCloseProfile(h);
}

// The grey step: one byte a pixel through the brightness and contrast pair.
void BM_GrayAdjust(benchmark::State& state) {
    GrayAdjustPair pair{};
    if (ColorAdjust_BuildGray(&pair, 20, 30) != 0) state.SkipWithError("no pair");
    std::vector<BYTE> in(kPixels), out(kPixels);
    for (size_t i = 0; i < kPixels; ++i) in[i] = BYTE(i * 7 >> 3);
    for (auto _ : state) {
        ColorAdjust_ApplyGray(&pair, in.data(), out.data(), DWORD(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// The table step: a 256-entry table per channel over the same page, as a tone table is applied.
void BM_ChannelTables(benchmark::State& state) {
    BYTE table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) table[c][i] = BYTE(255 - (255 - i) * (200 + c * 20) / 255);
    const auto& in = page();
    std::vector<BYTE> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) {
            out[3 * i] = table[0][in[3 * i]];
            out[3 * i + 1] = table[1][in[3 * i + 1]];
            out[3 * i + 2] = table[2][in[3 * i + 2]];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(kPixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_IccBuiltIn6500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IccBuiltIn5000NearWhite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsBuiltIn6500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IccMonitorProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsMonitorProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IccScannerLut16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LcmsScannerLut16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayAdjust)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelTables)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
