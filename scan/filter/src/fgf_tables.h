// fgf_Run's built-in tables: the 5 x 5 sharpness kernels by resolution class, the two highlight
// tables and the 16-bit table of 48-bit colour bands.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr int kFgfKernelSize = 5;
constexpr int kFgfSharpnessLevels = 4;  // 0 (identity, never applied) to 3

// 0 for at most 200 dpi, 1 for at most 400, 2 above (unsigned compare).
int fgf_resolution_class(DWORD resolutionX);

// The full kernel, rows from the top: 25 doubles.
const double* fgf_sharpness_kernel(int resolutionClass, int sharpness);

// 768 bytes each: three equal 256-entry channel tables.
const BYTE* fgf_preview_highlight_table();
const BYTE* fgf_scan_highlight_table();

// 65536 entries, one table for all three channels.
const uint16_t* fgf_table16();
