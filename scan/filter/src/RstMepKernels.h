// The directional 4 x 4 kernels of the MEP block enlargement: each maps a 4 x 4 window of one
// channel to the 4 x 4 output block of its centre 2 x 2 pixels, with integer weights adding up
// to 50 per output; a block's edge code (shape << 4 | direction) picks the kernel.
#pragma once

#include <cstdint>

inline constexpr int kRstMepKernelCount = 24;

// The kernel index of an edge code, or -1 for a code without one (255, a flat block).
int rst_mep_kernel_of(uint8_t code);
// The kernel's weights: [u * 4 + v][r * 4 + c] is the weight of w[r][c] in o[u][v].
const int8_t (*rst_mep_kernel(int index))[16];
// The kernel's name ("K0", "K4", "1a" ... "7d": the direction, then a letter per shape group).
const char* rst_mep_kernel_name(int index);
// out[u * 4 + v] = the kernel's weighted sum over window[r * 4 + c].
void rst_mep_apply(int index, const int32_t window[16], int32_t out[16]);
