// Quarter turns and nearest-neighbour scaling of an A4 page from memory, beside a memcpy of the
// same bytes in the same run (the floor), and the quarter turns of the 300 dpi gray and RGB
// pages paired round by round (bench_pair.h) with PIL's, OpenCV's and libvips' whole-image
// turns, served by geometry_peers.py. Run: raster_geometry_bench (and with M714E_SIMD=none for
// the portable kernels); bytes_per_second is the page rate.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "RstReadRaw.h"
#include "bench_pair.h"
#include "bench_stage.h"
#include "RstRotate90.h"
#include "RstRotate90Block.h"
#include "RstScaleNN.h"

#ifndef GEOMETRY_PEERS_SCRIPT
#error "GEOMETRY_PEERS_SCRIPT names the peer runner"
#endif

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

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(GEOMETRY_PEERS_SCRIPT));
    return p;
}

// range(0): bits per pixel (8, 24); 300 dpi, the plain form, as the peers' pages.
void BM_RotatePair(benchmark::State& state, int angle, const char* peer_name, const char* job) {
    const Page& p = kPages[0];
    const int pixel_bits = int(state.range(0));
    const RstHeader h = page_header(p, 8, pixel_bits / 8);
    const int line = h.line_size();
    const std::vector<unsigned char>& data = page_bytes(size_t(line) * p.height);
    const char* kind = pixel_bits == 8 ? "gray" : "rgb";
    const std::string label = "rotate " + std::to_string(angle) + " vs " + peer_name + ", " + kind;
    bench_pair::rounds(state, label, peer(), std::string(job) + "_" + kind, [&] {
        drain(RstRotate90::create(RstReadRawFromByteArray::create(data.data(), h, line, false, false), angle, false));
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * line * p.height);
}

// The 1-bit page to 50 % beside PIL's nearest-neighbour resize of the same bits, paired rounds.
void BM_ScaleNNPair(benchmark::State& state) {
    const Page& p = kPages[0];
    const RstHeader h = page_header(p, 1, 1);
    const int line = h.line_size();
    const std::vector<unsigned char>& data = page_bytes(size_t(line) * p.height);
    bench_pair::rounds(state, "nearest 50 % 1-bit vs PIL resize NEAREST", peer(), "pil_nearest50_bits", [&] {
        drain(RstScaleNN::create(RstReadRawFromByteArray::create(data.data(), h, line, false, false),
                                 int32_t(p.width / 2), p.height / 2));
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * line * p.height);
}

}  // namespace

int main(int argc, char** argv) {
    struct Row {
        int angle;
        const char* peer;
        const char* job;
    };
    const Row rows[] = {{270, "PIL transpose", "pil_rot270"}, {270, "OpenCV rotate", "opencv_rot270"},
                        {270, "libvips rot", "vips_rot270"},  {90, "PIL transpose", "pil_rot90"},
                        {90, "OpenCV rotate", "opencv_rot90"}, {90, "libvips rot", "vips_rot90"}};
    for (const Row& r : rows)
        benchmark::RegisterBenchmark((std::string("BM_RotatePair/") + r.job).c_str(), BM_RotatePair, r.angle, r.peer, r.job)
            ->Arg(8)
            ->Arg(24)
            ->Iterations(bench_pair::kRounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ScaleNNPair/pil_nearest50_bits", BM_ScaleNNPair)
        ->Iterations(bench_pair::kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return bench_pair::main(argc, argv);
}
