// 10,000 fills under one complex clip: the clip path written once and compared from the cache
// on every later fill, beside the same fills with the clip path written for each; time and
// stream bytes per fill.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "brush.h"
#include "clip.h"
#include "drvpdev.h"
#include "path_records.h"
#include "spool_writer.h"
#include "xl_ops.h"

namespace {

size_t gSunk = 0;
BOOL dropBytes(void*, HANDLE, const void*, DWORD length, DWORD* written) {
    gSunk += length;
    *written = length;
    return TRUE;
}

struct Pdev {
    DrvPdev pdev{};
    Pdev() {
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        pdev.heap = HeapCreate(0, 0, 0);
        if (!pdev.heap || Pdev_CreateSpoolWriter(&pdev) != 0) std::abort();
        SpoolWriter_SetSink(pdev.spoolWriter, {dropBytes, nullptr});
        if (Pdev_OpenOutput(&pdev, reinterpret_cast<HANDLE>(1)) != 0) std::abort();
        Xl_ResetStateCache(&pdev);
        Clip_ResetState(&pdev);
    }
    ~Pdev() {
        Clip_ResetState(&pdev);
        Pdev_DestroySpoolWriter(&pdev);
        HeapDestroy(pdev.heap);
    }
};

// A clip of 40 separate squares.
struct Squares {
    std::vector<BYTE> block;
    StoredPath path{};
    Squares() {
        constexpr DWORD n = 40;
        block.resize(n * sizeof(PathRecord) + n * 4 * sizeof(POINTFIX));
        auto* h = reinterpret_cast<PathRecord*>(block.data());
        auto* p = reinterpret_cast<POINTFIX*>(h + n);
        for (DWORD i = 0; i < n; ++i) {
            const LONG x = LONG(i % 8) * 400 * 16, y = LONG(i / 8) * 400 * 16, s = 300 * 16;
            POINTFIX* q = p + 4 * i;
            q[0] = {x, y}, q[1] = {x + s, y}, q[2] = {x + s, y + s}, q[3] = {x, y + s};
            h[i] = PathRecord{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 4, q};
        }
        path = StoredPath{h, DWORD(block.size()), n};
    }
};

void fills(benchmark::State& state, bool cached) {
    Squares clip;
    CLIPOBJ co{};
    co.iDComplexity = DC_COMPLEX;
    BRUSHOBJ brush{0x336699, nullptr, 0};
    constexpr int kFills = 10000;
    size_t bytes = 0;
    for (auto _ : state) {
        Pdev p;
        const size_t before = gSunk;
        for (int i = 0; i < kFills; ++i) {
            if (!cached) Clip_ResetState(&p.pdev);
            if (!Clip_Update(&p.pdev, &co, nullptr, nullptr, &clip.path) ||
                !Brush_Select(&p.pdev, kRoleBrush, nullptr, &brush, 0xF0F0) ||
                Xl_Rectangle(&p.pdev, 10 * (i % 300), 20, 10 * (i % 300) + 8, 3000))
                std::abort();
        }
        if (SpoolWriter_Flush(p.pdev.spoolWriter)) std::abort();
        bytes = gSunk - before;
    }
    state.counters["bytes_per_fill"] = double(bytes) / kFills;
    state.counters["fills_per_s"] = benchmark::Counter(double(kFills), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FillsUnderCachedClip(benchmark::State& s) { fills(s, true); }
void BM_FillsClipWrittenEachTime(benchmark::State& s) { fills(s, false); }
BENCHMARK(BM_FillsUnderCachedClip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillsClipWrittenEachTime)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
