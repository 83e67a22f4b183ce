// Marking every option of the paper, source and output lists against the model's rules, as the
// option lists do (mode 1: each setting judged as a whole first, and every term that holds
// asked whether its settings are themselves restricted), beside judging the same options in
// mode 0 (the property sheets' single change). The ratio is what the option lists' extra passes
// cost; nothing is cached between evaluations, so both read every record they walk again.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_printer.h"
#include "constraint_ids.h"
#include "constraint_resolve.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "feature_defaults.h"
#include "m714e_install.h"
#include "module_attach.h"

namespace {

// One option to judge: its setting and its value at the value's kind.
struct Choice {
    WORD id;
    WORD type;
    BYTE value[8];
};

struct Machine {
    HANDLE printer = nullptr;
    DddHandle* description = nullptr;
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
    std::vector<Choice> choices;

    Machine() {
        printer = benchprinter::add(false);
        // The program plays a driver module: modeaccess and the resource module by its strings.
        Module_Attach(GetModuleHandleW(nullptr));
        description = Ddd_Open(printer);
        if (!description || !DmaLib_IsLoaded()) std::abort();
        if (Devmode_FillDefaults(description, dm.get(), nullptr, m714e::hosts::kPrinterName) != 1 ||
            Devmode_FillDefaults(description, nullptr, pd.get(), m714e::hosts::kPrinterName) != 1)
            std::abort();
        // A state in which some rules hold: a user size from Tray 1 to the finisher's upper tray.
        setNumber(kCidUserWidth, 1000);
        setNumber(kCidUserHeight, 3000);
        setNumber(kCidPaper, 262);
        setNumber(kCidSource, 1);
        setNumber(kCidOutputBin, 3);
        for (WORD id : {kCidPublicPaper, kCidPublicSource, kCidPaper, kCidOutputBin, kCidPaperType}) addOptions(id);
        if (choices.empty()) std::abort();
    }
    ~Machine() {
        Ddd_Close(description);
        Module_Detach();
        ClosePrinter(printer);
    }
    void setNumber(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        if (DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &old) != 0 ||
            DrvDmaSetValue(id, dm.get(), pd.get(), kind, size, &value) != 0)
            std::abort();
    }
    void addOptions(WORD id) {
        for (WORD n = 1;; ++n) {
            DddValue* option = nullptr;
            WORD kind = 0;
            if (Ddd_QuerySettingOption(0, description->main, description->secondary, id, n, &kind, &option) != kDddOk)
                break;
            const DddTypedValue& v = reinterpret_cast<DddOption*>(option)->value;
            Choice c{id, v.kind, {}};
            if (v.data) std::memcpy(c.value, v.data, v.length < 8 ? v.length : 8);
            else std::memcpy(c.value, &v.number, 4);
            choices.push_back(c);
            (void)DddValue_Free(&option, -1);  // a release
        }
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

void judgeAll(benchmark::State& state, WORD mode) {
    Machine& m = machine();
    ConflictText* record = ConflictText_Alloc();
    WORD marked = 0;
    for (auto _ : state) {
        for (const Choice& c : m.choices) {
            if (Constraint_Resolve(mode, m.printer, m.description, m.dm.get(), m.pd.get(), nullptr, c.id, c.type,
                                   c.value, record, nullptr, 0) != 0)
                std::abort();
            marked = WORD(marked + (record->kind != 0));
        }
    }
    benchmark::DoNotOptimize(marked);
    ConflictText_Free(record);
    state.counters["options/s"] =
        benchmark::Counter(double(state.iterations()) * double(m.choices.size()), benchmark::Counter::kIsRate);
    state.counters["options"] = double(m.choices.size());
}

void BM_MarkOptionLists(benchmark::State& state) { judgeAll(state, 1); }
BENCHMARK(BM_MarkOptionLists)->Unit(benchmark::kMicrosecond);

void BM_JudgeSingleChanges(benchmark::State& state) { judgeAll(state, 0); }
BENCHMARK(BM_JudgeSingleChanges)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchprinter::run(argc, argv, "m714e-constraint-bench"); }
