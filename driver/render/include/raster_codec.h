// Raster compression for PCL XL image blocks: the run-length (PackBits) and delta-row row
// codecs, a JPEG path that compresses a whole block through the job's raster temporary file and
// keeps the result only when it is smaller, the rule that says which method a block may use,
// pixel-layout helpers, and the checks that find out whether an image is really grey.
#pragma once

#include <windows.h>

#include <vector>

struct ColourCensus;
struct DrvPdev;
struct TempFile;

// CompressMode values of the stream.
inline constexpr BYTE kXlCompressNone = 0;
inline constexpr BYTE kXlCompressRle = 1;
inline constexpr BYTE kXlCompressJpeg = 2;
inline constexpr BYTE kXlCompressDeltaRow = 3;

// Image format codes of the image code.
inline constexpr BYTE kRasterGray8 = 3;
inline constexpr BYTE kRasterRgb24 = 4;
inline constexpr BYTE kRasterJpeg = 5;
inline constexpr BYTE kRasterIndexedA = 10;
inline constexpr BYTE kRasterIndexedB = 11;

// Raster_JpegCompress results.
inline constexpr WORD kJpegDone = 0;
inline constexpr WORD kJpegNotSmaller = 3;
inline constexpr WORD kJpegNoStream = 5;
inline constexpr WORD kJpegBadArgument = 16;
inline constexpr WORD kJpegLibraryFailed = 0x1004;
inline constexpr WORD kJpegShortRead = 0x1005;
inline constexpr int kJpegQuality = 83;

struct RasterBlockInfo {
    INT32 sizeRule;      // 1: blocks under 1024 bytes stay uncompressed
    WORD bitsPerPixel;   // 1, 4, 8 or 24
    WORD width;
    WORD rows;
    BYTE* methodOut;     // 4 after a JPEG compression
    BYTE requested;      // 4, 6, 7 or 8
    BYTE* format;        // becomes 5 after a JPEG compression
    DWORD* length;       // replaced by the compressed length
    TempFile* stream;    // the job's raster temporary file
    INT32 condition1;
    INT32 condition2;
};

// The PackBits encoding of a row (count bytes); with a null output only the size. Sizes are
// 32-bit: a row's encoding can be larger than 65535 bytes.
[[nodiscard]] DWORD Raster_RleEncode(BYTE* out, const BYTE* row, DWORD count);
BYTE* Raster_RleRowPad(BYTE* out, const BYTE* row, DWORD count, const BYTE* encodedPad, DWORD padLength,
                       DWORD* runningTotal);
BYTE* Raster_CopyRowPad(BYTE* out, const BYTE* row, DWORD count, const BYTE* pad, DWORD padLength);
// As Raster_CopyRowPad, each 3-byte pixel's first and third byte exchanged on the way (a row of
// blue-first pixels goes out red first); bytes past the last whole pixel are copied as they are.
BYTE* Raster_CopyRowSwapPad(BYTE* out, const BYTE* row, DWORD count, const BYTE* pad, DWORD padLength);
// The pixel exchange of Raster_CopyRowSwapPad over `count` 3-byte pixels: the portable kernel,
// the reference, and its SSSE3 form, which gives the same bytes (the portable one where the
// processor has no such form); whether the vector form is used, decided once a process.
void Raster_SwapCopyPortable(BYTE* out, const BYTE* pixels, DWORD count);
void Raster_SwapCopySsse3(BYTE* out, const BYTE* pixels, DWORD count);
[[nodiscard]] BOOL Raster_SwapCopyVectorUsed();
// Whether this build has the x86 vector kernels beside the portable ones.
#if defined(__x86_64__) || defined(__i386__)
#define RASTER_SIMD_X86 1
#else
#define RASTER_SIMD_X86 0
#endif
// The vector kernels this process may use, decided once: 0 the portable ones alone
// (M714E_SIMD=none), 1 up to SSE2 (M714E_SIMD=sse2), 2 any the processor has.
[[nodiscard]] int Raster_SimdCap();
// The delta-row encoding of a row against its seed: the 16-bit command byte count and the
// commands; 0 when the commands would not fit that count (the row must go another way).
[[nodiscard]] DWORD Raster_DeltaRow(BYTE* out, const BYTE* row, const BYTE* seed, DWORD count);
// Raster_DeltaRow's portable kernel, to the same bytes (Raster_DeltaRow uses it where the
// vector one is not, as under M714E_SIMD=none).
[[nodiscard]] DWORD Raster_DeltaRowPortable(BYTE* out, const BYTE* row, const BYTE* seed, DWORD count);
// As Raster_DeltaRow, then the row becomes the seed; null when the row could not be encoded.
BYTE* Raster_DeltaRowUpdate(BYTE* out, const BYTE* row, BYTE* seed, DWORD count, DWORD* runningTotal);
[[nodiscard]] DWORD Raster_DeltaCommand(BYTE* out, const BYTE* data, DWORD offset, DWORD n);
void Raster_TakeFirstChannel(BYTE* out, const BYTE* pixels, DWORD width, DWORD rows);
void Raster_SwapRedBlue(BYTE* pixels, DWORD width, DWORD rows);

