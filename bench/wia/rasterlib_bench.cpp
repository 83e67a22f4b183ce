// rasterlib's band steps on the generated A4 photo page at 300 dpi: rst_lut (the final scan's
// highlight table) and rst_Call (brightness 2, contrast -3 as the driver passes them) over
// 34-line colour bands, the driver's largest read at 300 dpi, bound from the module by ordinal
// as the driver binds them. The peer is OpenCV's LUT over the same bands with the same tables,
// timed by rasterlib_peers.py, which the first peer row starts right after our rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_pages.h"
#include "bench_ratio.h"
#include "bench_stage.h"
#include "rasterlib.h"
#include "wtext.h"

#ifndef RASTERLIB_PEERS_SCRIPT
#error "RASTERLIB_PEERS_SCRIPT names the peer runner"
#endif

namespace {

constexpr int kBandLines = 34;

struct Module {
    Module() {
        HMODULE m = LoadLibraryW(WTEXT("rasterlib.dll"));
        if (!m) return;
        call = reinterpret_cast<PFN_rst_Call>(GetProcAddress(m, MAKEINTRESOURCEA(kRstCallOrdinal)));
        lut = reinterpret_cast<PFN_rst_lut>(GetProcAddress(m, MAKEINTRESOURCEA(kRstLutOrdinal)));
    }
    PFN_rst_Call call = nullptr;
    PFN_rst_lut lut = nullptr;
};

const Module& rasterlib() {
    static Module m;
    return m;
}

// The page's bands in the driver's layout: rows padded to 4 bytes, blue-green-red.
const std::vector<BYTE>& bands(size_t& stride, int& width, int& lines) {
    static std::vector<BYTE> rows;
    static size_t s = 0;
    static int w = 0, h = 0;
    if (rows.empty()) {
        const bench_pages::Page& page = bench_pages::page("photo_300");
        w = int(page.width);
        h = int(page.height) / kBandLines * kBandLines;
        s = (3 * size_t(w) + 3) & ~size_t(3);
        rows.assign(s * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) rows[y * s + 3 * x + c] = page.data[(size_t(y) * w + x) * 3 + (2 - c)];
    }
    stride = s, width = w, lines = h;
    return rows;
}

template <class Step>
void run_bands(benchmark::State& state, Step step) {
    size_t stride = 0;
    int width = 0, lines = 0;
    const std::vector<BYTE>& page = bands(stride, width, lines);
    std::vector<BYTE> work = page;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), page.data(), page.size());
        state.ResumeTiming();
        for (int y = 0; y < lines; y += kBandLines)
            if (step(work.data() + stride * y, width) != 1) {
                state.SkipWithError("the step failed");
                return;
            }
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["MPixel/s"] =
        benchmark::Counter(double(width) * lines * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RstLut(benchmark::State& state) {
    if (!rasterlib().lut) return state.SkipWithError("rasterlib.dll not loaded");
    run_bands(state, [](BYTE* band, int width) { return rasterlib().lut(band, width, kBandLines, kRstLutFinal, 24); });
}

void BM_RstCall(benchmark::State& state) {
    if (!rasterlib().call) return state.SkipWithError("rasterlib.dll not loaded");
    run_bands(state, [](BYTE* band, int width) { return rasterlib().call(band, width, kBandLines, 8, 3, 40, -54); });
}

const std::map<std::string, double>& peer_times() {
    static std::map<std::string, double> times = bench_stage::read_peer_times(
        std::string("/usr/bin/python3 ") + RASTERLIB_PEERS_SCRIPT + " '" + bench_pages::folder() + "'");
    return times;
}

void BM_Peer(benchmark::State& state, const char* name) {
    const auto it = peer_times().find(name);
    if (it == peer_times().end()) return state.SkipWithError((std::string("no peer time for ") + name).c_str());
    for (auto _ : state) state.SetIterationTime(it->second);
    size_t stride = 0;
    int width = 0, lines = 0;
    bands(stride, width, lines);
    state.counters["MPixel/s"] =
        benchmark::Counter(double(width) * lines * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_RstLut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RstCall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, opencv_lut_final, "opencv_lut_final")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, opencv_lut_call, "opencv_lut_call")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"rst_lut A4 300 dpi bands / OpenCV LUT", "BM_RstLut",
                               "BM_Peer/opencv_lut_final/iterations:1/manual_time"},
                              {"rst_Call A4 300 dpi bands / OpenCV LUT", "BM_RstCall",
                               "BM_Peer/opencv_lut_call/iterations:1/manual_time"}});
}
