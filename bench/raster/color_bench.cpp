// Colour conversions on an A4 page at 300 dpi (2480 × 3508), line by line as the stages run
// them, beside lcms2 doing the same conversion over the same page.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <memory>
#include <vector>

#include "CtMatrix.h"
#include "RstTransformColor.h"
#include "RstTransformColorSRGBToITULAB.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"
#include "RstWhiteAdaptation.h"

#include "bench_page.h"

namespace {

using bench_page::kHeight;
using bench_page::kWidth;
using bench_page::Page;

void set_rate(benchmark::State& state) {
    state.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void run_chain(benchmark::State& state, const ColorTransformerList& chain, int out_channels) {
    static const Page page;
    std::vector<std::vector<uint8_t>> stage_out;
    for (const auto& t : chain)
        stage_out.emplace_back(static_cast<size_t>(kWidth) * t->output_channels() * t->output_bits() / 8);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            const void* in = page.line(y);
            size_t i = 0;
            for (const auto& t : chain) {
                t->transform_buffers(in, stage_out[i].data(), kWidth);
                in = stage_out[i++].data();
            }
        }
        benchmark::DoNotOptimize(stage_out.back().data());
    }
    (void)out_channels;
    set_rate(state);
}

void run_lcms(benchmark::State& state, cmsHTRANSFORM xf, int out_bytes) {
    static const Page page;
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * out_bytes);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) cmsDoTransform(xf, page.line(y), out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}

void BM_RgbToGray(benchmark::State& state) {
    const double w[3] = {0.299, 0.587, 0.114};
    ColorTransformerList chain;
    chain.append(rst_create_matrix_transformer(RstColorAttributes(8, 3, 0), RstMatrixD(1, 3, w, false)));
    run_chain(state, chain, 1);
}

void BM_RgbToYCbCr(benchmark::State& state) {
    const double m[16] = {0.299, 0.587, 0.114, 0, -0.1687, -0.3313, 0.5, 0.5, 0.5, -0.4187, -0.0813, 0.5, 0, 0, 0, 1};
    ColorTransformerList chain;
    chain.append(rst_create_matrix_transformer(RstColorAttributes(8, 3, 0), RstMatrixD(4, 4, m, true)));
    run_chain(state, chain, 3);
}

void BM_YCbCrToRgb(benchmark::State& state) {
    static const Page page;
    std::vector<uint8_t> y(kWidth), cb(kWidth), cr(kWidth), out(kWidth * 3);
    for (auto _ : state) {
        for (uint32_t row = 0; row < kHeight; ++row) {
            const uint8_t* line = page.line(row);
            for (uint32_t i = 0; i < kWidth; ++i) {
                y[i] = line[3 * i];
                cb[i] = line[3 * i + 1];
                cr[i] = line[3 * i + 2];
            }
            rst_ycbcr_to_rgb_planes(y.data(), cb.data(), cr.data(), out.data(), kWidth);
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}

void BM_SrgbToLab(benchmark::State& state) {
    run_chain(state,
              RstTransformColorSRGBToITULAB::make_transformers(RstColorAttributes(8, 3, 0), rst_lab_default_range,
                                                              rst_d50_white),
              3);
}

cmsHPROFILE srgb22() {
    cmsCIExyY d65 = {0.95045 / 3.03937, 1 / 3.03937, 1};
    const cmsCIExyYTRIPLE p = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* c[3] = {g, g, g};
    cmsHPROFILE h = cmsCreateRGBProfile(&d65, &p, c);
    cmsFreeToneCurve(g);
    return h;
}

void BM_Lcms2RgbToGray(benchmark::State& state) {
    cmsHPROFILE rgb = srgb22();
    cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), g);
    cmsHTRANSFORM xf = cmsCreateTransform(rgb, TYPE_RGB_8, gray, TYPE_GRAY_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    run_lcms(state, xf, 1);
    cmsDeleteTransform(xf);
    cmsCloseProfile(rgb);
    cmsCloseProfile(gray);
    cmsFreeToneCurve(g);
}

// lcms2 has no YCbCr space of its own; its closest work is a matrix-shaper RGB → RGB transform
// (three curves, a 3 × 3 matrix, three curves per pixel), quoted beside both YCbCr directions.
void BM_Lcms2RgbToRgbMatrix(benchmark::State& state) {
    cmsHPROFILE a = srgb22();
    cmsHPROFILE b = cmsCreate_sRGBProfile();
    cmsHTRANSFORM xf = cmsCreateTransform(a, TYPE_RGB_8, b, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    run_lcms(state, xf, 3);
    cmsDeleteTransform(xf);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
}

void BM_Lcms2SrgbToLab(benchmark::State& state) {
    cmsHPROFILE rgb = srgb22();
    cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
    cmsHTRANSFORM xf = cmsCreateTransform(rgb, TYPE_RGB_8, lab, TYPE_Lab_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    run_lcms(state, xf, 3);
    cmsDeleteTransform(xf);
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
}

BENCHMARK(BM_RgbToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2RgbToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToYCbCr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YCbCrToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2RgbToRgbMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrgbToLab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2SrgbToLab)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
