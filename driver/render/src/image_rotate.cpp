// Quarter turns of a bitmap into the job's work buffer, which grows only when a turn needs
// more than it holds.
#include "image_rotate.h"

#include <cstring>

ImageBuffer* ImageBuffer_New() { return static_cast<ImageBuffer*>(GlobalAlloc(GPTR, sizeof(ImageBuffer))); }

int ImageBuffer_Free(ImageBuffer* buffer) {
    if (!buffer) return 0;
    const int lost = buffer->size && !buffer->data ? 1 : 0;
    if (buffer->data) GlobalFree(buffer->data);
    GlobalFree(buffer);
    return lost;
}

int Image_RotateBytes(ImageBuffer* buffer, DWORD r, DWORD n, DWORD s, DWORD p, const BYTE* source, DWORD a,
                      BYTE** resultOut) {
    if (!buffer || !source || !resultOut || p < 1 || p > 4 || !a) return 1;
    const UINT64 stride = (UINT64(n) * p + a - 1) / a * a;
    const UINT64 need = stride * r;
    if (need > 0xFFFFFFFFu) return 1;
    if (buffer->size < need || !buffer->data) {
        auto* fresh = static_cast<BYTE*>(GlobalAlloc(GPTR, SIZE_T(need ? need : 1)));
        if (!fresh) return 1;
        if (buffer->data) GlobalFree(buffer->data);
        buffer->data = fresh;
        buffer->size = DWORD(need);
    }
    std::memset(buffer->data, 0, buffer->size);
    for (DWORD j = 0; j < n; ++j) {
        const BYTE* row = source + UINT64(s) * j;
        for (DWORD i = 0; i < r; ++i)
            std::memcpy(buffer->data + stride * i + UINT64(n - 1 - j) * p, row + UINT64(i) * p, p);
    }
    *resultOut = buffer->data;
    return 0;
}

int Image_Rotate(ImageBuffer* buffer, DWORD r, DWORD n, DWORD s, DWORD bpp, const BYTE* source, DWORD a,
                 BYTE** resultOut) {
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 1;
    return Image_RotateBytes(buffer, r, n, s, bpp / 8, source, a, resultOut);
}

int Image_Rotate90(ImageBuffer* buffer, DWORD width, DWORD height, DWORD rowBytes, DWORD bpp, const BYTE* pixels,
                   DWORD alignment, BYTE** out) {
    return Image_Rotate(buffer, width, height, rowBytes, bpp, pixels, alignment, out);
}
