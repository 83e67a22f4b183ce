// RstSimd: the vector instruction level the raster kernels may use, decided once per process
// from the CPU's features. M714E_SIMD=none (or sse2) caps it, so the portable kernels, which
// are always built and are the reference, can be run on any machine. Stages ask at initiate
// and keep the kernel they chose; nothing asks per pixel.
#pragma once

enum RstSimdLevel : int {
    kRstSimdNone = 0,  // the portable C++ kernels
    kRstSimdSse2 = 1,
    kRstSimdAvx2 = 2,  // AVX2 with SSSE3 and SSE4.1
};

RstSimdLevel rst_simd_level();
// What the CPU offers, whatever M714E_SIMD says (for tests that set the kernels side by side).
RstSimdLevel rst_cpu_simd_level();

// Marks a function compiled for a vector level beside the portable code of its unit; only
// called after rst_simd_level() allowed it.
#if defined(__x86_64__) || defined(__i386__)
#define RST_SIMD_X86 1
#define RST_TARGET_SSE2 __attribute__((target("sse2")))
#define RST_TARGET_AVX2 __attribute__((target("avx2,ssse3,sse4.1")))
#else
#define RST_SIMD_X86 0
#endif
