// An A4 page at 300 dpi, 24 bits (2480 × 3508), from memory through the raw reader and writer
// into a file and into memory, top-down and bottom-up, beside the peer doing the same copy
// with stdio lines and memcpy. Run: raster_raw_line_bench (bytes_per_second is the page rate;
// the ratio to the peer row of the same target is the number to quote).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstReadRaw.h"
#include "RstWriteRaw.h"
#include "bench_ratio.h"

namespace {

constexpr uint32_t kWidth = 2480;
constexpr uint32_t kHeight = 3508;
constexpr int kLine = kWidth * 3;
constexpr int kStride = (kLine + 3) / 4 * 4;

const std::vector<unsigned char>& page() {
    static std::vector<unsigned char> p = [] {
        std::vector<unsigned char> d(static_cast<size_t>(kStride) * kHeight);
        for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
        return d;
    }();
    return p;
}

RstHeader page_header() {
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 3;
    h.color_type = RstColorType::rgb();
    return h;
}

std::string bench_path() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/m714e-raw-line-bench.bin";
}

void run(RstRead* reader, OutputStorage* out, bool bottom_up) {
    RstWriteRaw* writer = RstWriteRaw::create(reader, out, kStride, bottom_up, false);
    while (writer->write() > 0) {
    }
    writer->release();
}

// state.range(0): 1 bottom-up.
void BM_RawPageToFile(benchmark::State& state) {
    page();  // built outside the timed loop
    for (auto _ : state) {
        FileOutputStorage out(bench_path());
        run(RstReadRawFromByteArray::create(page().data(), page_header(), kStride, false, false), &out,
            state.range(0) != 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(BM_RawPageToFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RawPageToMemory(benchmark::State& state) {
    page();  // built outside the timed loop
    for (auto _ : state) {
        MemoryOutputStorage out(8192);
        run(RstReadRawFromByteArray::create(page().data(), page_header(), kStride, false, false), &out,
            state.range(0) != 0);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(BM_RawPageToMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: the same lines through a line buffer and stdio with a buffer of whole lines.
void BM_PeerStdioPage(benchmark::State& state) {
    std::vector<unsigned char> line(kStride);
    std::vector<char> buffer(static_cast<size_t>(kStride) * (8192 / kStride > 0 ? 8192 / kStride : 1));
    page();  // built outside the timed loop
    for (auto _ : state) {
        FILE* f = std::fopen(bench_path().c_str(), "wb");
        std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::memcpy(line.data(), page().data() + static_cast<size_t>(y) * kStride, kStride);
            std::fwrite(line.data(), 1, kStride, f);
        }
        std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(BM_PeerStdioPage)->Unit(benchmark::kMillisecond);

void BM_PeerMemcpyPage(benchmark::State& state) {
    std::vector<unsigned char> out(static_cast<size_t>(kStride) * kHeight);
    page();  // built outside the timed loop
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y)
            std::memcpy(out.data() + static_cast<size_t>(y) * kStride, page().data() + static_cast<size_t>(y) * kStride,
                        kStride);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStride * kHeight);
}
BENCHMARK(BM_PeerMemcpyPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"raw page bottom-up into memory vs memcpy", "BM_RawPageToMemory/1", "BM_PeerMemcpyPage"},
                              {"raw page top-down into memory vs memcpy", "BM_RawPageToMemory/0", "BM_PeerMemcpyPage"},
                              {"raw page bottom-up to a file vs stdio", "BM_RawPageToFile/1", "BM_PeerStdioPage"},
                              {"raw page top-down to a file vs stdio", "BM_RawPageToFile/0", "BM_PeerStdioPage"}});
}
