// ProcessClarix on the 12-megapixel photo page (make_pages.py's photo at 4000 x 3000), and two of
// its steps beside their peers in this one run: the 33³ table look-up the core correction bakes
// for that page, beside lcms2's cmsDoTransform through a device link holding the same table;
// and the 7 x 7 luma sharpening, beside OpenCV filter2D and vips conv with the same matrix over
// the luma plane and PIL's ImageFilter.UnsharpMask over the RGB page, timed by clarix_peers.py,
// which the program starts right after our sharpening row. Ratios are peer time / ours.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <map>
#include <string>
#include <vector>

#include "BrivoRecords.h"
#include "RstBrivoCore.h"
#include "RstBrivoForExifPrint.h"
#include "RstBrivoSharpness.h"
#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstTransformColorMDLUTLinear.h"
#include "RstTransformColorTo.h"
#include "bench_lcms2.h"
#include "bench_pages.h"
#include "bench_ratio.h"
#include "bench_stage.h"

#ifndef CLARIX_PEERS_SCRIPT
#error "CLARIX_PEERS_SCRIPT names the peer runner"
#endif

namespace {

const bench_pages::Page& page() { return bench_pages::page("photo_12mp"); }

double pixels() { return double(page().width) * page().height; }

void set_rate(benchmark::State& state) {
    state.counters["MPixel/s"] = benchmark::Counter(pixels() * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

RstHeader page_header(const RstColorType* type) {
    RstHeader h;
    h.width = page().width;
    h.height = page().height;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 3;
    h.color_type = type;
    return h;
}

RstRead* page_reader(const std::vector<unsigned char>& bytes, const RstColorType* type) {
    return RstReadRawFromByteArray::create(bytes.data(), page_header(type), int(page().stride), false, false);
}

// The page in YCbCr, as the chain sees it.
const std::vector<unsigned char>& ycc_page() {
    static std::vector<unsigned char> ycc;
    if (ycc.empty()) {
        ycc.resize(page().data.size());
        RstRead* s = RstTransformColorTo::create(page_reader(page().data, RstColorType::rgb()), RstColorType::ycbcr());
        for (uint32_t y = 0; y < page().height; ++y) benchmark::DoNotOptimize(s->read(ycc.data() + size_t(y) * page().stride));
        s->release();
    }
    return ycc;
}

// The table the core correction bakes for the page, in its own order (channel 0 fastest).
const std::vector<unsigned char>& page_table() {
    static std::vector<unsigned char> table;
    if (table.empty()) {
        std::vector<RstHistogramData> rgb, hsl;
        PhotoCounts counts;
        if (!RstBrivoCoreForExifPrint::measure(page_reader(ycc_page(), RstColorType::ycbcr()), false, rgb, hsl, counts))
            return table;
        RstBrivoCoreParamForExifPrint param;
        param.init(rgb, hsl, &counts, brivo_ycc_to_rgb());
        if (param.apply) table.assign(param.table.get(), param.table.get() + kClarixTableBytes);
    }
    return table;
}

void BM_ProcessClarix(benchmark::State& state) {
    std::vector<unsigned char> out(page().data.size());
    for (auto _ : state) {
        if (process_clarix(page().data.data(), out.data(), page().width, page().height, 8, 3) != 1) {
            state.SkipWithError("ProcessClarix failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_rate(state);
}

void BM_ClarixTable(benchmark::State& state) {
    const std::vector<unsigned char>& table = page_table();
    if (table.empty()) {
        state.SkipWithError("the page is not corrected: no table");
        return;
    }
    for (auto _ : state)
        bench_stage::drain(RstTransformColorMDLUTLinear::create(page_reader(ycc_page(), RstColorType::ycbcr()), 3,
                                                                kClarixGrid, table.data(), RstColorType::ycbcr(), false));
    set_rate(state);
}

void BM_Lcms2Table(benchmark::State& state) {
    const std::vector<unsigned char>& table = page_table();
    if (table.empty()) {
        state.SkipWithError("the page is not corrected: no table");
        return;
    }
    // lcms2 wants channel 0 as the slowest axis.
    std::vector<uint8_t> codec(table.size());
    for (uint32_t i2 = 0; i2 < kClarixGrid; ++i2)
        for (uint32_t i1 = 0; i1 < kClarixGrid; ++i1)
            for (uint32_t i0 = 0; i0 < kClarixGrid; ++i0)
                for (int c = 0; c < 3; ++c)
                    codec[((size_t(i0) * kClarixGrid + i1) * kClarixGrid + i2) * 3 + c] =
                        table[((size_t(i2) * kClarixGrid + i1) * kClarixGrid + i0) * 3 + c];
    cmsHTRANSFORM t = bench_lcms2::device_link(codec, kClarixGrid);
    std::vector<unsigned char> out(page().data.size());
    const std::vector<unsigned char>& in = ycc_page();
    for (auto _ : state) {
        for (uint32_t y = 0; y < page().height; ++y)
            cmsDoTransform(t, in.data() + size_t(y) * page().stride, out.data() + size_t(y) * page().stride, page().width);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    set_rate(state);
}

void BM_Sharpen7x7(benchmark::State& state) {
    const RstKernel kernel = brivo_boost_kernel();
    unsigned char table[256];
    brivo_sharpness_table(3, BrivoSharpnessTuning{}, table);
    for (auto _ : state)
        bench_stage::drain(
            RstClarixSharpnessFilter::creator(page_reader(ycc_page(), RstColorType::ycbcr()), kernel, table));
    set_rate(state);
}

const std::map<std::string, double>& peer_times() {
    static const std::map<std::string, double> times = bench_stage::read_peer_times(
        std::string("/usr/bin/python3 ") + CLARIX_PEERS_SCRIPT + " '" + bench_pages::folder() + "' sharpen");
    return times;
}

void BM_Peer(benchmark::State& state, const char* name) {
    const auto it = peer_times().find(name);
    if (it == peer_times().end()) {
        state.SkipWithError((std::string("the peer runner gave no time for ") + name).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    set_rate(state);
}

// Registration order is run order: each peer right after our row of the same work.
BENCHMARK(BM_ProcessClarix)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClarixTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen7x7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, opencv_filter2d, "opencv")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, vips_conv, "vips")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, pil_unsharp_mask, "pil_unsharp")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"33^3 table look-up / lcms2 cmsDoTransform device link", "BM_ClarixTable", "BM_Lcms2Table"},
                              {"7 x 7 sharpening / OpenCV filter2D (luma)", "BM_Sharpen7x7",
                               "BM_Peer/opencv_filter2d/iterations:1/manual_time"},
                              {"7 x 7 sharpening / vips conv (luma, process start)", "BM_Sharpen7x7",
                               "BM_Peer/vips_conv/iterations:1/manual_time"},
                              {"7 x 7 sharpening / PIL UnsharpMask (RGB)", "BM_Sharpen7x7",
                               "BM_Peer/pil_unsharp_mask/iterations:1/manual_time"}});
}