// 1 when the method is 1 (also for bad arguments, without output), else 0.
[[nodiscard]] int Raster_ChooseMethod(const RasterBlockInfo* info, const BYTE* data, BYTE* method);
[[nodiscard]] WORD Raster_JpegCompress(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut, DWORD* length,
                         BYTE* data);
// As Raster_JpegCompress, the rows left as they are: RGB rows blue first (`blueFirst`) or, for
// grey, palette indices with the 256 grey levels of `palette` are turned a row at a time; the
// coded bytes go to `coded`.
[[nodiscard]] WORD Raster_JpegCompressRows(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut,
                                           DWORD* length, const BYTE* data, BOOL blueFirst, const BYTE* palette,
                                           std::vector<BYTE>* coded);
// As Raster_JpegCompressRows, row y starting `stride` bytes after row y - 1 (a surface's rows).
[[nodiscard]] WORD Raster_JpegCompressRowsAt(TempFile* stream, BYTE* format, WORD width, WORD rows, BYTE* methodOut,
                                             DWORD* length, const BYTE* data, INT64 stride, BOOL blueFirst,
                                             const BYTE* palette, std::vector<BYTE>* coded);
[[nodiscard]] WORD Raster_JpegBlock(RasterBlockInfo* info, BYTE* data);

// The coder's planes of one row pair: both rows' luma to `lumaWidth` and their 2x2-averaged
// chroma to `chromaWidth`, the rows going on as their last pixel past `width` (libjpeg's own
// conversion, averaging and edges, so that planes coded raw give the bytes it makes from the
// rows). The portable kernel is the reference; the AVX2 one gives its bytes (the portable one
// where the processor has no such form). Both start at column `from` (even).
struct RasterPlanes {
    BYTE* luma0;
    BYTE* luma1;
    BYTE* cb;
    BYTE* cr;
    DWORD lumaWidth;
    DWORD chromaWidth;
};
using RasterPlanesKernel = void (*)(const BYTE* row0, const BYTE* row1, DWORD width, BOOL blueFirst,
                                    const RasterPlanes* out, DWORD from);
void Raster_JpegPlanesPortable(const BYTE* row0, const BYTE* row1, DWORD width, BOOL blueFirst, const RasterPlanes* out,
                               DWORD from);
void Raster_JpegPlanesAvx2(const BYTE* row0, const BYTE* row1, DWORD width, BOOL blueFirst, const RasterPlanes* out,
                           DWORD from);
[[nodiscard]] BOOL Raster_JpegPlanesVectorUsed();
// As Raster_JpegCompressRowsAt, RGB rows made into planes by `kernel`; without one (and for
// grey rows) libjpeg converts the rows itself. Raster_JpegCompressRowsAt takes the AVX2 kernel
// where Raster_JpegPlanesVectorUsed, else none.
[[nodiscard]] WORD Raster_JpegCompressRowsWith(RasterPlanesKernel kernel, TempFile* stream, BYTE* format, WORD width,
                                               WORD rows, BYTE* methodOut, DWORD* length, const BYTE* data,
                                               INT64 stride, BOOL blueFirst, const BYTE* palette,
                                               std::vector<BYTE>* coded);

// Image colour checks: 1 colour found, 2 all exactly grey, 3 all near grey, 4 not checked.
[[nodiscard]] int ColorCheck_Alloc(DWORD** holder);
[[nodiscard]] int ColorCheck_Free(DWORD** holder);
[[nodiscard]] int Raster_IsNearGray(BYTE r, BYTE g, BYTE b);
[[nodiscard]] int Raster_RgbGrayLevel(const BYTE* pixels, DWORD width, DWORD rows, int mode);
[[nodiscard]] int Raster_IndexedGrayLevel(const BYTE* pixels, DWORD width, DWORD rows, const BYTE* palette, DWORD paletteCount,
                            WORD bitsPerPixel, int mode);
[[nodiscard]] int Raster_CachedGrayLevel(const DWORD* holder, const BYTE* pixels, DWORD width, DWORD rows, BYTE format,
                           WORD bitsPerPixel, int reuseColour);
[[nodiscard]] int Raster_CheckImageColor(DWORD* holder, ColourCensus* census, DrvPdev* pdev, const BYTE* pixels, DWORD width,
                           DWORD rows, const BYTE* palette, DWORD paletteCount, BYTE format, WORD bitsPerPixel);
