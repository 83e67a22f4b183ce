// The renderer's own ICC colour transform: a monitor or scanner RGB profile, or a white point and
// a gamma, turned into curves and a matrix or a 17-point grid that end in linear sRGB (D65),
// encoded to 8 bits with the sRGB transfer curve. Profiles are read with the C run-time alone,
// so the conversion needs no colour management of the system. Also the brightness and contrast
// adjustment of grey data.
#pragma once

#include <windows.h>

#include <cstdio>

inline constexpr int kIccGridPoints = 17;
inline constexpr size_t kIccGridEntries = kIccGridPoints * kIccGridPoints * kIccGridPoints;
inline constexpr size_t kIccGridBytes = kIccGridEntries * 3 * sizeof(WORD);  // 29478

struct IccXform {
    WORD curves[3][256];   // R, G, B input curves, 16-bit output
    INT32 matrix[3][3];    // 16.16, curve output to linear output (matrix mode)
    WORD* grid;            // 17 x 17 x 17 x 3 (grid mode), index R x 289 + G x 17 + B
    INT32 state = -1;      // -1 pixels copied, 0 matrix mode, 1 grid mode
    INT32 corners[24];     // matrix outputs at the corners of the near-white cube, 16-bit scale
    INT32 nearWhite;       // 1: blend between the corners above 0xEFFF
};

// Brightness and contrast of grey data: 16.16 gain and offset.
struct GrayAdjustPair {
    INT32 gain;
    INT32 offset;
};

// 0, or -1 null record, -2 cannot open, -3 read or seek failed, -4 close failed, -5 not a
// profile, -6 not an RGB monitor (XYZ) or scanner profile, -7 no usable connection space or
// tags, -8 no memory or the grid could not be built. `path` is in the ANSI code page.
[[nodiscard]] int Icc_Load(IccXform* xform, const char* path);
// 0, or -1 for a temperature other than 5000, 6500, 9300 or a gamma code other than 10, 14,
// 18, 22, 26 (gamma x 10).
[[nodiscard]] int Icc_BuiltIn(IccXform* xform, int temperature, int gammaCode);
// `count` pixels of 3 bytes in blue, green, red order; `out` may be `in`. A null record or
// state -1 copies.
void Icc_Apply(const IccXform* xform, const BYTE* in, BYTE* out, DWORD count);
// The same conversion pixel by pixel, without the tables Icc_Apply builds for a longer run; the
// two give the same bytes.
void Icc_ApplyEach(const IccXform* xform, const BYTE* in, BYTE* out, DWORD count);
// 0, or -1 for a null record.
[[nodiscard]] int Icc_Release(IccXform* xform);

[[nodiscard]] int ColorAdjust_BuildGray(GrayAdjustPair* pair, int brightness, int contrast);
void ColorAdjust_ApplyGray(const GrayAdjustPair* pair, const BYTE* in, BYTE* out, DWORD count);

// Helpers, open for their tests.
// The 12-bit linear to 8-bit sRGB encoding.
BYTE Icc_Encode(int linear12);
[[nodiscard]] bool Icc_ReadFully(std::FILE* file, void* buffer, size_t bytes);
void Icc_LabToXyz(double L, double a, double b, const double white[3], double xyz[3]);
void Icc_ResampleCurve8(const BYTE* source, size_t n, WORD* out, size_t m);
void Icc_ResampleCurve16(const WORD* source, size_t n, WORD* out, size_t m);
// Tetrahedral interpolation of a table grid (first channel slowest) at r, g, b in 0..1; out on
// the 16-bit scale.
void Icc_InterpLut8(const BYTE* clut, int points, double r, double g, double b, double out[3]);
void Icc_InterpLut16(const WORD* clut, int points, double r, double g, double b, double out[3]);
[[nodiscard]] bool Icc_Invert3x3(const double m[3][3], double out[3][3]);
void Icc_Multiply3x3(const double a[3][3], const double b[3][3], double out[3][3]);
// The XYZ-to-linear-sRGB matrix that also adapts `white` to D65.
void Icc_AdaptToSrgb(const double white[3], double out[3][3]);
// A curveType tag (type, reserved, count, entries) of `size` bytes into 256 entries; false
// when the tag is not a curve or is cut short.
[[nodiscard]] bool Icc_ReadCurve(const BYTE* tag, size_t size, WORD out[256]);
// An A2B0 lut8 or lut16 tag into the record's curves and grid; false when it is unusable or
// memory runs out.
[[nodiscard]] bool Icc_BuildLut8(IccXform* xform, const BYTE* tag, size_t size, const double wtpt[3], bool lab);
[[nodiscard]] bool Icc_BuildLut16(IccXform* xform, const BYTE* tag, size_t size, const double wtpt[3], bool lab);

// A zero-filled movable block, locked; null on failure. Freed by Mem_FreeLocked (null: nothing).
void* Mem_AllocLocked(SIZE_T bytes);
void Mem_FreeLocked(void* block);
