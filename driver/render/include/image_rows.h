// Image rows: the rectangle of a source bitmap that is to be drawn, copied into one block of
// top-down rows in the form the PCL XL image carries (byte-aligned; 1, 4 or 8 bits a palette
// pixel, 3 bytes a deeper pixel, or 1 bit for black-and-white drawing), mirrored for a
// right-to-left destination and optionally reduced in resolution; with the row converters it
// uses and the decision to reduce.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;
struct Resampler;

// Xlate_Classify codes: their bits say how a pixel reaches 24-bit colour.
inline constexpr int kXlateAsIs = 0;        // rows used as they are
inline constexpr int kXlateEach = 2;        // each pixel through XLATEOBJ_iXlate
inline constexpr int kXlateSwapRb = 6;      // red and blue bytes exchanged
inline constexpr int kXlateDropFourth = 10; // the fourth byte of 32-bit pixels dropped
inline constexpr int kXlateBitConvert = 0x2, kXlateBitSwap = 0x4, kXlateBitDrop = 0x8;

// Mirror flags.
inline constexpr DWORD kMirrorX = 0x1;       // right to left
inline constexpr DWORD kMirrorBottomUp = 0x2;

// The down-sampling record of one image.
struct ImageScale {
    BOOL reduce;
    DWORD width, height;  // the reduced size
    Resampler* resampler;
};

// The drawing mode under which an image may be reduced: a plain ROP3.
inline constexpr int kImageModeRop3 = 1;

// Bits per pixel of a DDI bitmap format; 0 for run-length and compressed formats.
[[nodiscard]] DWORD Bmf_BitsPerPixel(ULONG format);
[[nodiscard]] int Xlate_Classify(XLATEOBJ* xlate, DWORD bitsPerPixel);
// Bytes per output row: palette sources keep their depth, deeper ones take 3 bytes a pixel; the
// 1-bit conversion 1 bit a pixel. 0 when the row does not fit 32 bits.
[[nodiscard]] DWORD Image_RowBytes(DWORD bitsPerPixel, DWORD width, BOOL toMono);

void Row_ToRgb24(const BYTE* source, BYTE* target, XLATEOBJ* xlate, int code, DWORD bitsPerPixel, DWORD count);
void Row_ToMono(const BYTE* source, BYTE* target, XLATEOBJ* xlate, int code, DWORD bitsPerPixel, DWORD count);
// `bitCount` bits of the source starting `shift` (1..7) bits into its first byte, moved to
// start on a byte; the bits after them are 0.
void Row_ShiftBits(const BYTE* source, BYTE* target, DWORD bitCount, DWORD shift);
// Mirrors a row of `count` pixels in place, the pixels staying at the row's start.
void Row_Mirror(BYTE* row, DWORD count, DWORD bytes, DWORD bitsPerPixel);

// The rows of the source rectangle (origin, width x height, inside the bitmap) in a movable
// global block, locked; its handle through `handle`. The caller unlocks it and gives it back
// with Image_ReleaseRows (or frees it). Null for a rectangle outside the bitmap, an
// unknown format, a size that does not fit or no memory.
[[nodiscard]] BYTE* Image_ExtractRows(SURFOBJ* source, DWORD width, DWORD height, POINTL origin, XLATEOBJ* xlate,
                                      BOOL toMono, HGLOBAL* handle, ImageScale* scale, DWORD mirror);
// Frees an unlocked block of rows; a large one is kept instead for the next image's rows (one
// for the process, the larger of two). A null block is ignored.
void Image_ReleaseRows(HGLOBAL block);
// Frees the kept block: at a job's end.
void Image_DropSpareRows();

// TRUE when the image is to be reduced (the record then holds the reduced size and a resampler
// the caller destroys): a plain source copy of a direct-colour source with down-sampling switched
// on for a target resolution, whose size at that resolution is smaller than the source's.
[[nodiscard]] BOOL Image_PlanDownsample(DrvPdev* pdev, ImageScale* scale, SURFOBJ* source, DWORD sourceWidth,
                                        DWORD sourceHeight, const RECTL* destination, int mode, BYTE rop3);
