// Colour conversions on the photo-like RGB A4 page at 300 dpi (make_pages.py), line by line as
// the stages run them, beside lcms2 (L*a*b*) and libjpeg-turbo's TurboJPEG colour conversion
// (tjEncodeYUV3 4:4:4 and gray, tjDecodeYUVPlanes) over the same page, in one run. The ratio
// lines at the end are the peer's time / ours. Run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "CtMatrix.h"
#include "RstTransformColor.h"
#include "RstTransformColorSRGBToITULAB.h"
#include "RstTransformColorYCbCrToRGBByIPP.h"
#include "RstWhiteAdaptation.h"

#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

struct Page {
    const bench_pages::Page& p = bench_pages::page("photo_300");
    const uint8_t* line(uint32_t y) const { return p.row(y); }
};
const uint32_t kWidth = Page().p.width, kHeight = Page().p.height;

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

// The page's 4:4:4 planes as TurboJPEG makes them; both YCbCr → RGB rows start from these.
const std::vector<uint8_t>& yuv_planes() {
    static const std::vector<uint8_t> planes = [] {
        static const Page page;
        tjhandle tj = tjInitCompress();
        std::vector<uint8_t> yuv(tjBufSizeYUV2(int(kWidth), 1, int(kHeight), TJSAMP_444));
        tjEncodeYUV3(tj, page.line(0), int(kWidth), int(kWidth * 3), int(kHeight), TJPF_RGB, yuv.data(), 1, TJSAMP_444, 0);
        tjDestroy(tj);
        return yuv;
    }();
    return planes;
}

void BM_YCbCrToRgb(benchmark::State& state) {
    const uint8_t* planes = yuv_planes().data();
    const size_t plane = size_t(kWidth) * kHeight;
    std::vector<uint8_t> out(kWidth * 3);
    for (auto _ : state) {
        for (uint32_t row = 0; row < kHeight; ++row) {
            const size_t at = size_t(row) * kWidth;
            rst_ycbcr_to_rgb_planes(planes + at, planes + plane + at, planes + 2 * plane + at, out.data(), kWidth);
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}

void BM_TurboYCbCrToRgb(benchmark::State& state) {
    const uint8_t* base = yuv_planes().data();
    const size_t plane = size_t(kWidth) * kHeight;
    const unsigned char* planes[3] = {base, base + plane, base + 2 * plane};
    const int strides[3] = {int(kWidth), int(kWidth), int(kWidth)};
    std::vector<uint8_t> out(size_t(kWidth) * 3 * kHeight);
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        tjDecodeYUVPlanes(tj, planes, strides, TJSAMP_444, out.data(), int(kWidth), int(kWidth * 3), int(kHeight),
                          TJPF_RGB, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(tj);
    set_rate(state);
}

// samp: TJSAMP_444 (three planes) or TJSAMP_GRAY (the luminance plane).
void turbo_encode(benchmark::State& state, int samp) {
    static const Page page;
    tjhandle tj = tjInitCompress();
    std::vector<uint8_t> yuv(tjBufSizeYUV2(int(kWidth), 1, int(kHeight), samp));
    for (auto _ : state) {
        tjEncodeYUV3(tj, page.line(0), int(kWidth), int(kWidth * 3), int(kHeight), TJPF_RGB, yuv.data(), 1, samp, 0);
        benchmark::DoNotOptimize(yuv.data());
    }
    tjDestroy(tj);
    set_rate(state);
}
void BM_TurboRgbToYCbCr(benchmark::State& state) { turbo_encode(state, TJSAMP_444); }
void BM_TurboRgbToGray(benchmark::State& state) { turbo_encode(state, TJSAMP_GRAY); }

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
BENCHMARK(BM_TurboRgbToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2RgbToGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RgbToYCbCr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboRgbToYCbCr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YCbCrToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboYCbCrToRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2RgbToRgbMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrgbToLab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2SrgbToLab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"RGB to YCbCr vs tjEncodeYUV3 4:4:4", "BM_RgbToYCbCr", "BM_TurboRgbToYCbCr"},
                              {"YCbCr to RGB vs tjDecodeYUVPlanes", "BM_YCbCrToRgb", "BM_TurboYCbCrToRgb"},
                              {"RGB to gray vs tjEncodeYUV3 gray", "BM_RgbToGray", "BM_TurboRgbToGray"},
                              {"RGB to gray vs lcms2", "BM_RgbToGray", "BM_Lcms2RgbToGray"},
                              {"sRGB to L*a*b* vs lcms2", "BM_SrgbToLab", "BM_Lcms2SrgbToLab"}});
}
