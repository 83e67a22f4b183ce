// The decoder's per-block and per-row kernels, in one table per instruction set: the fast
// integer inverse DCT with dequantisation and range limiting, YCbCr to RGB of one row, and the
// doubling of a row's samples for horizontally subsampled chroma.
#pragma once

#include <cstddef>
#include <cstdint>

// A component's dequantisation for the fast inverse DCT, natural order: the AAN-scaled
// multipliers (two fractional bits), and the same in 16 bits, as the transform takes them (8-bit
// quantisers give at most 1963).
struct JpegIdctTable {
    int32_t mult[64];
    int16_t mult16[64];
};

// Fills mult16 from mult (each 0 or above).
void jpeg_idct_table_narrow(JpegIdctTable& table);

struct JpegDecodeKernels {
    // 64 coefficients (natural order) times the table's multipliers; eight rows of eight
    // samples at out, stride bytes apart. The arithmetic is libjpeg-turbo's vector build's, in
    // 16 bits (jpeg_decode_kernels_impl.inc), so damaged data's extreme coefficients give what
    // djpeg gives. Every build gives the same samples for every input.
    void (*idct_fast)(const int16_t* coefficients, const JpegIdctTable& table, uint8_t* out, size_t stride);
    // Two blocks side by side: 128 coefficients, the second block's 64 after the first's, into
    // eight rows of sixteen samples, each block's eight as idct_fast gives them.
    void (*idct_fast_pair)(const int16_t* coefficients, const JpegIdctTable& table, uint8_t* out, size_t stride);
    // width pixels of Y, Cb, Cr into interleaved RGB with the JFIF equations in 16-bit fixed
    // point.
    void (*ycc_to_rgb)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width);
    // The same with chroma at half the width: pixel x takes cb[x / 2] and cr[x / 2].
    void (*ycc_to_rgb_half)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width);
    // out[2x] = out[2x + 1] = in[x] for x below count.
    void (*double_samples)(const uint8_t* in, uint8_t* out, size_t count);
    // 64 coefficients set to zero. The compiler makes a memset of this size a string store,
    // whose start-up costs more than the vector stores of the vector builds.
    void (*clear_block)(int16_t* coefficients);
    const char* name;
};

// The best build the processor has and M714E_SIMD allows, else the portable one; decoders made
// while jpeg_force_portable_decode_kernels is on take the portable one.
const JpegDecodeKernels& jpeg_decode_kernels();
void jpeg_force_portable_decode_kernels(bool force);
const JpegDecodeKernels& jpeg_portable_decode_kernels();
// None where this build or processor lacks the instruction set.
const JpegDecodeKernels* jpeg_sse2_decode_kernels();
const JpegDecodeKernels* jpeg_avx2_decode_kernels();
