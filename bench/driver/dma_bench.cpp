// Reading and writing settings by function ID (modeaccess's table lookup) against touching the
// same fields of the structure directly. The ratio is the price of the ID indirection that every
// driver part pays; lookups are linear scans, so IDs late in a long list cost the most.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "dmatable.h"
#include "modeaccess.h"

namespace {

struct Blocks {
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

// A public field, an early private one, a bit, an NdevData field and a printer-data ID near the
// end of the longest list.
constexpr WORD kIds[] = {7, 0x108, 0x510, 0x748, 0x2013};

void ById_Get(benchmark::State& state) {
    Blocks b;
    WORD id = kIds[state.range(0)];
    WORD kind, area;
    INT32 size;
    UINT64 value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dma_GetValue(id, b.dm.get(), b.pd.get(), &kind, &size, &value, &area));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(ById_Get)->DenseRange(0, 4);

void ById_Set(benchmark::State& state) {
    Blocks b;
    WORD id = kIds[state.range(0)];
    WORD kind, area;
    INT32 size;
    UINT64 value = 0;
    (void)dma_GetValue(id, b.dm.get(), b.pd.get(), &kind, &size, &value, &area);
    for (auto _ : state) {
        value ^= 1;
        benchmark::DoNotOptimize(dma_SetValue(id, b.dm.get(), b.pd.get(), kind, size, &value));
    }
}
BENCHMARK(ById_Set)->DenseRange(0, 4);

// The same five fields by their offsets, as a caller with the layout compiled in would.
void Direct_GetSet(benchmark::State& state) {
    Blocks b;
    BYTE* dm = reinterpret_cast<BYTE*>(b.dm.get());
    static constexpr size_t kOffsets[] = {76, 300, 288, 1548 + 3818, 0};
    size_t offset = kOffsets[state.range(0)];
    BYTE* base = state.range(0) == 4 ? b.pd->bytes + 4722 : dm + offset;
    for (auto _ : state) {
        WORD v;
        std::memcpy(&v, base, 2);
        v ^= 1;
        std::memcpy(base, &v, 2);
        benchmark::DoNotOptimize(v);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Direct_GetSet)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
