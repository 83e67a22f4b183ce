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
    // Halving both ways, Bytes = 1 or 3 a pixel: out pixel i's byte c is
    // (a[j] + a[j + Bytes] + b[j] + b[j + Bytes] + 2) >> 2, j = 2 i Bytes + c, for n pixels;
    // a and b hold 2 n pixels each.
    void (*quarter1)(const unsigned char* a, const unsigned char* b, size_t n, unsigned char* out);
    void (*quarter3)(const unsigned char* a, const unsigned char* b, size_t n, unsigned char* out);
};

extern const RstAreaKernels kRstAreaKernelsPortable;
extern const RstAreaKernels kRstAreaKernelsAvx2;
// The kernels for this process (rst_simd_level).
const RstAreaKernels& rst_area_kernels();
