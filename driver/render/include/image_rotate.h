// Quarter turns of a bitmap into a work buffer kept for the job (`ImageBuffer`): the band and
// mark code turns pixel rows with it, and the image writer sends images above 64 x 64 pixels
// turned on a page that asks for it.
#pragma once

#include <windows.h>

// The work buffer: its size in bytes and the zeroed buffer, both 0 at first.
struct ImageBuffer {
    DWORD size;
    BYTE* data;
};
static_assert(sizeof(ImageBuffer) == 16);

// A new, empty record in global memory, or null.
[[nodiscard]] ImageBuffer* ImageBuffer_New();
// Frees the buffer and the record: 1 when the record said it had data but held no pointer, else 0.
int ImageBuffer_Free(ImageBuffer* buffer);

// A clockwise quarter turn of n rows (stride `sourceStride`) of r pixels: the result has r rows of
// n pixels, each row padded to a multiple of `alignment` bytes, and row i, pixel n - 1 - j is
// source row j, pixel i. The result lives in the work buffer (`resultOut`). 0, or 1 without a
// record, for a depth other than 8, 16, 24 or 32 bits, or without memory.
[[nodiscard]] int Image_Rotate(ImageBuffer* buffer, DWORD r, DWORD n, DWORD sourceStride, DWORD bitsPerPixel,
                               const BYTE* source, DWORD alignment, BYTE** resultOut);
[[nodiscard]] int Image_RotateBytes(ImageBuffer* buffer, DWORD r, DWORD n, DWORD sourceStride, DWORD bytesPerPixel,
                                    const BYTE* source, DWORD alignment, BYTE** resultOut);
// The image writer's turn: width x height pixels of `rowBytes` a row, into rows without padding
// (alignment 1). 0, or non-zero as Image_Rotate.
[[nodiscard]] int Image_Rotate90(ImageBuffer* buffer, DWORD width, DWORD height, DWORD rowBytes, DWORD bitsPerPixel,
                                 const BYTE* pixels, DWORD alignment, BYTE** out);
