// The vector forms of the 8-bit colour kernels, beside their portable references (the 8-bit
// fixed-point matrix run of CtMatrix, rst_ycbcr_to_rgb_planes_portable): the same bytes for
// every input. Callers choose once, by rst_simd_level(), when their stage or transformer is
// made.
#pragma once

#include <cstdint>

// Three 8-bit inputs per pixel to N outputs (N = 3 or 1), weights and offsets in 12 fraction
// bits as CtMatrix keeps them (N × 3 row-major; offsets none for a linear matrix): the sums
// wrap as 32-bit unsigned arithmetic, are clipped to 0 … 255 × 4096 and rounded half up.
// Whole groups of sixteen pixels only: returns the pixels done, the caller does the rest.
using RstMatrixU8Kernel = uint32_t (*)(const uint8_t* in, uint8_t* out, uint32_t count, const int32_t* weights,
                                       const int32_t* offsets);
uint32_t rst_matrix_3to3_u8_avx2(const uint8_t* in, uint8_t* out, uint32_t count, const int32_t* weights,
                                 const int32_t* offsets);
uint32_t rst_matrix_3to1_u8_avx2(const uint8_t* in, uint8_t* out, uint32_t count, const int32_t* weights,
                                 const int32_t* offsets);

// Three 16-bit inputs per pixel to three outputs of 16 or 8 bits, in double precision as
// CtMatrix computes them: ((offset + in0 w0) + in1 w1) + in2 w2 with separate multiplies and
// adds, clipped to 0 … max and rounded half up. Offsets none for a linear matrix. Whole groups
// of eight pixels only: returns the pixels done.
using RstMatrixU16Kernel = uint32_t (*)(const uint16_t* in, void* out, uint32_t count, const double* weights,
                                        const double* offsets);
uint32_t rst_matrix_3to3_u16_to_u16_avx2(const uint16_t* in, void* out, uint32_t count, const double* weights,
                                         const double* offsets);
uint32_t rst_matrix_3to3_u16_to_u8_avx2(const uint16_t* in, void* out, uint32_t count, const double* weights,
                                        const double* offsets);

using RstYCbCrPlanesKernel = void (*)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                                      uint32_t width);
void rst_ycbcr_to_rgb_planes_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb,
                                  uint32_t width);

// Interleaved three-sample pixels into three planes.
using RstSplit3Kernel = void (*)(const uint8_t* in, uint8_t* p0, uint8_t* p1, uint8_t* p2, uint32_t count);
void rst_split3_portable(const uint8_t* in, uint8_t* p0, uint8_t* p1, uint8_t* p2, uint32_t count);
void rst_split3_avx2(const uint8_t* in, uint8_t* p0, uint8_t* p1, uint8_t* p2, uint32_t count);
RstSplit3Kernel rst_split3_kernel();
