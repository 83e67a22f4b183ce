// Scaling and window filters on an A4 300 dpi gray and RGB page from memory, beside PIL and
// scipy on the same bytes: the PDF writer's thumbnail (whole-factor reduction, then linear
// interpolation into a 105-pixel box), area-weighted scaling to 50 %, a 3 × 3 convolution and
// a 3 × 3 average. The peer rows are timed by geometry_peers.py, which this program starts
// once; their time is the best of its runs. The ratio to quote is peer time / our time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "RstConvolutionFilter.h"
#include "RstReadRaw.h"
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

enum Op { kThumbnail, kAreaHalf, kConvolution, kAverage };
const char* const kOpNames[] = {"thumbnail", "area_half", "correlate3x3", "average3x3"};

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

// range(0): op, range(1): samples (1, 3).
void BM_Ours(benchmark::State& state) {
    const Op op = Op(state.range(0));
    const int samples = int(state.range(1));
    const RstHeader h = page_header(samples);
    const std::vector<unsigned char>& data = page_bytes(samples);
    for (auto _ : state) {
        RstRead* src = RstReadRawFromByteArray::create(data.data(), h, h.line_size(), false, false);
        drain(build(op, src));
    }
    state.SetLabel(std::string(kOpNames[op]) + (samples == 1 ? "_gray" : "_rgb"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Ours)->ArgsProduct({{kThumbnail, kAreaHalf, kConvolution, kAverage}, {1, 3}})->Unit(benchmark::kMillisecond);

const std::map<std::string, double>& peer_times() { return bench_stage::peer_times(GEOMETRY_PEERS_SCRIPT); }

// range(0): op (the area row also has PIL's reduce(2)), range(1): samples.
void BM_Peer(benchmark::State& state, const char* name) {
    const std::string key = std::string(name) + (state.range(0) == 1 ? "_gray" : "_rgb");
    const auto& times = peer_times();
    const auto it = times.find(key);
    if (it == times.end()) {
        state.SkipWithError(("the peer runner gave no time for " + key).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    state.SetLabel(key);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size_t(kWidth) * kHeight * size_t(state.range(0))));
}
BENCHMARK_CAPTURE(BM_Peer, pil_thumbnail, "thumbnail")->Arg(1)->Arg(3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, pil_box_half, "area_half")->Arg(1)->Arg(3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, pil_reduce_half, "reduce_half")->Arg(1)->Arg(3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, scipy_correlate, "correlate3x3")->Arg(1)->Arg(3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, scipy_uniform_filter, "average3x3")->Arg(1)->Arg(3)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
