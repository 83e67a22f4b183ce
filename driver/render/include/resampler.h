// The area-averaging resampler that reduces an image's resolution row by row: source rows of
// 3-byte pixels go in one at a time, and every finished output row comes back out. Each output
// pixel is the average of the source area it covers, the partly covered edge pixels weighed by
// the part they share (1/256 steps).
#pragma once

#include <windows.h>

inline constexpr int kResampleAreaAverage = 1;
// The resampler keeps at most this many source rows, which bounds the factor it accepts.
inline constexpr DWORD kResampleRowsMax = 16;
inline constexpr DWORD kResampleFactorMax = 14;

// One output pixel's source span: its first and last source index and their weights in 1/256;
// the pixels between weigh 256.
struct ResampleWeight {
    WORD first, firstWeight, last, lastWeight;
};
static_assert(sizeof(ResampleWeight) == 8);

struct Resampler {
    int mode;
    DWORD sourceWidth, sourceHeight;
    WORD outputWidth, outputHeight;
    DWORD resolutionX, resolutionY, target;
    BYTE* rows[kResampleRowsMax];     // buffered source rows, each allocated on first use
    BYTE* reduced[kResampleRowsMax];  // the same rows reduced across
    BYTE* output;
    ResampleWeight* weightsX;
    ResampleWeight* weightsY;
    DWORD buffered;  // source rows held
    DWORD taken;     // source rows taken so far
    DWORD next;      // the output row being built
};

// A zeroed resampler, or null without memory.
[[nodiscard]] Resampler* Resampler_Create();
void Resampler_Destroy(Resampler* r);
// 1, or 0 for an unknown mode or a resolution of 0.
[[nodiscard]] int Resampler_Init(Resampler* r, int mode, DWORD resolutionX, DWORD resolutionY, DWORD target);
// The output size for a destination of this size in device pixels: the destination at the target
// resolution, at least 1, reduced by no more than the factor the resampler takes (a larger factor
// becomes source / 14 + 1) and never above the source size.
void Resampler_OutputSize(const Resampler* r, DWORD sourceWidth, DWORD sourceHeight, DWORD destWidth,
                          DWORD destHeight, DWORD* outWidth, DWORD* outHeight);
// 1 when the sizes are taken and the weight tables built; 0 for a size of 0, an output larger than
// the source or beyond 65535, a factor above 14, or no memory.
[[nodiscard]] int Resampler_Setup(Resampler* r, DWORD sourceWidth, DWORD sourceHeight, DWORD outWidth,
                                  DWORD outHeight);
// Takes the next source row (3 x source width bytes at 24 bits per pixel): the output row's byte
// count when one is finished, 0 while it collects, -1 for a wrong row, a row past the source's
// last or more rows than it can hold.
[[nodiscard]] LONG Resampler_AddRow(Resampler* r, const BYTE* row, DWORD bytes, DWORD bitsPerPixel);
// Copies the finished output row; 0, or -1 when `size` is not its byte count.
[[nodiscard]] int Resampler_TakeRow(Resampler* r, BYTE* target, DWORD size);
// The table of n source to m output pixels (m entries), as the resampler builds it.
void Resampler_BuildWeights(ResampleWeight* table, DWORD n, DWORD m);
