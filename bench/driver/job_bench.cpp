// How fast a job of empty pages goes through the renderer's job pipeline as the engine drives
// it (document and page entries, sheets, held-page replay of each page, event comments, job
// information), into a spool writer that discards its bytes, against the bare operator stream
// of the same pages (BeginPage and EndPage alone) written by the same writer: pages a second
// for each, and the ratio is the pipeline's own cost.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdlib>
#include <string>

#include "bench_job.h"
#include "bench_printer.h"
#include "ddd_access.h"
#include "devmode_convert.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "module_paths.h"
#include "rd_settings.h"
#include "spool_writer.h"
#include "xl_ops.h"

namespace {

constexpr int kPages = 200;

BOOL dropBytes(void*, HANDLE, const void*, DWORD length, DWORD* written) {
    *written = length;
    return TRUE;
}

template <class F>
F bind(HMODULE module, const char* name) {
    auto f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!f) std::abort();
    return f;
}

// The printer with its driver in a host root of its own, drvrender loaded as the engine loads it.
struct Machine {
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DrvSpooledDevmode spooled{};
    PFN_DrvEnablePDEV enablePdev;
    PFN_DrvDisablePDEV disablePdev;
    PFN_DrvStartDoc startDoc;
    PFN_DrvStartPage startPage;
    PFN_DrvSendPage sendPage;
    PFN_DrvEndDoc endDoc;
    Machine() {
        printer = benchprinter::add(true);
        module = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll");
        if (!module) std::abort();
        auto enableDriver = bind<PFN_DrvEnableDriver>(module, "DrvEnableDriver");
        enablePdev = bind<PFN_DrvEnablePDEV>(module, "DrvEnablePDEV");
        disablePdev = bind<PFN_DrvDisablePDEV>(module, "DrvDisablePDEV");
        startDoc = bind<PFN_DrvStartDoc>(module, "DrvStartDoc");
        startPage = bind<PFN_DrvStartPage>(module, "DrvStartPage");
        sendPage = bind<PFN_DrvSendPage>(module, "DrvSendPage");
        endDoc = bind<PFN_DrvEndDoc>(module, "DrvEndDoc");
        DRVENABLEDATA ded{};
        if (!enableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof(ded), &ded)) std::abort();
        Module_InitPaths(module, nullptr);
        if (DmaLib_Load(module) != 1) std::abort();
        spooled = benchjob::spooledDevmode(printer);
        const SHORT dpi = 600;
        if (DrvDmaSetValue(kSetResolution, &spooled.dm, nullptr, 2, 2, &dpi) ||
            DrvDmaSetValue(kSetResolutionY, &spooled.dm, nullptr, 2, 2, &dpi))
            std::abort();
        // The job's cancel text: the writer takes every byte and sends none.
        const std::u16string cancel = u"\aCancelJob\a";
        const char16_t* text = cancel.c_str();
        if (DrvDmaSetValue(kSetCancelText, &spooled.dm, nullptr, 6, INT32((cancel.size() + 1) * 2), &text)) std::abort();
    }
    ~Machine() {
        DmaLib_Release();
        FreeLibrary(module);
        ClosePrinter(printer);
    }
    DHPDEV enable() {
        GDIINFO g{};
        DEVINFO d{};
        HSURF patterns[HS_DDI_MAX];
        DHPDEV h = enablePdev(reinterpret_cast<DEVMODEW*>(&spooled), nullptr, HS_DDI_MAX, patterns, sizeof g,
                              reinterpret_cast<ULONG*>(&g), sizeof d, &d, reinterpret_cast<HDEV>(this), nullptr,
                              printer);
        if (!h) std::abort();
        return h;
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

void BM_PipelineEmptyPages(benchmark::State& state) {
    Machine& m = machine();
    DHPDEV pdev = m.enable();
    SURFOBJ surface{};
    surface.dhpdev = pdev;
    for (auto _ : state) {
        if (!m.startDoc(&surface, const_cast<LPWSTR>(u"bench"), 1)) std::abort();
        for (int i = 0; i < kPages; ++i)
            if (!m.startPage(&surface) || !m.sendPage(&surface)) std::abort();
        if (!m.endDoc(&surface, 0)) std::abort();
    }
    m.disablePdev(pdev);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * kPages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PipelineEmptyPages)->Unit(benchmark::kMillisecond);

void BM_BareEmptyPages(benchmark::State& state) {
    DrvPdev pdev{};
    pdev.signature = pdev.signatureEnd = kPdevSignature;
    pdev.jobFlags = kJobDocStarted | kJobBegun;
    if (Pdev_CreateSpoolWriter(&pdev) || Pdev_OpenOutput(&pdev, reinterpret_cast<HANDLE>(1))) std::abort();
    SpoolWriter_SetSink(pdev.spoolWriter, {dropBytes, nullptr});
    pdev.spoolWriter->discard = 1;
    Xl_ResetStateCache(&pdev);
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i)
            if (Xl_BeginPage(&pdev, 0, 1, 2, 0, 0, 1, "", 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF) || Xl_EndPage(&pdev, 0))
                std::abort();
    }
    Pdev_DestroySpoolWriter(&pdev);
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()) * kPages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareEmptyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchprinter::run(argc, argv, "m714e-job-bench"); }
