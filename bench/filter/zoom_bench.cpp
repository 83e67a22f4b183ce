// fgf_ZoomAndDelBack on 64-line bands of the generated A4 photo page, gray (its luma) and RGB,
// from 300 to 600 dpi (twice the width and lines), beside PIL resize(BICUBIC) and libvips'
// cubic resize on the same bands, paired round by round (bench_pair.h) with zoom_peers.py,
// started once; and the OR reduction of the 1-bit
// A4 text page from 600 to 300 dpi beside a memcpy of the page's bytes, the floor of any pass
// over it. MPixel/s counts output pixels (the page's bytes as pixels for the floor).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstReadRaw.h"
#include "RstScaleOR.h"
#include "bench_pages.h"
#include "bench_pair.h"
#include "bench_ratio.h"
#include "bench_stage.h"
#include "fgf_zoom.h"

#ifndef ZOOM_PEERS_SCRIPT
#error "ZOOM_PEERS_SCRIPT names the peer runner"
#endif

namespace {

constexpr uint32_t kBandWidth = 2480, kBandLines = 64;

const std::vector<unsigned char>& band(bool rgb) {
    static std::map<bool, std::vector<unsigned char>> bands;
    std::vector<unsigned char>& b = bands[rgb];
    if (b.empty()) {
        const bench_pages::Page& page = bench_pages::page("photo_300");
        const uint8_t* px = page.data.data();
        const size_t pixels = size_t(kBandWidth) * kBandLines;
        if (rgb) return b.assign(px, px + 3 * pixels), b;
        b.resize(pixels);
        for (size_t i = 0; i < pixels; ++i)
            b[i] = static_cast<unsigned char>((77 * px[3 * i] + 150 * px[3 * i + 1] + 29 * px[3 * i + 2]) >> 8);
    }
    return b;
}

double zoom_mpixels() { return double(kBandWidth) * 2 * kBandLines * 2 * 1e-6; }

// One zoom of the band into destination.
struct Zoom {
    explicit Zoom(bool rgb) : source(band(rgb)), destination(source.size() * 4) {
        std::memset(&p, 0, sizeof p);
        p.source = source.data();
        p.destination = destination.data();
        p.mode = rgb ? kFgfColor : kFgfGray;
        p.width = kBandWidth;
        p.lines = kBandLines;
        p.destWidth = kBandWidth * 2;
        p.destLines = kBandLines * 2;
    }
    bool run() {
        const bool ok = fgf_zoom_and_delete_back(p) == 1;
        benchmark::DoNotOptimize(destination.data());
        return ok;
    }
    std::vector<unsigned char> source, destination;
    FgfParams p;
};

void BM_Zoom(benchmark::State& state, bool rgb) {
    Zoom zoom(rgb);
    for (auto _ : state)
        if (!zoom.run()) state.SkipWithError("fgf_ZoomAndDelBack failed");
    state.counters["MPixel/s"] = benchmark::Counter(zoom_mpixels(), benchmark::Counter::kIsIterationInvariantRate);
}

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(ZOOM_PEERS_SCRIPT, {bench_pages::folder()}));
    return p;
}

void BM_ZoomPair(benchmark::State& state, bool rgb, std::string job, std::string label) {
    Zoom zoom(rgb);
    bool ok = true;
    bench_pair::rounds(state, label, peer(), job, [&] { ok = zoom.run() && ok; });
    if (!ok) state.SkipWithError("fgf_ZoomAndDelBack failed");
}

void BM_ReduceOR(benchmark::State& state) {
    const bench_pages::Page& page = bench_pages::page("text_600");
    RstHeader h;
    h.width = page.width;
    h.height = page.height;
    h.bits_per_sample = 1;
    h.samples_per_pixel = 1;
    h.color_type = RstColorType::gray_reverse();
    for (auto _ : state) {
        RstRead* src = RstReadRawFromByteArray::create(page.data.data(), h, int(page.stride), false, false);
        bench_stage::drain(RstScaleOR::create(src, int32_t(page.width / 2), page.height / 2));
    }
    state.counters["MPixel/s"] =
        benchmark::Counter(double(page.width / 2) * (page.height / 2) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Floor(benchmark::State& state) {
    const bench_pages::Page& page = bench_pages::page("text_600");
    std::vector<uint8_t> copy(page.data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), page.data.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["MPixel/s"] =
        benchmark::Counter(double(page.width / 2) * (page.height / 2) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

const std::pair<const char*, const char*> kPeers[] = {{"pil", "PIL resize(BICUBIC)"}, {"vips", "vips resize cubic"}};

std::vector<bench_ratio::Pair> register_rows() {
    std::vector<bench_ratio::Pair> pairs;
    for (bool rgb : {false, true}) {
        const std::string job = rgb ? "rgb_300_600" : "gray_300_600";
        benchmark::RegisterBenchmark(("BM_Zoom/" + job).c_str(), BM_Zoom, rgb)->Unit(benchmark::kMillisecond);
        for (const auto& p : kPeers)
            benchmark::RegisterBenchmark(("BM_ZoomPair/" + std::string(p.first) + "/" + job).c_str(), BM_ZoomPair, rgb,
                                         std::string(p.first) + (rgb ? "_rgb" : "_gray"), "zoom " + job + " vs " + p.second)
                ->Iterations(bench_pair::kRounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ReduceOR/text_600_300", BM_ReduceOR)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Floor/memcpy_text_600", BM_Floor)->Unit(benchmark::kMillisecond);
    pairs.push_back({"OR 600 to 300 / memcpy of the page", "BM_ReduceOR/text_600_300", "BM_Floor/memcpy_text_600"});
    return pairs;
}

}  // namespace

int main(int argc, char** argv) { return bench_ratio::main(argc, argv, register_rows(), bench_pair::print_records); }
