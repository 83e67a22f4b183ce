// What the raster stage benchmarks share: the byte pattern their pages are filled with, and
// pulling a stage dry.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "RstRead.h"

namespace bench_stage {

// Varies along a line and from line to line, so no stage meets a flat page.
inline void fill_pattern(std::vector<unsigned char>& p) {
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>(i * 131 + (i >> 9));
}

// Pulls every line of the stage into one buffer, then releases it.
inline void drain(RstRead* stage) {
    std::vector<unsigned char> line(size_t(stage->read_size()));
    while (stage->read(line.data()) > 0) benchmark::DoNotOptimize(line.data());
    stage->release();
}

}  // namespace bench_stage
