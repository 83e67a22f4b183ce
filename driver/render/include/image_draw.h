// Image drawing: a source bitmap drawn into a destination rectangle of the device surface with
// a ROP3, a clip and possibly a brush. Black-and-white sources drawn through a brush go out as
// 1-bit images with a black and white palette (`Image_DrawMono`), everything else as an indexed
// or RGB image (`Image_DrawColor`); rows come from the image-row code and leave as ReadImage
// blocks.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;
struct ImageScale;

// The job's image compression modes.
inline constexpr BYTE kImageJobNone = 1, kImageJobJpeg = 4, kImageJobLossless = 7;

[[nodiscard]] BOOL Image_Draw(DrvPdev* pdev, CLIPOBJ* clip, SURFOBJ* source, SIZEL sourceSize, POINTL sourcePoint,
                              const RECTL* destination, XLATEOBJ* xlate, BRUSHOBJ* brush, const POINTL* brushOrigin,
                              BYTE rop3);
// TRUE when the ROP draws the source through a solid brush (0xB8, 0xE2) and every pixel of the
// source rectangle is black or white; FALSE otherwise or without memory.
[[nodiscard]] BOOL Image_IsBlackWhite(SURFOBJ* source, SIZEL size, POINTL origin, XLATEOBJ* xlate, BRUSHOBJ* brush,
                                      BYTE rop3);
[[nodiscard]] BOOL Image_DrawMono(DrvPdev* pdev, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* destination,
                                  XLATEOBJ* xlate, const float matrix[6], ImageScale* scale);
[[nodiscard]] BOOL Image_DrawColor(DrvPdev* pdev, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* destination,
                                   XLATEOBJ* xlate, const float matrix[6], CLIPOBJ* clip, ImageScale* scale,
                                   BOOL sourceCopy);
