// DeviceCapabilitiesW(DC_PAPERS) as an application asks it of the M714e printer: through the
// spooler into drvui's DrvDeviceCapabilities, which opens the description and builds the
// printer's default device mode for every call. Calls a second (items per second).
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "bench_printer.h"

namespace {

constexpr WORD kCapPapers = 2;

void BM_DeviceCapabilitiesPapers(benchmark::State& state) {
    static HANDLE printer = benchprinter::add(true);
    (void)printer;
    const std::u16string name(m714e::hosts::kPrinterName);
    const int count = DeviceCapabilitiesW(name.c_str(), nullptr, kCapPapers, nullptr, nullptr);
    if (count <= 0) {
        state.SkipWithError("no papers");
        return;
    }
    std::vector<WORD> papers(static_cast<size_t>(count));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            DeviceCapabilitiesW(name.c_str(), nullptr, kCapPapers, reinterpret_cast<LPWSTR>(papers.data()), nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceCapabilitiesPapers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchprinter::run(argc, argv, "m714e-bench-device-caps"); }
