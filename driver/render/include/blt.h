// Bit-block transfers: the common road behind DrvCopyBits, DrvBitBlt, DrvStretchBlt and
// DrvStretchBltROP. The ROP4 decides: a solid black or white rectangle, a rectangle painted with
// the brush, a source image for the image writer, nothing at all, or, for true ROP4s with a mask,
// the engine's own blit, which calls the hooked entries again with simpler operations.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DrvPdev;

// Kinds of call.
inline constexpr int kBltCopy = 0, kBltStretch = 1, kBltBitBlt = 2, kBltStretchRop = 3;
inline constexpr DWORD kRop4SourceCopy = 0xCCCC;

BOOL Drv_CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                  POINTL* sourcePoint);
BOOL Drv_BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
// The halftone origin is not used.
BOOL Drv_StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                    POINTL* maskPoint, ULONG mode);
// DrvStretchBltROP calls it directly, its halftone origin in the brush origin's place.
BOOL Blt_Dispatch(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                  RECTL* targetRect, RECTL* sourceRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                  POINTL* brushOrigin, DWORD rop4, int kind, COLORADJUSTMENT* adjustment, ULONG mode);

// FALSE only for the twelve ROP3s that combine source and destination alone.
[[nodiscard]] BOOL Rop3_NeedsBrush(BYTE rop3);
[[nodiscard]] RECTL Rect_Normalize(const RECTL& r);
// As Rect_Normalize; a rectangle whose corners coincide grows to 1 x 1.
[[nodiscard]] RECTL Rect_NormalizeNonEmpty(const RECTL& r);
// TRUE when an unscaled blit's rectangle clip cuts the destination: the rectangle can then be
// cut itself instead of setting the clip.
[[nodiscard]] BOOL Blt_ClipCutsRect(SIZEL sourceSize, CLIPOBJ* clip, const RECTL& destination);
[[nodiscard]] RECTL Rect_IntersectClip(CLIPOBJ* clip, const RECTL& r);
