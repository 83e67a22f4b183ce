// Quarter turns and nearest-neighbour scaling of an A4 page from memory, beside a memcpy of the
// same bytes in the same run (the floor: no Debian library streams these stages). Run:
// raster_geometry_bench; bytes_per_second is the page rate, and the ratio to the memcpy row of
// the same page is the number to quote.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "RstReadRaw.h"
#include "bench_stage.h"
#include "RstRotate90.h"
#include "RstRotate90Block.h"
#include "RstScaleNN.h"

namespace {

// A4 at 300 and 600 dpi.
struct Page {
    uint32_t width, height;
};
constexpr Page kPages[] = {{2480, 3508}, {4960, 7016}};

RstHeader page_header(const Page& p, int bits, int samples) {
    RstHeader h;
    h.width = p.width;
    h.height = p.height;
    h.bits_per_sample = bits;
    h.samples_per_pixel = samples;
    h.color_type = bits == 1 ? RstColorType::gray_reverse() : samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    return h;
}

const std::vector<unsigned char>& page_bytes(size_t bytes) {
    static std::vector<unsigned char> p;
    if (p.size() < bytes) {
        p.resize(bytes);
        bench_stage::fill_pattern(p);
    }
    return p;
}

using bench_stage::drain;

enum Form { kPlain = 0, kTiles = 1 };

// range(0): page, range(1): bits per pixel (1, 8, 24), range(2): form.
void BM_Rotate90(benchmark::State& state) {
    const Page& p = kPages[state.range(0)];
    const int pixel_bits = int(state.range(1));
    const RstHeader h = page_header(p, pixel_bits == 1 ? 1 : 8, pixel_bits == 24 ? 3 : 1);
    const int line = h.line_size();
    const std::vector<unsigned char>& data = page_bytes(size_t(line) * p.height);
    for (auto _ : state) {
        RstRead* src = RstReadRawFromByteArray::create(data.data(), h, line, false, false);
        drain(RstRotate90::create(src, 90, state.range(2) == kTiles));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * line * p.height);
}
BENCHMARK(BM_Rotate90)
    ->ArgsProduct({{0, 1}, {1, 8, 24}, {kPlain, kTiles}})
    ->Unit(benchmark::kMillisecond);

// range(0): percent (50, 200), range(1): bits per pixel (1, 8, 24); 300 dpi.
void BM_ScaleNN(benchmark::State& state) {
    const Page& p = kPages[0];
    const int pixel_bits = int(state.range(1));
    const RstHeader h = page_header(p, pixel_bits == 1 ? 1 : 8, pixel_bits == 24 ? 3 : 1);
    const int line = h.line_size();
    const std::vector<unsigned char>& data = page_bytes(size_t(line) * p.height);
    const uint32_t percent = uint32_t(state.range(0));
    for (auto _ : state) {
        RstRead* src = RstReadRawFromByteArray::create(data.data(), h, line, false, false);
        drain(RstScaleNN::create(src, int32_t(p.width * percent / 100), p.height * percent / 100));
    }
    // The rate of the source page, so that both directions compare with one memcpy row.
    state.SetBytesProcessed(int64_t(state.iterations()) * line * p.height);
}
BENCHMARK(BM_ScaleNN)->ArgsProduct({{50, 200}, {1, 8, 24}})->Unit(benchmark::kMillisecond);

// The floor: the same page's bytes copied line by line. range(0): page, range(1): bits per pixel.
void BM_Memcpy(benchmark::State& state) {
    const Page& p = kPages[state.range(0)];
    const int pixel_bits = int(state.range(1));
    const size_t line = (size_t(p.width) * size_t(pixel_bits) + 7) / 8;
    const std::vector<unsigned char>& data = page_bytes(line * p.height);
    std::vector<unsigned char> out(line * p.height);
    for (auto _ : state) {
        for (size_t y = 0; y < p.height; ++y) std::memcpy(out.data() + y * line, data.data() + y * line, line);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(line * p.height));
}
BENCHMARK(BM_Memcpy)->ArgsProduct({{0, 1}, {1, 8, 24}})->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
