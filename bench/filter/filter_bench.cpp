// imgfilter on the generated A4 photo page: fgf_Run over 64-line RGB bands at 300 and 600 dpi
// (sharpness 2, tone curves, the scan highlight table), and Type1 error diffusion of the page's
// gray with the plain 8-to-1 threshold as the floor. The peers work on the same bytes:
// OpenCV's filter2D with the same 5 x 5 weights then LUT, libvips' conv then maplut, PIL's
// 5 x 5 Kernel then point, PIL's convert("1") (Floyd-Steinberg), each paired round by round
// (bench_pair.h) with our row of the same work, in filter_peers.py, started once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstConvertBits8To1ED.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstReadRaw.h"
#include "bench_pages.h"
#include "bench_pair.h"
#include "bench_ratio.h"
#include "bench_stage.h"
#include "fgf_run.h"

#ifndef FILTER_PEERS_SCRIPT
#error "FILTER_PEERS_SCRIPT names the peer runner"
#endif

namespace {

constexpr DWORD kBandLines = 64;

FgfParams band_record(BYTE* band, DWORD width, DWORD dpi) {
    FgfParams p;
    std::memset(&p, 0, sizeof p);
    p.source = p.destination = band;
    p.mode = kFgfColor;
    p.width = width;
    p.lines = kBandLines;
    p.resolutionX = p.resolutionY = dpi;
    p.tone.sharpness = 2;
    for (int e = 0; e < 5; ++e) {
        p.tone.inputShadow[e] = 12;
        p.tone.inputHighlight[e] = 240;
        p.tone.outputShadow[e] = 0;
        p.tone.outputHighlight[e] = 255;
        p.tone.gamma[e] = 120;
    }
    return p;
}

// One fgf_Run over the page's first band, copied in afresh.
struct Band {
    explicit Band(DWORD dpi) : dpi(dpi), page(bench_pages::page("photo_" + std::to_string(dpi))), band(size_t(page.stride) * kBandLines) {}
    bool run() {
        std::memcpy(band.data(), page.data.data(), band.size());
        FgfParams p = band_record(band.data(), page.width, dpi);
        const bool ok = fgf_run(p) == 1;
        benchmark::DoNotOptimize(band.data());
        return ok;
    }
    DWORD dpi;
    const bench_pages::Page& page;
    std::vector<BYTE> band;
};

void BM_FgfRun(benchmark::State& state, DWORD dpi) {
    Band band(dpi);
    for (auto _ : state)
        if (!band.run()) {
            state.SkipWithError("fgf_Run failed");
            return;
        }
    const double pixels = double(band.page.width) * kBandLines;
    state.counters["MPixel/s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The page's gray as the peer runner makes it: (77 r + 150 g + 29 b) >> 8.
const std::vector<unsigned char>& gray_page() {
    static std::vector<unsigned char> gray;
    if (gray.empty()) {
        const bench_pages::Page& page = bench_pages::page("photo_300");
        gray.resize(size_t(page.width) * page.height);
        for (size_t i = 0; i < gray.size(); ++i) {
            const uint8_t* px = page.data.data() + 3 * i;
            gray[i] = static_cast<unsigned char>((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
        }
    }
    return gray;
}

// One conversion of the page's gray to one bit, diffused or thresholded.
struct Bilevel {
    explicit Bilevel(bool diffuse) : diffuse(diffuse), page(bench_pages::page("photo_300")), gray(gray_page()) {
        h.width = page.width;
        h.height = page.height;
        h.bits_per_sample = 8;
        h.samples_per_pixel = 1;
        h.color_type = RstColorType::gray();
    }
    void run() {
        RstRead* src = RstReadRawFromByteArray::create(gray.data(), h, int(page.width), false, false);
        bench_stage::drain(diffuse ? RstConvertBits8To1EDType1::create(src) : RstConvertBits8To1Threshold::create(src, 127));
    }
    bool diffuse;
    const bench_pages::Page& page;
    const std::vector<unsigned char>& gray;
    RstHeader h;
};

void BM_Bilevel(benchmark::State& state, bool diffuse) {
    Bilevel bilevel(diffuse);
    for (auto _ : state) bilevel.run();
    state.counters["MPixel/s"] =
        benchmark::Counter(double(bilevel.gray.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

bench_pair::Peer& peer() {
    static bench_pair::Peer p(bench_pair::python(FILTER_PEERS_SCRIPT, {bench_pages::folder()}));
    return p;
}

void BM_BandPair(benchmark::State& state, DWORD dpi, std::string job, std::string label) {
    Band band(dpi);
    bool ok = true;
    bench_pair::rounds(state, label, peer(), job, [&] { ok = band.run() && ok; });
    if (!ok) state.SkipWithError("fgf_Run failed");
}

void BM_DiffusePair(benchmark::State& state, std::string job, std::string label) {
    Bilevel bilevel(true);
    bench_pair::rounds(state, label, peer(), job, [&] { bilevel.run(); });
}

const std::pair<const char*, const char*> kBandPeers[] = {
    {"opencv", "OpenCV filter2D + LUT"}, {"vips", "vips conv + maplut"}, {"pil", "PIL Kernel + point"}};

std::vector<bench_ratio::Pair> register_rows() {
    for (DWORD dpi : {300u, 600u}) {
        const std::string at = std::to_string(dpi);
        benchmark::RegisterBenchmark(("BM_FgfRun/" + at).c_str(), BM_FgfRun, dpi)->Unit(benchmark::kMillisecond);
        for (const auto& p : kBandPeers)
            benchmark::RegisterBenchmark(("BM_BandPair/" + at + "/" + p.first).c_str(), BM_BandPair, dpi,
                                         std::string(p.first) + "_band_" + at, "fgf_Run " + at + " dpi band vs " + p.second)
                ->Iterations(bench_pair::kRounds)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_Bilevel/diffuse", BM_Bilevel, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DiffusePair/pil_fs", BM_DiffusePair, std::string("pil_fs"),
                                 std::string("Type1 diffusion A4 vs PIL convert(\"1\")"))
        ->Iterations(bench_pair::kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Bilevel/threshold", BM_Bilevel, false)->Unit(benchmark::kMillisecond);
    return {{"Type1 diffusion A4 / 8-to-1 threshold (floor)", "BM_Bilevel/diffuse", "BM_Bilevel/threshold"}};
}

}  // namespace

int main(int argc, char** argv) { return bench_ratio::main(argc, argv, register_rows(), bench_pair::print_records); }
