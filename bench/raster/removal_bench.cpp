// Thin-line and area removal of an A4 600 dpi text mask from memory, each from labelling to
// the last relabelled line, beside scipy.ndimage on the same pixels: labelling, an erosion by
// the block and the labels it leaves for the thin lines; labelling, pixel counts and
// find_objects for the areas. The peer rows are timed by removal_peers.py, which this program
// starts once; the ratio to quote is peer time / our time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "RstLabelRect.h"
#include "RstReadRaw.h"
#include "RstRemoveThinLine.h"
#include "bench_stage.h"
#include "text_mask.h"

#ifndef REMOVAL_PEERS_SCRIPT
#error "REMOVAL_PEERS_SCRIPT names the peer runner"
#endif

namespace {

using namespace text_mask;

const std::vector<unsigned char>& page() {
    static const std::vector<unsigned char> p = packed();
    return p;
}
const bool kPageMade = !page().empty();

RstRead* labels(RstLabelRectList* records) {
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = 1;
    h.samples_per_pixel = 1;
    h.color_type = RstColorType::gray_reverse();
    uint32_t n = 0;
    return RstGetLabelRectInfo::create(RstReadRawFromByteArray::create(page().data(), h, h.line_size(), false, false),
                                       255, &n, records);
}

// Drains the stage, counting the labelled pixels left.
double survivors(RstRead* stage) {
    std::vector<unsigned char> line(size_t(stage->read_size()));
    double n = 0;
    while (stage->read(line.data()) > 0)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint32_t v;
            std::memcpy(&v, line.data() + size_t(x) * 4, 4);
            n += v != 0;
        }
    stage->release();
    return n;
}

RstRead* thin_line(RstLabelRectList* records) { return RstRemoveThinLine::create(labels(records), records, 5, true); }

RstRead* area(RstLabelRectList* records) {
    static const uint32_t thresholds[3] = {45, 30, 45};
    return RstRemoveArea::create(labels(records), records, thresholds, false, nullptr);
}

void run(benchmark::State& state, RstRead* (*make)(RstLabelRectList*)) {
    for (auto _ : state) {
        RstLabelRectList records;
        bench_stage::drain(make(&records));
    }
    RstLabelRectList records;
    state.counters["pixels"] = survivors(make(&records));
}

void BM_RemoveThinLine5(benchmark::State& state) { run(state, thin_line); }
BENCHMARK(BM_RemoveThinLine5)->Unit(benchmark::kMillisecond);

void BM_RemoveArea(benchmark::State& state) { run(state, area); }
BENCHMARK(BM_RemoveArea)->Unit(benchmark::kMillisecond);

void BM_Peer(benchmark::State& state, const char* name) {
    const auto& times = bench_stage::peer_times(REMOVAL_PEERS_SCRIPT);
    const auto it = times.find(name);
    if (it == times.end()) {
        state.SkipWithError((std::string("the peer runner gave no time for ") + name).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    const std::string pixels = std::string(name) + "_pixels";
    if (times.count(pixels)) state.counters["pixels"] = times.at(pixels);
}
BENCHMARK_CAPTURE(BM_Peer, scipy_thin_line5, "thin_line")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, scipy_area, "area")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
