// A native transfer of an A4 300 dpi colour page (2480 x 3507) from the simulated M714e through
// the source's whole image path, plain, matched to sRGB and rotated a quarter turn, each beside
// the device reads of the same page alone (the transport without the image path), the two
// alternating within each iteration so that both see the same machine and device. The counters
// give each side's MPixel/s, the ratio peer/ours of their times (what the image path and the
// placing cost on top of the reads), and the process's peak resident memory during the transfer.
#include <twain.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device_source_host.h"
#include "native_transfer.h"
#include "scan_request.h"
#include "scan_transport.h"
#include "source_session.h"
#include "source_switches.h"
#include "transfer_settings.h"

namespace {

using namespace twainsource;
using Clock = std::chrono::steady_clock;

constexpr SHORT kDpi = 300;
constexpr Frame kA4{0, 0, 9924, 14030};

// The A4 page at 300 dpi in colour, rotated when asked (width and lines exchanged as the
// dialog leaves them).
void pageSettings(SHORT rotation) {
    TransferSettings& t = Session().settings;
    ResetTransferSettings(t, Session().instance);
    t.pixelType = TWPT_RGB;
    t.xResolution = t.yResolution = kDpi;
    t.frame = kA4;
    RecomputeGeometry(t);
    t.rotation = rotation;
    if (rotation == 1) {
        std::swap(t.widthPixels, t.lengthLines);
        RecomputeSizes(t);
    }
    t.pendingXfers = 1;
    Session().state = kStateReady;
    Session().showProgress = false;
}

// The same page's device reads alone: session, window, reads of a device read's lines, end.
bool readsAlone() {
    pageSettings(0);
    ScanRequest r;
    if (!BuildScanRequest(Session().settings, true, r)) return false;
    BYTE identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = BYTE(i);
    r.toneTable = identity;
    if (BeginScanSession(false) != TWCC_SUCCESS || StartScan(r) != TWCC_SUCCESS) return false;
    constexpr DWORD kChunk = 35;
    std::vector<BYTE> lines(size_t(r.bytesPerLine) * kChunk);
    bool read = true;
    for (DWORD done = 0; done < r.lines && read; done += kChunk)
        read = ReadScanBand(lines.data(), r.bytesPerLine, std::min(kChunk, r.lines - done)) == 0;
    AbortScan(false);
    return read;
}

// The peak resident memory since the last reset, in MB, and the reset (Linux's clear_refs 5).
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void nativeTransfer(benchmark::State& state, bool matching, SHORT rotation) {
    bench::DeviceSourceHost& s = bench::deviceSourceHost();
    if (!s.ok) {
        state.SkipWithError("no source, filter library or simulated device");
        return;
    }
    Switches().convertToSrgb = matching;
    double oursSeconds = 0, theirSeconds = 0, peak = 0;
    for (auto _ : state) {
        pageSettings(rotation);
        resetPeak();
        const auto t0 = Clock::now();
        TW_HANDLE dib = nullptr;
        const TW_UINT16 rc = NativeTransfer(Session(), &dib);
        const auto t1 = Clock::now();
        peak = std::max(peak, peakMegabytes());
        if (dib) GlobalFree(dib);
        const bool read = readsAlone();
        const auto t2 = Clock::now();
        if (rc != TWRC_XFERDONE || !read) {
            state.SkipWithError("the transfer or the reads failed");
            break;
        }
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        theirSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    Switches().convertToSrgb = true;
    const double pixels = double(state.iterations()) * 2480.0 * 3507.0;
    state.counters["ours_MPix/s"] = pixels / oursSeconds / 1e6;
    state.counters["reads_MPix/s"] = pixels / theirSeconds / 1e6;
    state.counters["peer/ours"] = theirSeconds / oursSeconds;
    state.counters["peak_MB"] = peak;
}

void BM_NativeA4Colour300(benchmark::State& state) { nativeTransfer(state, false, 0); }
void BM_NativeA4Colour300Matched(benchmark::State& state) { nativeTransfer(state, true, 0); }
void BM_NativeA4Colour300Rotated(benchmark::State& state) { nativeTransfer(state, false, 1); }
BENCHMARK(BM_NativeA4Colour300)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NativeA4Colour300Matched)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NativeA4Colour300Rotated)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
