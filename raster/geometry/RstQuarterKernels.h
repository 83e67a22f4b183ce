// The gather of a quarter turn of 8-bit images: pixel columns of a group of stored lines
// written out as lines of a column batch. The portable kernel, the reference, copies a pixel
// at a time; the vector ones transpose blocks (16 × 16 one-byte pixels, 4 × 4 of three or
// four bytes) and give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// For m < count and j < columns: the pixel at rows[m] + j × Bytes goes to
// out + j × stride + m × Bytes. readable: the bytes that may be read from each rows[m] (its
// columns' bytes at least), so that a vector load never leaves the image.
using RstQuarterKernel = void (*)(const unsigned char* const* rows, uint32_t count, uint32_t columns, size_t readable,
                                  unsigned char* out, size_t stride);

// Bytes: 1, 3 or 4.
template <int Bytes>
void rst_quarter_portable(const unsigned char* const* rows, uint32_t count, uint32_t columns, size_t readable,
                          unsigned char* out, size_t stride);
template <int Bytes>
void rst_quarter_vector(const unsigned char* const* rows, uint32_t count, uint32_t columns, size_t readable,
                        unsigned char* out, size_t stride);
// The kernel for this process (rst_simd_level): the vector one wherever its level is there.
template <int Bytes>
RstQuarterKernel rst_quarter_kernel();
