// Thin-line and area removal of an A4 600 dpi text mask from memory, each from labelling to
// the last relabelled line, beside scipy.ndimage on the same pixels: labelling, an erosion by
// the block and the labels it leaves for the thin lines; labelling, pixel counts and
// find_objects for the areas. Each row pairs ours with its peer round by round (bench_pair.h);
// removal_peers.py, started once, serves the peers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "RstLabelRect.h"
#include "RstReadRaw.h"
#include "RstRemoveThinLine.h"
#include "bench_pair.h"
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

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(REMOVAL_PEERS_SCRIPT));
    return p;
}

// Both sides keep the same pixels, or the row is no comparison.
void run(benchmark::State& state, const char* job, RstRead* (*make)(RstLabelRectList*)) {
    bench_pair::rounds(state, std::string(job) + " removal vs scipy", peer(), job, [&] {
        RstLabelRectList records;
        bench_stage::drain(make(&records));
    });
    RstLabelRectList records;
    const double ours = survivors(make(&records));
    state.counters["pixels"] = ours;
    const std::string theirs = peer().info(std::string(job) + "_pixels");
    if (!theirs.empty() && std::strtod(theirs.c_str(), nullptr) != ours)
        state.SkipWithError(("scipy keeps " + theirs + " pixels").c_str());
}

void BM_RemoveThinLine5(benchmark::State& state) { run(state, "thin_line", thin_line); }
BENCHMARK(BM_RemoveThinLine5)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RemoveArea(benchmark::State& state) { run(state, "area", area); }
BENCHMARK(BM_RemoveArea)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
