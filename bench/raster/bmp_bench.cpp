// The BMP writer on the photo-like RGB A4 pages (make_pages.py) at 300 and 600 dpi, into a
// memory storage and into a file, beside PIL's BMP save of the same page into a BytesIO and
// into a file. Each row pairs ours with PIL round by round (bench_pair.h); bmp_peers.py,
// started once, serves PIL's saves (the save alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FileOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstReadRaw.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"
#include "bench_pages.h"
#include "bench_pair.h"
#include "bench_stage.h"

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

// Ended at exit, when the runner removes its scratch file.
bench_pair::Peer& peer() {
    static bench_pair::Peer p([] {
        bench_pages::page("photo_300");  // makes the pages when missing
        return bench_pair::python(BMP_PEERS_SCRIPT, {bench_pages::folder(), out_path() + ".pil"});
    }());
    return p;
}

// range(0): dpi.
void BM_BmpToMemory(benchmark::State& state) {
    const bench_pages::Page& p = bench_pages::page(page_name(state.range(0)));
    const std::string dpi = std::to_string(state.range(0));
    bench_pair::rounds(state, "BMP into memory " + dpi + " dpi vs PIL BytesIO", peer(), "memory_" + dpi, [&] {
        MemoryOutputStorage out(8192);
        write_bmp(p, &out);
        benchmark::DoNotOptimize(out.size());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.data.size()));
}
BENCHMARK(BM_BmpToMemory)->Arg(300)->Arg(600)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BmpToFile(benchmark::State& state) {
    const bench_pages::Page& p = bench_pages::page(page_name(state.range(0)));
    const std::string dpi = std::to_string(state.range(0));
    bench_pair::rounds(state, "BMP to a file " + dpi + " dpi vs PIL", peer(), "file_" + dpi, [&] {
        FileOutputStorage out(out_path());
        write_bmp(p, &out);
    });
    std::remove(out_path().c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.data.size()));
}
BENCHMARK(BM_BmpToFile)->Arg(300)->Arg(600)->Iterations(bench_pair::kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench_pair::main(argc, argv); }
