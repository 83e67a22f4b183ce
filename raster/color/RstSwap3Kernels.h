// The in-place exchange of the first and third byte of every 3-byte pixel (RGB <-> BGR): the
// portable kernel, the reference, and its AVX2 form, which gives the same bytes.
#pragma once

using RstSwap3Kernel = void (*)(unsigned char* line, int pixels);

void rst_swap3_portable(unsigned char* line, int pixels);
void rst_swap3_avx2(unsigned char* line, int pixels);
// The kernel for this process (rst_simd_level).
RstSwap3Kernel rst_swap3_kernel();
