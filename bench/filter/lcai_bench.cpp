// Bilevel enlargement (method 14's chain) of the generated A4 text page from 300 to 600 dpi,
// beside what a user would do otherwise on the same page: libvips' cubic resize then a
// threshold (relational_const "more" 127), and PIL's resize(BICUBIC) then point at 127. Each
// row pairs ours with its peer round by round (bench_pair.h); lcai_peers.py, started once,
// serves the peers. MPixel/s counts output pixels.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstLCAI.h"
#include "RstReadRaw.h"
#include "bench_pages.h"
#include "bench_pair.h"
#include "bench_stage.h"

#ifndef LCAI_PEERS_SCRIPT
#error "LCAI_PEERS_SCRIPT names the peer runner"
#endif

namespace {

const bench_pages::Page& text_page() { return bench_pages::page("text_300"); }

// The page is read (and made, the first time) before any timing starts.
const bool kPageMade = text_page().width > 0;

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(LCAI_PEERS_SCRIPT, {bench_pages::folder()}));
    return p;
}

// Pulls the whole enlargement; false unless it gave every line of the doubled page.
bool enlarge() {
    static constexpr LcaiOptions kCommand = {0, 0, 0.5f};
    const bench_pages::Page& page = text_page();
    RstHeader h;
    h.width = page.width;
    h.height = page.height;
    h.bits_per_sample = 1;
    h.samples_per_pixel = 1;
    h.color_type = RstColorType::gray_reverse();  // the page's set bits are black
    RstRead* src = RstReadRawFromByteArray::create(page.data.data(), h, int(page.stride), false, false);
    RstRead* r = RstScaleRIELCAI::create(src, int32_t(2 * page.width), 2 * page.height, &kCommand);
    std::vector<unsigned char> line(size_t(r->read_size()));
    uint32_t lines = 0;
    while (r->read(line.data()) > 0) ++lines, benchmark::DoNotOptimize(line.data());
    r->release();
    return lines == 2 * page.height;
}

void BM_LCAI(benchmark::State& state, const char* peer_name, const char* job) {
    bool whole = true;
    bench_pair::rounds(state, std::string("LCAI 2x text_300 vs ") + peer_name, peer(), job, [&] { whole &= enlarge(); });
    if (!whole) state.SkipWithError("the enlargement ended early");
    const bench_pages::Page& page = text_page();
    state.counters["MPixel/s"] =
        benchmark::Counter(4.0 * page.width * page.height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(BM_LCAI, vips, "vips resize cubic + relational_const", "vips")
    ->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LCAI, pil, "PIL resize(BICUBIC) + point", "pil")
    ->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
