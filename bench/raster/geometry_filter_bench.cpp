// Scaling and window filters on an A4 300 dpi gray and RGB page from memory, beside PIL,
// scipy, OpenCV and libvips on the same bytes: the PDF writer's thumbnail (whole-factor
// reduction, then linear interpolation into a 105-pixel box), area-weighted scaling to 50 % and
// to 70 % (no whole factor), linear interpolation to 50 % and to 141 % (A4 to A3), a 3 × 3
// convolution and a 3 × 3 average. Each row pairs ours with
// one peer round by round (bench_pair.h); geometry_peers.py, started once, serves the peers.
// Run with M714E_SIMD=none too for the portable kernels.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "RstConvolutionFilter.h"
#include "RstReadRaw.h"
#include "bench_pair.h"
#include "bench_stage.h"
#include "RstScaleIAR.h"
#include "RstScaleLI.h"
#include "RstScalePP.h"

#ifndef GEOMETRY_PEERS_SCRIPT
#error "GEOMETRY_PEERS_SCRIPT names the peer runner"
#endif

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508;

RstHeader page_header(int samples) {
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = 8;
    h.samples_per_pixel = samples;
    h.color_type = samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    return h;
}

// The same bytes as the peer runner's page.
const std::vector<unsigned char>& page_bytes(int samples) {
    static std::map<int, std::vector<unsigned char>> pages;
    std::vector<unsigned char>& p = pages[samples];
    if (p.empty()) {
        p.resize(size_t(kWidth) * kHeight * size_t(samples));
        bench_stage::fill_pattern(p);
    }
    return p;
}

using bench_stage::drain;

enum Op { kThumbnail, kAreaHalf, kArea70, kLinearHalf, kLinear141, kConvolution, kAverage };

RstRead* build(Op op, RstRead* src) {
    switch (op) {
    case kThumbnail: {
        // As the PDF writer: reduce by height / 105 both ways, then fit the 105-pixel box.
        const int32_t f = int32_t(kHeight / 105);
        RstRead* reduced = RstScaleIAR::create(src, f, f);
        const RstHeader r(reduced);
        const bool wide = r.width >= r.height;
        const uint32_t w = wide ? 105 : r.width * 105 / r.height, h = wide ? r.height * 105 / r.width : 105;
        return RstScaleLI::create(reduced, int32_t(w), h);
    }
    case kAreaHalf: return RstScalePP::create(src, int32_t(kWidth / 2), kHeight / 2);
    case kArea70: return RstScalePP::create(src, int32_t(kWidth * 7 / 10), kHeight * 7 / 10);
    case kLinearHalf: return RstScaleLI::create(src, int32_t(kWidth / 2), kHeight / 2);
    case kLinear141: return RstScaleLI::create(src, int32_t(kWidth * 141 / 100), kHeight * 141 / 100);
    case kConvolution: {
        const int32_t weights[9] = {256, 512, 256, 512, 1024, 512, 256, 512, 256};
        RstKernel k;
        k.set(3, 3, 1, 1, weights);
        return RstConvolutionFilter::create(src, k);
    }
    case kAverage: return RstAverageFilter::create(src, {3, 3, 1, 1}, nullptr);
    }
    return nullptr;
}

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(GEOMETRY_PEERS_SCRIPT));
    return p;
}

struct Row {
    const char* name;
    Op op;
    const char* job;  // the peer's, without its _gray or _rgb
};
const Row kRows[] = {
    {"thumbnail vs PIL reduce + resize", kThumbnail, "pil_thumbnail"},
    {"area 50 % vs PIL resize BOX", kAreaHalf, "pil_box_half"},
    {"area 50 % vs PIL reduce(2)", kAreaHalf, "pil_reduce_half"},
    {"area 70 % vs PIL resize BOX", kArea70, "pil_box70"},
    {"area 70 % vs OpenCV resize INTER_AREA", kArea70, "opencv_area70"},
    {"area 70 % vs libvips shrink", kArea70, "vips_shrink70"},
    {"linear 50 % vs OpenCV resize INTER_LINEAR", kLinearHalf, "opencv_linear50"},
    {"linear 141 % vs OpenCV resize INTER_LINEAR", kLinear141, "opencv_linear141"},
    {"convolution 3x3 vs scipy correlate", kConvolution, "scipy_correlate3x3"},
    {"convolution 3x3 vs OpenCV filter2D", kConvolution, "opencv_filter3x3"},
    {"convolution 3x3 vs libvips conv", kConvolution, "vips_conv3x3"},
    {"average 3x3 vs scipy uniform_filter", kAverage, "scipy_average3x3"},
    {"average 3x3 vs OpenCV blur", kAverage, "opencv_blur3x3"},
};

// range(0): samples (1, 3).
void BM_Pair(benchmark::State& state, const Row& row) {
    const int samples = int(state.range(0));
    const RstHeader h = page_header(samples);
    const std::vector<unsigned char>& data = page_bytes(samples);
    const char* kind = samples == 1 ? "gray" : "rgb";
    bench_pair::rounds(state, std::string(row.name) + ", " + kind, peer(), std::string(row.job) + "_" + kind, [&] {
        drain(build(row.op, RstReadRawFromByteArray::create(data.data(), h, h.line_size(), false, false)));
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

int main(int argc, char** argv) {
    for (const Row& row : kRows)
        benchmark::RegisterBenchmark((std::string("BM_Pair/") + row.job).c_str(), BM_Pair, row)
            ->Arg(1)
            ->Arg(3)
            ->Iterations(bench_pair::kRounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    return bench_pair::main(argc, argv);
}
