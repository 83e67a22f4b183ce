// The line kernels of area-weighted reduction down the image: a window's weighted sum built
// line by line in 32-bit accumulators, and the rounded means of a line of sums. The portable
// kernels are the reference; the AVX2 ones give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RstAreaMean.h"

struct RstAreaKernels {
    // acc[i] = line[i] × weight, or acc[i] += line[i] × weight.
    void (*start)(uint32_t* acc, const unsigned char* line, size_t n, uint32_t weight);
    void (*add)(uint32_t* acc, const unsigned char* line, size_t n, uint32_t weight);
    // out[i] = mean(acc[i]); the mean multiplies (mean.multiplier() != 0).
    void (*means)(const uint32_t* acc, unsigned char* out, size_t n, const RstAreaMean& mean);
};

extern const RstAreaKernels kRstAreaKernelsPortable;
extern const RstAreaKernels kRstAreaKernelsAvx2;
// The kernels for this process (rst_simd_level).
const RstAreaKernels& rst_area_kernels();
