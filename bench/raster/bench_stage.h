// What the raster stage benchmarks share: the byte pattern their pages are filled with, and
// pulling a stage dry.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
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

// The times a peer runner prints, one "name seconds" line each, from one run of `command`.
inline std::map<std::string, double> read_peer_times(const std::string& command) {
    std::map<std::string, double> times;
    if (FILE* p = popen(command.c_str(), "r")) {
        char name[64];
        double seconds;
        while (std::fscanf(p, "%63s %lf", name, &seconds) == 2) times[name] = seconds;
        pclose(p);
    }
    return times;
}

}  // namespace bench_stage
