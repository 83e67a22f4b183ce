// The kernel scalers' inner loops: a height stage's output line from four window lines and
// four weights, and a width stage's output line from the edge-extended source line through its
// table. Results are rounded and clamped to 0..255 (the B-spline's never need the clamp, so it
// changes nothing there). The portable loops are the reference; the SSE2 twins give the same
// bytes and are used when rst_simd_level() allows it (M714E_SIMD=none forces the loops). A
// three-tap window passes its last line twice with a fourth weight of 0.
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

// One output line of `pixels` pixels of Bytes bytes: table holds Taps + 1 int32 per pixel, the
// byte offset of its first tap in line and the tap weights. The SSE2 twin reads up to
// kRstTapsColumnsSlack bytes past the last tap, so line must have them.
using RstTapsColumnsKernel = void (*)(const unsigned char* line, const int32_t* table, unsigned char* out, uint32_t pixels);
constexpr int kRstTapsColumnsSlack = 16;

template <int Bytes, int Taps>
void rst_taps_columns_portable(const unsigned char* line, const int32_t* table, unsigned char* out, uint32_t pixels);
template <int Bytes, int Taps>
void rst_taps_columns_sse2(const unsigned char* line, const int32_t* table, unsigned char* out, uint32_t pixels);

template <int Bytes, int Taps>
RstTapsColumnsKernel rst_taps_columns_kernel();
