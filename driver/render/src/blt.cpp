// Bit-block transfers. Every branch that draws first writes out held images, so that the page
// keeps the order of its drawing; a failed job answers FALSE quietly, and a failed write fails
// the job through the drawing watch.
#include "blt.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "brush.h"
#include "clip.h"
#include "doc_control.h"
#include "draw_failures.h"
#include "drvpdev.h"
#include "image_blocks.h"
#include "image_draw.h"
#include "xl_ops.h"

namespace {

bool isSolid(DWORD rop4) { return rop4 == 0x0000 || rop4 == 0xFFFF; }

bool isPattern(DWORD rop4) {
    // check-driver-numbers: table begin (ROP4 codes, which share their values with settings)
    static constexpr DWORD kPatterns[] = {0x0505, 0x0A0A, 0x0F0F, 0x5050, 0x5555, 0x5A5A, 0x5F5F,
                                          0xA0A0, 0xA5A5, 0xAFAF, 0xF0F0, 0xF5F5, 0xFAFA};
    // check-driver-numbers: table end
    return std::find(std::begin(kPatterns), std::end(kPatterns), rop4) != std::end(kPatterns);
}

BOOL invalid() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The clip of a rectangle fill: none when the rectangle is to be cut to the clip itself.
bool selectFillClip(DrvPdev* pdev, SIZEL size, CLIPOBJ* clip, RECTL* r, bool* cut) {
    *cut = Blt_ClipCutsRect(size, clip, *r);
    return Clip_Select(pdev, *cut ? nullptr : clip, r);
}

void fillRect(DrvPdev* pdev, CLIPOBJ* clip, RECTL r, bool cut) {
    if (cut) r = Rect_IntersectClip(clip, r);
    r = Rect_Normalize(r);
    // A failed write fails the job through the drawing watch; the answer stays the fill's.
    (void)Xl_Rectangle(pdev, r.left, r.top, r.right, r.bottom);
}

bool solidRect(DrvPdev* pdev, SIZEL size, CLIPOBJ* clip, const RECTL* target, DWORD rop4) {
    if (PageOut_FlushImages(pdev, 1)) return false;
    RECTL r = Rect_Normalize(*target);
    bool cut = false;
    if (!selectFillClip(pdev, size, clip, &r, &cut)) return false;
    const BYTE level = rop4 == 0xFFFF ? 0xFF : 0x00;
    if (Xl_SetColorSpace(pdev, kSpaceGray) || Xl_SetBrushGray(pdev, level) || Xl_SetPenNull(pdev)) return false;
    const BYTE colour[3] = {level, level, level};
    BYTE out[3];
    const int kind = Colour_ConvertOne(pdev, colour, 1, 1, out, 0);
    if (kind != kColourRgb && kind != kColourGray) return false;
    if (Xl_SetColorSpace(pdev, kind == kColourGray ? kSpaceGray : kSpaceRgb)) return false;
    if (Xl_SetFillMode(pdev, 1) || Xl_SetPenNull(pdev)) return false;
    if (Xl_SetRop(pdev, 0xF0) || Xl_SetPaintTxMode(pdev, 0) || Xl_SetSourceTxMode(pdev, 0)) return false;
    fillRect(pdev, clip, r, cut);
    return true;
}

bool patternRect(DrvPdev* pdev, SIZEL size, CLIPOBJ* clip, const RECTL* target, BRUSHOBJ* brush,
                 POINTL* brushOrigin, DWORD rop4) {
    if (PageOut_FlushImages(pdev, 1)) return false;
    RECTL r = Rect_Normalize(*target);
    bool cut = false;
    if (!selectFillClip(pdev, size, clip, &r, &cut)) return false;
    const POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
    if (!Brush_Select(pdev, kRoleBrush, &origin, brush, rop4)) return false;
    if (Xl_SetPenNull(pdev) || Xl_SetFillMode(pdev, 1)) return false;
    fillRect(pdev, clip, r, cut);
    return true;
}

}  // namespace

BOOL Blt_ClipCutsRect(SIZEL size, CLIPOBJ* clip, const RECTL& d) {
    if (INT64(size.cx) != INT64(d.right) - d.left || INT64(size.cy) != INT64(d.bottom) - d.top) return FALSE;
    if (!clip || clip->iDComplexity != DC_RECT) return FALSE;
    const RECTL& b = clip->rclBounds;
    return d.left < b.left || d.top < b.top || d.right > b.right || d.bottom > b.bottom;
}

