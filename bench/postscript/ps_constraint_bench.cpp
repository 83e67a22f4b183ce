// One change of a setting in the plug-in's feature context (its rule checks, dependent changes
// and the re-marking of the items that read a changed setting, over the core's interface on the
// M714e's PPD) against
// libcups' ppdMarkOption + ppdConflicts on the same PPD and the same option. Each iteration
// changes the staple option, alternating between two options so that every call is a change.
// The ratio is read off one run.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ps_core.h"
#include "ps_coreproxy.h"
#include "ps_devmode.h"
#include "ps_features.h"
#include "psdriver/core_ui.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void FeatureContextSetOption(benchmark::State& state) {
    static const bool started = CoreInitialize(GetModuleHandleW(nullptr));
    if (!started) {
        state.SkipWithError("the common core did not start");
        return;
    }
    const auto ppd = plat::ppd::readPpd(slurp(BENCH_M714E_PPD));
    IPrintCoreUI2* raw = plat::ppd::createCoreUi(*ppd);
    auto* proxy = new CoreUiProxy(raw, "CV");
    raw->Release();
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = kPrivateDevmodeSize;
    (void)SetDefaultPrivateDevmode(devmode.data() + sizeof(DEVMODEW));
    {
        FeatureContext context(proxy, nullptr, nullptr);
        context.messagesOff = 1;
        (void)context.buildItems(dm);
        (void)context.loadValues(nullptr, 0, 0);
        bool other = false;
        for (auto _ : state) {
            other = !other;
            if (!context.setOption("TZStaple", other ? "2Staples" : "None")) {
                state.SkipWithError("the change was refused");
                break;
            }
        }
    }
    proxy->Release();
}
BENCHMARK(FeatureContextSetOption);

void CupsMarkAndConflicts(benchmark::State& state) {
    ppd_file_t* ppd = ppdOpenFile(BENCH_M714E_PPD);
    if (!ppd) {
        state.SkipWithError("libcups could not read the PPD");
        return;
    }
    ppdMarkDefaults(ppd);
    bool other = false;
    for (auto _ : state) {
        other = !other;
        benchmark::DoNotOptimize(ppdMarkOption(ppd, "CVStaple", other ? "2Staples" : "None"));
        benchmark::DoNotOptimize(ppdConflicts(ppd));
    }
    ppdClose(ppd);
}
BENCHMARK(CupsMarkAndConflicts);

}  // namespace

BENCHMARK_MAIN();
