// Connected-component labelling and radius-2 expansion and shrink of an A4 600 dpi text mask
// from memory, beside scipy.ndimage on the same pixels: labelling into run lists from packed
// lines and into a label image with rectangles from 8-bit lines, against ndimage.label (and
// find_objects); packed and run-list expansion and shrink against binary_dilation and
// binary_erosion with a 5 × 5 square. The peer rows are timed by labeling_peers.py, which this
// program starts once; the ratio to quote is peer time / our time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "RstEncodeRLE.h"
#include "RstExpansionFilter.h"
#include "RstLabelRect.h"
#include "RstLabeling.h"
#include "RstReadRaw.h"
#include "bench_stage.h"
#include "text_mask.h"

#ifndef LABELING_PEERS_SCRIPT
#error "LABELING_PEERS_SCRIPT names the peer runner"
#endif

namespace {

using namespace text_mask;

RstHeader mask_header(int bits) {
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = bits;
    h.samples_per_pixel = 1;
    h.color_type = bits == 1 ? RstColorType::gray_reverse() : RstColorType::gray();
    return h;
}

const std::vector<unsigned char>& page(int bits) {
    static const std::vector<unsigned char> one = packed(), eight = bytes();
    return bits == 1 ? one : eight;
}

// The pages are made before any timing starts.
const bool kPagesMade = !page(1).empty() && !page(8).empty();

RstRead* page_source(int bits) {
    const RstHeader h = mask_header(bits);
    return RstReadRawFromByteArray::create(page(bits).data(), h, h.line_size(), false, false);
}

void BM_LabelRunLists(benchmark::State& state) {
    uint32_t n = 0;
    for (auto _ : state) bench_stage::drain(RstLabelingRLE::create(page_source(1), &n));
    state.counters["components"] = n;
}
BENCHMARK(BM_LabelRunLists)->Unit(benchmark::kMillisecond);

void BM_LabelImageWithRects8bit(benchmark::State& state) {
    uint32_t n = 0;
    std::vector<RstLabelRect> records;
    for (auto _ : state) bench_stage::drain(RstGetLabelRectInfo::create(page_source(8), 255, &n, &records));
    state.counters["components"] = n;
}
BENCHMARK(BM_LabelImageWithRects8bit)->Unit(benchmark::kMillisecond);

// range(0): 1 expansion, 0 shrink; range(1): 1 run lists, 0 packed lines.
void BM_Morphology2(benchmark::State& state) {
    const bool expand = state.range(0) == 1, runs = state.range(1) == 1;
    for (auto _ : state) {
        RstRead* src = page_source(1);
        if (runs) src = RstEncodeRLE::create(src);
        bench_stage::drain(expand ? RstExpansionFilter1::create(src, 2) : RstShrinkFilter1::create(src, 2));
    }
    state.SetLabel(std::string(expand ? "expansion" : "shrink") + (runs ? "_runs" : "_packed"));
}
BENCHMARK(BM_Morphology2)->ArgsProduct({{1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);

const std::map<std::string, double>& peer_times() { return bench_stage::peer_times(LABELING_PEERS_SCRIPT); }

void BM_Peer(benchmark::State& state, const char* name) {
    const auto& times = peer_times();
    const auto it = times.find(name);
    if (it == times.end()) {
        state.SkipWithError((std::string("the peer runner gave no time for ") + name).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    if (times.count("components")) state.counters["components"] = times.at("components");
}
BENCHMARK_CAPTURE(BM_Peer, scipy_label, "label")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, scipy_label_find_objects_8bit, "label_objects_8bit")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, scipy_binary_dilation2, "dilation2")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, scipy_binary_erosion2, "erosion2")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
