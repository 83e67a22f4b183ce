// The decoder's per-block and per-row kernels, in one table per instruction set: the fast
// integer inverse DCT with dequantisation and range limiting, and YCbCr to RGB of one row.
#pragma once

#include <cstddef>
#include <cstdint>

struct JpegDecodeKernels {
    // 64 coefficients (natural order) times the AAN-scaled multipliers (two fractional bits);
    // eight rows of eight samples at out, stride bytes apart. Dequantised values are clamped to
    // 15 bits (twice what 8-bit samples can give), so no stream can push the fixed-point products past 32 bits.
    void (*idct_fast)(const int16_t* coefficients, const int32_t* multipliers, uint8_t* out, size_t stride);
    // width pixels of Y, Cb, Cr into interleaved RGB with the JFIF equations in 16-bit fixed
    // point.
    void (*ycc_to_rgb)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* rgb, size_t width);
    const char* name;
};

// The AVX2 build where the processor has it and M714E_SIMD allows it, else the portable one.
const JpegDecodeKernels& jpeg_decode_kernels();
const JpegDecodeKernels& jpeg_portable_decode_kernels();
const JpegDecodeKernels* jpeg_avx2_decode_kernels();
