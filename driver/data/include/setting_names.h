// The named function IDs, kFid<name>, made from the names the run list (dma_runs.def) keeps
// beside the runs that hold them. Code names a setting only through these.
#pragma once

#include <windows.h>

#define DMA_RUN(first, last, area, kind, outKind, offset, step, capacity)
#define DMA_NAME(name, id) inline constexpr WORD kFid##name = id;
#define DMA_SECRET(name, id) inline constexpr WORD kFid##name = id;
#include "dma_runs.def"
#undef DMA_SECRET
#undef DMA_NAME

// The settings the run list marks as passwords, passcodes and PINs held as typed.
inline constexpr WORD kFidSecrets[] = {
#define DMA_NAME(name, id)
#define DMA_SECRET(name, id) id,
#include "dma_runs.def"
#undef DMA_SECRET
#undef DMA_NAME
};
#undef DMA_RUN