RECTL Rect_IntersectClip(CLIPOBJ* clip, const RECTL& r) {
    if (!clip) return r;
    const RECTL& b = clip->rclBounds;
    return RECTL{std::max(b.left, r.left), std::max(b.top, r.top), std::min(b.right, r.right),
                 std::min(b.bottom, r.bottom)};
}

BOOL Blt_Dispatch(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                  RECTL* sourceRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                  DWORD rop4, int kind, COLORADJUSTMENT* adjustment, ULONG mode) {
    if (!target || !targetRect || !sourceRect) return invalid();
    auto* pdev = reinterpret_cast<DrvPdev*>(target->dhpdev);
    if (!Pdev_IsValid(pdev)) return invalid();
    if (pdev->ddiFlags & kDdiJobFailed) return FALSE;
    const SIZEL size{LONG(std::abs(INT64(sourceRect->right) - sourceRect->left)),
                     LONG(std::abs(INT64(sourceRect->bottom) - sourceRect->top))};
    const DWORD failures = Draw_WriterFailures(pdev);
    if (Doc_EnsurePage(pdev) == -1) return Draw_End(pdev, failures, false);

    const BYTE fore = BYTE(rop4), back = BYTE(rop4 >> 8);
    bool fallback = false;
    bool ok = false;
    rop4 &= 0xFFFF;
    if (isSolid(rop4)) {
        ok = solidRect(pdev, size, clip, targetRect, rop4);
    } else if (isPattern(rop4)) {
        ok = patternRect(pdev, size, clip, targetRect, brush, brushOrigin, rop4);
    } else if (rop4 == 0xAAAA) {
        ok = PageOut_FlushImages(pdev, 1) == 0;
    } else if (rop4 == 0xAAA0 || rop4 == 0xAAF0) {
        if (mask)
            fallback = true;
        else
            ok = patternRect(pdev, size, clip, targetRect, brush, brushOrigin, rop4);
    } else if (rop4 == 0xCCAA && !mask && brush) {
        ok = true;
    } else if (fore == back) {
        const POINTL sp = sourcePoint ? *sourcePoint : POINTL{0, 0};
        ok = Image_Draw(pdev, clip, source, size, sp, targetRect, xlate, brush, brushOrigin, fore);
    } else {
        fallback = true;
    }
    if (!fallback) return Draw_End(pdev, failures, ok);

    // Flushed first, so that held images stay below what the engine draws.
    if (PageOut_FlushImages(pdev, 1)) return Draw_End(pdev, failures, false);
    BOOL done;
    if (kind == kBltStretchRop)
        done = EngStretchBltROP(target, source, mask, clip, xlate, adjustment, brushOrigin, targetRect, sourceRect,
                                maskPoint, mode, brush, rop4);
    else
        done = EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                         rop4);
    return Draw_End(pdev, failures, done != FALSE);
}

BOOL Drv_CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                  POINTL* sourcePoint) {
    if (!target || !source || !targetRect) return invalid();
    // The device's own surfaces hold nothing the driver could give back: the copy is white.
    if (source->iType != STYPE_BITMAP) return EngEraseSurface(target, targetRect, 0xFFFFFFFF);
    if (target->iType != STYPE_DEVICE) return invalid();
    RECTL sourceRect = *targetRect;
    return Blt_Dispatch(target, source, nullptr, clip, xlate, targetRect, &sourceRect, sourcePoint, nullptr, nullptr,
                        nullptr, kRop4SourceCopy, kBltCopy, nullptr, 0);
}

BOOL Drv_BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    if (!target || !targetRect) return invalid();
    RECTL sourceRect = *targetRect;
    return Blt_Dispatch(target, source, mask, clip, xlate, targetRect, &sourceRect, sourcePoint, maskPoint, brush,
                        brushOrigin, rop4, kBltBitBlt, nullptr, 0);
}

BOOL Drv_StretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    COLORADJUSTMENT* adjustment, POINTL*, RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint,
                    ULONG mode) {
    if (!target || !sourceRect) return invalid();
    POINTL sourcePoint{std::min(sourceRect->left, sourceRect->right), std::min(sourceRect->top, sourceRect->bottom)};
    return Blt_Dispatch(target, source, mask, clip, xlate, targetRect, sourceRect, &sourcePoint, maskPoint, nullptr,
                        nullptr, kRop4SourceCopy, kBltStretch, adjustment, mode);
}
