// Connected-component labelling and radius-2 expansion and shrink of an A4 600 dpi text mask
// from memory, beside scipy.ndimage and OpenCV on the same pixels: labelling into run lists
// from packed lines against ndimage.label and connectedComponents, into a label image with
// rectangles from 8-bit lines against label + find_objects and connectedComponentsWithStats;
// packed and run-list expansion and shrink against binary_dilation and binary_erosion with a
// 5 × 5 square. Each row pairs ours with its peer round by round (bench_pair.h);
// labeling_peers.py, started once, serves the peers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RstEncodeRLE.h"
#include "RstExpansionFilter.h"
#include "RstLabelRect.h"
#include "RstLabeling.h"
#include "RstReadRaw.h"
#include "bench_pair.h"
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

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(LABELING_PEERS_SCRIPT));
    return p;
}

// Both sides' component counts, which must agree.
void count_components(benchmark::State& state, uint32_t ours) {
    state.counters["components"] = ours;
    const std::string theirs = peer().info("components");
    if (!theirs.empty() && std::strtoul(theirs.c_str(), nullptr, 10) != ours)
        state.SkipWithError(("scipy counts " + theirs + " components").c_str());
}

void BM_LabelRunLists(benchmark::State& state, const char* peer_name, const char* job) {
    uint32_t n = 0;
    bench_pair::rounds(state, std::string("label run lists vs ") + peer_name, peer(), job,
                       [&] { bench_stage::drain(RstLabelingRLE::create(page_source(1), &n)); });
    count_components(state, n);
}
BENCHMARK_CAPTURE(BM_LabelRunLists, scipy, "scipy label", "label")
    ->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelRunLists, opencv, "OpenCV connectedComponents", "opencv_label")
    ->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LabelImageWithRects8bit(benchmark::State& state, const char* peer_name, const char* job) {
    uint32_t n = 0;
    std::vector<RstLabelRect> records;
    bench_pair::rounds(state, std::string("label image + rectangles 8-bit vs ") + peer_name, peer(), job,
                       [&] { bench_stage::drain(RstGetLabelRectInfo::create(page_source(8), 255, &n, &records)); });
    count_components(state, n);
}
BENCHMARK_CAPTURE(BM_LabelImageWithRects8bit, scipy, "scipy label + find_objects", "label_objects_8bit")
    ->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelImageWithRects8bit, opencv, "OpenCV connectedComponentsWithStats", "opencv_label_stats_8bit")
    ->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): 1 expansion, 0 shrink; range(1): 1 run lists, 0 packed lines.
void BM_Morphology2(benchmark::State& state) {
    const bool expand = state.range(0) == 1, runs = state.range(1) == 1;
    const std::string label = std::string(expand ? "expansion" : "shrink") + (runs ? " runs" : " packed") + " vs scipy " +
                              (expand ? "binary_dilation" : "binary_erosion");
    bench_pair::rounds(state, label, peer(), expand ? "dilation2" : "erosion2", [&] {
        RstRead* src = page_source(1);
        if (runs) src = RstEncodeRLE::create(src);
        bench_stage::drain(expand ? RstExpansionFilter1::create(src, 2) : RstShrinkFilter1::create(src, 2));
    });
}
BENCHMARK(BM_Morphology2)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Iterations(bench_pair::kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
