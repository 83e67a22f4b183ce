// rasterlib's three entry points as the WIA driver binds them, by ordinal: the brightness and
// contrast step, the fixed highlight table and the colour-to-gray conversion over bitmap rows
// padded to 4 bytes. Each returns 1 done, 0 not ready or failed, or a negative raster status.
#pragma once

#include <windows.h>

constexpr WORD kRstCallOrdinal = 1;
constexpr WORD kRstRGB24toGrayscaleOrdinal = 2;
constexpr WORD kRstLutOrdinal = 3;

// The table kinds of rst_lut: the final scan's table, and any other value the preview's.
constexpr int kRstLutFinal = 0;
constexpr int kRstLutPreview = 1;

extern "C" {
typedef int (*PFN_rst_Call)(BYTE* data, int width, int lines, int bitsPerSample, int samplesPerPixel,
                             int brightness, int contrast);
typedef int (*PFN_rst_RGB24toGrayscale)(BYTE* colour, BYTE* gray, int width, int lines);
typedef int (*PFN_rst_lut)(BYTE* data, int width, int lines, int kind, int bitsPerPixel);
}
