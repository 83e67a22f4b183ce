// The source's MatchColors over A4 300 dpi colour bands (35 lines of 2480 pixels, the lines of a
// device read) beside lcms2's cmsDoTransform of the same bands between the same two profiles,
// the two alternating band by band within each iteration so that both see the same machine. The
// counters give each side's MPixel/s and the ratio peer/ours of their times (above 1: ours is
// faster; below, what the wrapper's copy back costs).
#include <windows.h>

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "colour_matching.h"
#include "source_host.h"
#include "source_session.h"
#include "transfer_settings.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

using namespace twainsource;
using Clock = std::chrono::steady_clock;

constexpr DWORD kWidth = 2480, kLines = 35, kBands = 100;  // 3500 lines: an A4 page at 300 dpi

struct Setup {
    bench::SourceHost host;
    cmsHTRANSFORM peer = nullptr;
    std::vector<BYTE> page;
    bool ok = false;
    Setup() {
        // The profile names are the source's strings.
        if (!host.source || !PrepareColorTransform()) return;
        const auto colour = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\color"));
        cmsHPROFILE a = cmsOpenProfileFromFile((colour / "Corvane M714e.icm").c_str(), "r");
        cmsHPROFILE b = cmsOpenProfileFromFile((colour / "sRGB Color Space Profile.icm").c_str(), "r");
        if (a && b) peer = cmsCreateTransform(a, TYPE_BGR_8, b, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
        if (a) cmsCloseProfile(a);
        if (b) cmsCloseProfile(b);
        page.resize(size_t(AlignedLineBytes(kWidth, 24)) * kLines * kBands);
        std::mt19937 random(7);
        for (BYTE& v : page) v = BYTE(random());
        ok = peer != nullptr;
    }
    ~Setup() {
        ReleaseColorTransform();
        if (peer) cmsDeleteTransform(peer);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_MatchColorsBesideCmsDoTransform(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("no colour transform (profiles or the source missing)");
        return;
    }
    const DWORD stride = AlignedLineBytes(kWidth, 24);
    std::vector<BYTE> ours = s.page, theirs = s.page;
    double oursSeconds = 0, theirSeconds = 0;
    for (auto _ : state) {
        for (DWORD band = 0; band < kBands; ++band) {
            BYTE* a = &ours[size_t(band) * kLines * stride];
            BYTE* b = &theirs[size_t(band) * kLines * stride];
            const auto t0 = Clock::now();
            MatchColors(a, kWidth, kLines, stride, kCompositionColour, true);
            const auto t1 = Clock::now();
            for (DWORD j = 0; j < kLines; ++j) cmsDoTransform(s.peer, b + size_t(j) * stride, b + size_t(j) * stride, kWidth);
            const auto t2 = Clock::now();
            oursSeconds += std::chrono::duration<double>(t1 - t0).count();
            theirSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(theirs.data());
    }
    const double pixels = double(state.iterations()) * kWidth * kLines * kBands;
    state.counters["ours_MPix/s"] = pixels / oursSeconds / 1e6;
    state.counters["lcms2_MPix/s"] = pixels / theirSeconds / 1e6;
    state.counters["peer/ours"] = theirSeconds / oursSeconds;
}
BENCHMARK(BM_MatchColorsBesideCmsDoTransform)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
