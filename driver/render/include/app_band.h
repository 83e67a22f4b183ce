// JPEG bands an application hands over through escape 4210, written into the page as one image
// whose data arrives in pieces: the band's records read from the input with every offset and
// size checked against it, the JPEG marker walk that tells gray from colour, and the image
// operators around the pieces.
//
// The input (offsets from its start, numbers low byte first):
//   band header, at 0: u32 size of the input, u32 offset of the raster record, u32 the group's
//     total data length, u32 this piece's offset in the group, u32 this piece's length,
//     u16 group number (0 for a group's first piece), u16 rotation (0, 90, 180, 270),
//     u32 offset of a destination rectangle (four u16: left, top, right, bottom) or 0;
//   raster record: i32 x, i32 y, u16 destination width, u16 destination height, two u16 that
//     must be 0, u16 source width, u16 source height, u32 offset of the piece's data, u32 offset
//     of the format record, u32 raster operation;
//   format record: u32 width, u32 height, u32 format (4 JPEG).
#pragma once

#include <windows.h>

struct DrvPdev;

inline constexpr DWORD kBandHeaderSize = 28, kBandRasterSize = 32, kBandFormatSize = 12, kBandRectSize = 8;
inline constexpr DWORD kBandFormatJpeg = 4;
inline constexpr DWORD kBandRopSrcCopy = 0xCC0020;
// Band_Write's answer for a band it cannot write in this form.
inline constexpr int kBandUnusable = 251;

// A band input's records, read once their places were checked.
struct BandInput {
    DWORD size;
    DWORD total, pieceOffset, pieceLength;
    WORD group, rotation;
    const BYTE* rect;  // four u16, or null
    LONG x, y;
    WORD destWidth, destHeight, reserved1, reserved2, sourceWidth, sourceHeight;
    DWORD rop;
    DWORD formatWidth, formatHeight, format;
    const BYTE* data;  // pieceLength bytes
};

// The records of an input of `inSize` bytes; false when its size field is below the header or
// above `inSize`, or a record, the rectangle or the piece lies outside it.
[[nodiscard]] bool Band_Parse(const BYTE* input, DWORD inSize, BandInput* out);

// The index of the next 0xFF in [start, end) followed by a non-zero byte, or -1.
[[nodiscard]] INT32 Jpeg_FindFF(const BYTE* data, DWORD start, DWORD end);
// Walks the markers of a JPEG stream: 0 with the frame's component count, the flags so far
// (1 start of image, 2 end of image) when the walk ends without a frame, -1 when it runs off
// the data. The count is 0 unless a frame was found after a start of image at offset 0.
[[nodiscard]] int Jpeg_CountComponents(const BYTE* data, DWORD* componentsOut, DWORD length);

// 1 when the band is a colour JPEG whose first piece this is, with sound records; else 0.
[[nodiscard]] int Band_JpegAllowed(DrvPdev* pdev, const BYTE* input, DWORD size);
// Writes the piece: the image's set-up and beginning with a group's first piece, the data, and
// the image's end once `complete`; 1, kBandUnusable, or -1.
[[nodiscard]] int Band_Write(DrvPdev* pdev, const BYTE* input, DWORD size, bool complete);
// The drawing code's pending output before a band; 1, or -1.
[[nodiscard]] int Band_Flush(DrvPdev* pdev);
