// The BMP writer on the photo-like RGB A4 pages (make_pages.py) at 300 and 600 dpi, into a
// memory storage and into a file, beside PIL's BMP save of the same page into a BytesIO and
// into a file. PIL is timed by bmp_peers.py, which this program starts once (best of its
// runs, the save alone). The ratio lines at the end are PIL's time / ours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "FileOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstReadRaw.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"
#include "bench_pages.h"
#include "bench_stage.h"
#include "bench_ratio.h"

#ifndef BMP_PEERS_SCRIPT
#error "BMP_PEERS_SCRIPT names the peer runner"
#endif

namespace {

std::string page_name(int64_t dpi) { return "photo_" + std::to_string(dpi); }

std::string out_path() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/m714e-bmp-bench.bmp";
}

void write_bmp(const bench_pages::Page& p, OutputStorage* out) {
    RstHeader h;
    h.width = p.width;
    h.height = p.height;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 3;
    h.color_type = RstColorType::rgb();
    RstRead* src = RstReadRawFromByteArray::create(p.data.data(), h, int(p.stride), false, false);
    RstWrite* w = RstWriteBMP::create(src, out, 300, 300, false);
    while (w->write() > 0) {
    }
    w->release();
}

// range(0): dpi.
void BM_BmpToMemory(benchmark::State& state) {
    const bench_pages::Page& p = bench_pages::page(page_name(state.range(0)));
    for (auto _ : state) {
        MemoryOutputStorage out(8192);
        write_bmp(p, &out);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.data.size()));
}
BENCHMARK(BM_BmpToMemory)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_BmpToFile(benchmark::State& state) {
    const bench_pages::Page& p = bench_pages::page(page_name(state.range(0)));
    for (auto _ : state) {
        FileOutputStorage out(out_path());
        write_bmp(p, &out);
    }
    std::remove(out_path().c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.data.size()));
}
BENCHMARK(BM_BmpToFile)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

const std::map<std::string, double>& peer_times() {
    static std::map<std::string, double> times;
    static bool ran = false;
    if (!ran) {
        ran = true;
        bench_pages::page("photo_300");  // makes the pages when missing
        times = bench_stage::read_peer_times(std::string("/usr/bin/python3 ") + BMP_PEERS_SCRIPT + " '" +
                                             bench_pages::folder() + "' '" + out_path() + ".pil'");
    }
    return times;
}

void BM_PilBmp(benchmark::State& state, const char* target) {
    const std::string key = std::string(target) + "_" + std::to_string(state.range(0));
    const auto it = peer_times().find(key);
    if (it == peer_times().end()) {
        state.SkipWithError(("the peer runner gave no time for " + key).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
}
BENCHMARK_CAPTURE(BM_PilBmp, memory, "memory")->Arg(300)->Arg(600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PilBmp, file, "file")->Arg(300)->Arg(600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"BMP into memory 300 dpi vs PIL BytesIO", "BM_BmpToMemory/300", "BM_PilBmp/memory/300/iterations:1/manual_time"},
                              {"BMP into memory 600 dpi vs PIL BytesIO", "BM_BmpToMemory/600", "BM_PilBmp/memory/600/iterations:1/manual_time"},
                              {"BMP to a file 300 dpi vs PIL", "BM_BmpToFile/300", "BM_PilBmp/file/300/iterations:1/manual_time"},
                              {"BMP to a file 600 dpi vs PIL", "BM_BmpToFile/600", "BM_PilBmp/file/600/iterations:1/manual_time"}});
}
