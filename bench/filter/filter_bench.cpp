// imgfilter on the generated A4 photo page: fgf_Run over 64-line RGB bands at 300 and 600 dpi
// (sharpness 2, tone curves, the scan highlight table), and Type1 error diffusion of the page's
// gray with the plain 8-to-1 threshold as the floor. The peers work on the same bytes:
// OpenCV's filter2D with the same 5 x 5 weights then LUT, libvips' conv then maplut, PIL's
// 5 x 5 Kernel then point, PIL's convert("1") (Floyd-Steinberg). filter_peers.py times them
// (best of a few runs after a warm-up) and is started by each peer row as it comes, so the
// peers run between our rows in this one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "RstColorType.h"
#include "RstConvertBits8To1ED.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstReadRaw.h"
#include "bench_pages.h"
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

void BM_FgfRun(benchmark::State& state) {
    const DWORD dpi = DWORD(state.range(0));
    const bench_pages::Page& page = bench_pages::page("photo_" + std::to_string(dpi));
    const size_t bandBytes = size_t(page.stride) * kBandLines;
    std::vector<BYTE> band(bandBytes);
    for (auto _ : state) {
        std::memcpy(band.data(), page.data.data(), bandBytes);
        FgfParams p = band_record(band.data(), page.width, dpi);
        if (fgf_run(p) != 1) {
            state.SkipWithError("fgf_Run failed");
            return;
        }
        benchmark::DoNotOptimize(band.data());
    }
    const double pixels = double(page.width) * kBandLines;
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

void BM_Bilevel(benchmark::State& state) {
    const bench_pages::Page& page = bench_pages::page("photo_300");
    const std::vector<unsigned char>& gray = gray_page();
    RstHeader h;
    h.width = page.width;
    h.height = page.height;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 1;
    h.color_type = RstColorType::gray();
    const bool diffuse = state.range(0) != 0;
    for (auto _ : state) {
        RstRead* src = RstReadRawFromByteArray::create(gray.data(), h, int(page.width), false, false);
        bench_stage::drain(diffuse ? RstConvertBits8To1EDType1::create(src) : RstConvertBits8To1Threshold::create(src, 127));
    }
    state.counters["MPixel/s"] = benchmark::Counter(double(gray.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The runner's times for one job ("band 300", "band 600", "diffuse"), from its run when the
// first row of that job asks.
const std::map<std::string, double>& peer_times(const std::string& job) {
    static std::map<std::string, std::map<std::string, double>> jobs;
    auto it = jobs.find(job);
    if (it != jobs.end()) return it->second;
    return jobs[job] = bench_stage::read_peer_times(std::string("/usr/bin/python3 ") + FILTER_PEERS_SCRIPT + " '" +
                                                    bench_pages::folder() + "' " + job);
}

void BM_Peer(benchmark::State& state, const char* job, const char* name, double pixels) {
    const auto& times = peer_times(job);
    const auto it = times.find(name);
    if (it == times.end()) {
        state.SkipWithError((std::string("the peer runner gave no time for ") + name).c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(it->second);
    state.counters["MPixel/s"] = benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

constexpr double kBand300 = 2480.0 * 64, kBand600 = 4960.0 * 64, kPage300 = 2480.0 * 3508;

// Registration order is run order: each peer job starts right after our row of the same work.
BENCHMARK(BM_FgfRun)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, opencv_band_300, "band 300", "opencv", kBand300)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, vips_band_300, "band 300", "vips", kBand300)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, pil_band_300, "band 300", "pil", kBand300)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FgfRun)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, opencv_band_600, "band 600", "opencv", kBand600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, vips_band_600, "band 600", "vips", kBand600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, pil_band_600, "band 600", "pil", kBand600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bilevel)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Peer, pil_floyd_steinberg, "diffuse", "pil_fs", kPage300)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bilevel)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench_ratio::main(argc, argv,
                             {{"fgf_Run 300 dpi band / OpenCV filter2D + LUT", "BM_FgfRun/300",
                               "BM_Peer/opencv_band_300/iterations:1/manual_time"},
                              {"fgf_Run 300 dpi band / vips conv + maplut", "BM_FgfRun/300",
                               "BM_Peer/vips_band_300/iterations:1/manual_time"},
                              {"fgf_Run 300 dpi band / PIL Kernel + point", "BM_FgfRun/300",
                               "BM_Peer/pil_band_300/iterations:1/manual_time"},
                              {"fgf_Run 600 dpi band / OpenCV filter2D + LUT", "BM_FgfRun/600",
                               "BM_Peer/opencv_band_600/iterations:1/manual_time"},
                              {"fgf_Run 600 dpi band / vips conv + maplut", "BM_FgfRun/600",
                               "BM_Peer/vips_band_600/iterations:1/manual_time"},
                              {"fgf_Run 600 dpi band / PIL Kernel + point", "BM_FgfRun/600",
                               "BM_Peer/pil_band_600/iterations:1/manual_time"},
                              {"Type1 diffusion A4 / PIL convert(\"1\")", "BM_Bilevel/1",
                               "BM_Peer/pil_floyd_steinberg/iterations:1/manual_time"},
                              {"Type1 diffusion A4 / 8-to-1 threshold (floor)", "BM_Bilevel/1", "BM_Bilevel/0"}});
}
