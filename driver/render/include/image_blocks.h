// Image data blocks: after BeginImage the pixel rows go out as ReadImage operators of at most
// 350,000 raw bytes each, uncompressed, run-length or delta row (a block that does not shrink
// goes uncompressed, and after a delta-row one the rest of the image too), or, for source-copy
// images of a JPEG job, the whole image as one JPEG block through the renderer's JPEG stage.
#pragma once

#include <windows.h>

struct DrvPdev;

inline constexpr DWORD kImageBlockMax = 350000;

// Compression choices of an image's blocks.
inline constexpr WORD kImageNoCompression = 0, kImageDeltaRow = 1, kImageRunLength = 2;
// Colour depth codes of BeginImage.
inline constexpr BYTE kDepth1 = 0, kDepth4 = 1, kDepth8 = 2;
inline constexpr BYTE kSpaceGray = 1, kSpaceRgb = 2;
// Data forms of an image record: 4 once the JPEG stage produced the image's data.
inline constexpr BYTE kImageDataJpeg = 4;

// Where an image goes and how its blocks are cut; the block fields are the sender's.
struct ImagePlacement {
    LONG x, y;
    BYTE indexed;     // 1: palette indices
    BYTE colourSpace; // kSpaceGray or kSpaceRgb
    BYTE depthCode;   // kDepth1, kDepth4 or kDepth8
    WORD compression;
    BYTE blueFirst;   // 1: 3-byte pixels held blue first, turned red first on their way out
    DWORD startRow;
    DWORD blockRows;
    DWORD paddedRow;
    DWORD rawBlockBytes;
    DWORD compressedBlockBytes;
    WORD pad;
    WORD compressedPadLength;
    BYTE* rawBlock;
    BYTE* compressedBlock;
};

// An image as the drawing code describes it (and as a held image keeps it).
struct ImageRecord {
    float x, y;
    float matrix[6];
    WORD width, height;  // of the pixel data
    BYTE format;         // 11 indexed, 4 RGB; 10 gray palette, 3 gray
    BYTE bitsPerComponent;
    BYTE rowMode;
    BYTE dataForm;       // kImageDataJpeg once the data is JPEG
    WORD paletteLength;  // bytes
    BYTE palette[768];
    WORD destWidth, destHeight;
    DWORD totalBytes;
};

// Sends `rowCount` rows of `rowBytes` as ReadImage blocks after an image was begun. FALSE when a
// buffer cannot be had, a size does not fit a ReadImage or a write fails.
[[nodiscard]] BOOL Image_SendRows(DrvPdev* pdev, DWORD rowBytes, DWORD rowCount, ImagePlacement* placement,
                                  const BYTE* rows);
// Tries the image as one JPEG block: SetCursor, SetColorSpace, BeginImage and the ReadImage with
// the data, the record's data form then kImageDataJpeg (the caller ends the image). TRUE also when
// nothing was sent (JPEG did not pay, or the image cannot be JPEG): the caller sends it another
// way. FALSE when a buffer cannot be had or a write fails.
[[nodiscard]] BOOL Image_SendJpeg(DrvPdev* pdev, ImageRecord* record, ImagePlacement* placement, const BYTE* rows);
// As Image_SendJpeg, row y starting `stride` bytes after row y - 1 (a surface's own rows).
[[nodiscard]] BOOL Image_SendJpegAt(DrvPdev* pdev, ImageRecord* record, ImagePlacement* placement, const BYTE* rows,
                                    INT64 stride);
