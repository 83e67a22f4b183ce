// Brushes and pens: the engine's non-solid brushes kept as realised-brush records, and every
// paint source of a drawing call turned into PCL XL state (SetROP, the transfer modes and a gray,
// RGB, null or raster-pattern source), with the dotted overlay pattern of the page-end overlay.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

// The record kept with a realised brush: this header, the pattern bits (top row first, rows
// padded to 4 bytes), then the colour table at `colourOffset`.
struct RealizedBrush {
    DWORD width, height;
    DWORD format;  // BMF_1BPP, BMF_4BPP, BMF_8BPP, or BMF_24BPP for every deeper pattern
    DWORD flags;   // the pattern surface's fjBitmap with BMF_TOPDOWN
    DWORD colourCount;
    DWORD colourOffset;  // from the record's start
    DWORD hatch;         // 0..5 a standard hatch, 6 and above a pattern
};
static_assert(sizeof(RealizedBrush) == 28);

// Paint roles; the bit-7 forms ask for the same role's second overlay pass.
inline constexpr BYTE kRolePen = 1, kRoleBrush = 2, kRoleBoth = 3;
inline constexpr BYTE kRolePenSecond = 255, kRoleBrushSecond = 254;
inline constexpr DWORD kNoRop4 = 0xFFFFFFFF;
// Pattern modes of the mono patterns.
inline constexpr int kPatternOpaque = 1, kPatternTransparent = 2;
// Answers of the colour conversion.
inline constexpr int kColourFailed = 0, kColourRgb = 1, kColourGray = 2;

BOOL Drv_RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                      ULONG hatch);

// Mix pair: foreground raster mix code in the low byte, background in the high byte.
[[nodiscard]] WORD Rop4_ToMixPair(DWORD rop4);
[[nodiscard]] DWORD Mix_ToRop4(MIX mix);
[[nodiscard]] DWORD Pattern_DotsPerPixel(DrvPdev* pdev, int kind);

// Feeds the page colour census with the colours drawn: `pixels` of `format` 4 (a list of
// 3-byte colours, first byte blue) or 11 (indexed rows through `palette`). 0, or non-zero when
// they are not to be drawn.
[[nodiscard]] int Image_AnalyseColours(DrvPdev* pdev, const BYTE* pixels, DWORD width, DWORD height,
                                       const BYTE* palette, DWORD paletteLength, int format, int bits);
// `colours`: width x height 3-byte colours, first byte blue; `out` takes as many 3-byte colours
// (RGB answer) or gray bytes (gray answer).
[[nodiscard]] int Colour_ConvertOne(DrvPdev* pdev, const BYTE* colours, DWORD width, DWORD height, BYTE* out,
                                    int textFlag);

// Each TRUE, or FALSE when the state could not be written.
[[nodiscard]] BOOL Brush_Select(DrvPdev* pdev, BYTE role, const POINTL* origin, BRUSHOBJ* brush, DWORD rop4);
[[nodiscard]] BOOL Brush_SetSolid(DrvPdev* pdev, DWORD colour, BYTE role, int textFlag);
[[nodiscard]] BOOL Brush_SetHatch(DrvPdev* pdev, BYTE role, int mode, DWORD lineColour, DWORD background,
                                  const POINTL* origin, DWORD style);
[[nodiscard]] BOOL Brush_SetMonoPattern(DrvPdev* pdev, BYTE role, int mode, DWORD colour0, DWORD colour1,
                                        const POINTL* origin, DWORD width, DWORD height, const BYTE* bits,
                                        int scaleKind);
[[nodiscard]] BOOL Brush_SetColorPattern(DrvPdev* pdev, BYTE role, const POINTL* origin, const RealizedBrush* brush);
[[nodiscard]] BOOL Brush_SetOverlayPattern(DrvPdev* pdev, BYTE role, DWORD colour, int secondPass);

// The 16 x 16 hatch of a style, rows of 16 bits (most significant first), 0 where a line is.
[[nodiscard]] const WORD* Hatch_Rows(DWORD style);
