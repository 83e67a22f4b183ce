// The line kernel of a convolution with 16-bit weights whose sums stay in 32 bits: every
// output sample the sum of its taps (a byte times a weight each), brought back to 8 bits as
// the convolution stage does, or its magnitude. The portable kernel is the reference; the
// AVX2 one gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Sample i of the line is Σ_t weights[t] × taps[t][i], for i < n: rounded to 12 fraction bits
// and clamped to 0..255, or with absolute its magnitude so rounded and clamped. Each weight
// lies in -32768..32767 and no sum of the taps' weights times 255 leaves int32 less 2048.
using RstConvolutionKernel = void (*)(const unsigned char* const* taps, const int32_t* weights, size_t count, size_t n,
                                      bool absolute, unsigned char* out);

void rst_convolve_portable(const unsigned char* const* taps, const int32_t* weights, size_t count, size_t n,
                           bool absolute, unsigned char* out);
void rst_convolve_avx2(const unsigned char* const* taps, const int32_t* weights, size_t count, size_t n,
                       bool absolute, unsigned char* out);
// The AVX2 kernel where rst_simd_level() allows it, else none: the stage keeps its own loops.
RstConvolutionKernel rst_convolution_vector_kernel();
