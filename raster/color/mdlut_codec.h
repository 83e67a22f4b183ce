// mdlut_codec: the fixed-point interpolation object of the multi-dimensional tables, a codec
// stream record that pulls lines of 3 or 4 channels from its upstream record and interpolates
// each pixel exactly in integers on a grid whose cells are powers of two wide.
#pragma once

#include <cstdint>

#include "CodecStream.h"

struct MDLUTParameters {
    uint8_t bits;             // per component, 8 or 16
    uint8_t input_channels;   // N
    uint8_t output_channels;  // M
    uint8_t grid_points;      // G, with G - 1 a power of two
    const void* table;        // G^N entries of M components, channel 0 the slowest axis
};

// The object, or an error record carrying the failure (-1 memory, -2 arguments or no kernel
// for N, M, bits, -13 an upstream of another pixel layout); the upstream is released then.
CodecStream* mdlut_codec_create(CodecStream* upstream, const MDLUTParameters* parameters, uint16_t colour_code);

// The exact interpolation of one pixel, shared by the object's kernels and by tests: input
// values in, M output components out.
template <class T, int N, int M>
void mdlut_interpolate(const T* in, T* out, const T* table, uint32_t grid_points, uint32_t shift);

// The line kernels of 8-bit pixels through a three-input, three-output table side by side, for
// tests: the portable one, or with vector the AVX2 one; false for a grid the stage refuses or a
// vector kernel the processor cannot run.
bool mdlut_kernel_8bit_3x3(const uint8_t* table, uint32_t grid_points, const unsigned char* in, unsigned char* out,
                           uint32_t width, bool vector);
