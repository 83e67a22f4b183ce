// Small services the user interface asks of the common library: the preview picture's colour
// adjustment in 16.16 fixed point, the check that a file is an ICC profile the driver can use,
// and the answers of services this driver does not provide.
#pragma once

#include <windows.h>

// Rows red, green, blue out; columns red, green, blue in; then the three (equal) offsets.
struct ColorMatrix {
    INT32 m[3][3];
    INT32 offset[3];
};
static_assert(sizeof(ColorMatrix) == 48);

// 0, or -1 for a missing matrix. Each input is clamped to -100..100.
[[nodiscard]] int ColorAdjust_Build(ColorMatrix* matrix, INT16 brightness, INT16 saturation, INT16 contrast);
// Pixels of three bytes, blue, green, red; without a matrix they are copied.
void ColorAdjust_Apply(const ColorMatrix* matrix, const BYTE* source, BYTE* destination, DWORD count);

// Results of the profile check.
inline constexpr int kIccUsable = 0, kIccNoPath = -1, kIccCannotOpen = -2, kIccShort = -3, kIccCannotClose = -4,
                     kIccNoSignature = -5, kIccNotRgbDisplayOrInput = -6, kIccBadConnectionSpace = -7;
[[nodiscard]] int IccProfile_Check(LPCSTR path);

// --- fixed answers ---
[[nodiscard]] int Stub_Minus100(void* ignored);
[[nodiscard]] int Stub_Minus101();
[[nodiscard]] int Args_Check(void* a, void* b, void* c, void* d);
struct DataBuffer {
    DWORD size;
    void* data;  // a global-memory block, freed with the record
};
// -1 for null; else frees the data and the record (both global memory), 1.
int Buffer_FreeData(DataBuffer* buffer);
[[nodiscard]] int Stub_ReturnOne();
[[nodiscard]] int Stub_ReturnOneC(void* ignored);
