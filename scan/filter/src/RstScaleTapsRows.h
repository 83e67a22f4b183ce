// The height stages' per-line kernel: one output line from four window lines and four weights,
// rounded and clamped to 0..255. The portable loop is the reference; the SSE2 twin gives the
// same bytes and is used when rst_simd_level() allows it (M714E_SIMD=none forces the loop).
// A three-tap window passes its last line twice with a fourth weight of 0.
#pragma once

#include <cstddef>
#include <cstdint>

using RstTapsRowsKernel = void (*)(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out,
                                   size_t bytes);

// out[i] = (w0 a[i] + w1 b[i] + w2 c[i] + w3 d[i] + 2048) >> 12 clamped to 0..255. Weights
// are those of the kernels, within the 16-bit range.
void rst_taps_rows_portable(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out, size_t bytes);
void rst_taps_rows_sse2(const unsigned char* const rows[4], const int32_t weights[4], unsigned char* out, size_t bytes);

// The kernel this process uses, decided once.
RstTapsRowsKernel rst_taps_rows_kernel();
