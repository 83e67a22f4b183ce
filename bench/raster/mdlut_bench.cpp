// 3-D tables of 17 points per axis, 8-bit RGB to RGB, on the photo-like A4 page at 300 dpi
// (make_pages.py), line by line: our fixed-point stage beside lcms2 given the same table as a
// device link (one 16-bit CLUT stage, TYPE_RGB_8 both sides, flags 0), in one run; and, for
// reference, our floating-point transformer over the same grid and lcms2's own 8-bit L*a*b*
// to sRGB transform. The ratio line at the end is lcms2's time / ours.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CtMDLUT.h"
#include "RstColorType.h"
#include "RstHeader.h"
#include "RstTestSources.h"
#include "RstTransformColorMDLUTLinear.h"

#include "bench_lcms2.h"
#include "bench_pages.h"
#include "bench_ratio.h"

namespace {

constexpr uint32_t kGrid = 17;

const bench_pages::Page& page() { return bench_pages::page("photo_300"); }

// A smooth, curved table in codec order (channel 0 the slowest axis, as lcms2 orders its CLUT):
// every cell differs, so no two pixels interpolate alike.
std::vector<uint8_t> grid_table() {
    const auto byte = [](double v) { return uint8_t(v < 0 ? 0 : v > 1 ? 255 : 255 * v); };
    std::vector<uint8_t> t(kGrid * kGrid * kGrid * 3);
    size_t e = 0;
    for (uint32_t r = 0; r < kGrid; ++r)
        for (uint32_t g = 0; g < kGrid; ++g)
            for (uint32_t b = 0; b < kGrid; ++b, ++e) {
                const double x = r / 16.0, y = g / 16.0, z = b / 16.0;
                t[e * 3] = byte(0.7 * x * x + 0.2 * y + 0.1 * z * y);
                t[e * 3 + 1] = byte(0.1 * x + 0.8 * y * (1.2 - 0.2 * y) + 0.1 * z * z);
                t[e * 3 + 2] = byte(0.15 * x * y + 0.05 * y + 0.8 * z * (1.1 - 0.1 * x));
            }
    return t;
}

void set_rate(benchmark::State& state) {
    state.counters["MPixel/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * page().width *
                                                        page().height / 1e6,
                                                    benchmark::Counter::kIsRate);
}

// The whole page through our stage, into one image.
void ours(const std::vector<uint8_t>& table, std::vector<uint8_t>& image) {
    RstRead* source =
        RstTestRowSource::create(rst_test_header(page().width, page().height, 8, 3), page().row(0), page().stride);
    RstRead* s = RstTransformColorMDLUTLinear::create(source, 3, kGrid, table.data(), RstColorType::rgb(), true);
    for (uint32_t y = 0; y < page().height && s->read(image.data() + size_t(y) * page().stride) > 0; ++y) {
    }
    s->release();
}

cmsHTRANSFORM lcms2_link(const std::vector<uint8_t>& table) { return bench_lcms2::device_link(table, kGrid); }

void BM_MDLUTFixedPoint(benchmark::State& state) {
    const std::vector<uint8_t> table = grid_table();
    std::vector<uint8_t> image(page().data.size());  // the page is read before the timing
    for (auto _ : state) {
        ours(table, image);
        benchmark::DoNotOptimize(image.data());
    }
    // lcms2 rounds where ours floors, and interpolates a table it resampled from this one: the
    // two pages differ by a few steps at most.
    cmsHTRANSFORM t = lcms2_link(table);
    std::vector<uint8_t> peer(image.size());
    for (uint32_t y = 0; y < page().height; ++y)
        cmsDoTransform(t, page().row(y), peer.data() + size_t(y) * page().stride, page().width);
    cmsDeleteTransform(t);
    int most = 0;
    for (size_t i = 0; i < image.size(); ++i) most = std::max(most, std::abs(int(image[i]) - int(peer[i])));
    state.counters["max_diff_vs_lcms2"] = most;
    if (most > 4) state.SkipWithError(("our page is not lcms2's page: " + std::to_string(most)).c_str());
    set_rate(state);
}
BENCHMARK(BM_MDLUTFixedPoint)->Unit(benchmark::kMillisecond);

void BM_Lcms2DeviceLink(benchmark::State& state) {
    const std::vector<uint8_t> table = grid_table();
    cmsHTRANSFORM t = lcms2_link(table);
    std::vector<uint8_t> image(page().data.size());  // the page is read before the timing
    for (auto _ : state) {
        for (uint32_t y = 0; y < page().height; ++y)
            cmsDoTransform(t, page().row(y), image.data() + size_t(y) * page().stride, page().width);
        benchmark::DoNotOptimize(image.data());
    }
    cmsDeleteTransform(t);
    set_rate(state);
}
BENCHMARK(BM_Lcms2DeviceLink)->Unit(benchmark::kMillisecond);

void BM_MDLUTFloat(benchmark::State& state) {
    const std::vector<uint8_t> table = grid_table();
    auto transformer_order = rst_mdlut_reorder(8, 3, kGrid, 3, table.data());
    CtMDLUTLinear<UIntNBit<8>, UIntNBit<8>, 3> lut(3, kGrid, transformer_order.get());
    std::vector<uint8_t> out(page().stride);  // the page is read before the timing
    for (auto _ : state) {
        for (uint32_t y = 0; y < page().height; ++y) lut.transform(page().row(y), out.data(), page().width);
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}
BENCHMARK(BM_MDLUTFloat)->Unit(benchmark::kMillisecond);

void BM_Lcms2LabToSRGB(benchmark::State& state) {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> out(page().stride);
    for (auto _ : state) {
        for (uint32_t y = 0; y < page().height; ++y) cmsDoTransform(t, page().row(y), out.data(), page().width);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    set_rate(state);
}
BENCHMARK(BM_Lcms2LabToSRGB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"3-D LUT 17^3 8-bit fixed point vs lcms2 device link", "BM_MDLUTFixedPoint",
                               "BM_Lcms2DeviceLink"},
                              {"3-D LUT 17^3 floating point vs lcms2 device link", "BM_MDLUTFloat",
                               "BM_Lcms2DeviceLink"}});
}
