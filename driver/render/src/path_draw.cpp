// Path drawing. Line attributes, sources and the fill mode go out only when they differ from
// the state last written, and ellipses and rectangles cost one operator instead of a path.
#include "path_draw.h"

#include <algorithm>
#include <vector>

#include "brush.h"
#include "clip.h"
#include "doc_control.h"
#include "draw_modes.h"
#include "draw_failures.h"
#include "drvpdev.h"
#include "path_records.h"
#include "render_services.h"
#include "xl_ops.h"

namespace {

constexpr BYTE kFillEvenOdd = 1, kFillWinding = 0;
constexpr BYTE kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2;
constexpr BYTE kCapButt = 0, kCapRound = 1, kCapSquare = 2;
constexpr DWORD kDashMax = 0xFFFF;

DrvPdev* pdevOf(SURFOBJ* s) { return s ? reinterpret_cast<DrvPdev*>(s->dhpdev) : nullptr; }

bool styled(const LINEATTRS* l) { return l && l->cstyle && l->pstyle; }
bool geometric(const LINEATTRS* l) { return l && (l->fl & LA_GEOMETRIC); }

bool identity(XFORMOBJ* xform) {
    XFORML m{};
    return !xform || XFORMOBJ_iGetXform(xform, &m) == GX_IDENTITY;
}

// The first record and whether it is the only one.
bool firstRecord(PATHOBJ* path, PATHDATA* pd) {
    PATHOBJ_vEnumStart(path);
    *pd = PATHDATA{};
    const BOOL more = PATHOBJ_bEnum(path, pd);
    return !more;
}

bool isRect(const PATHDATA& pd) {
    if (pd.count != 4 || (pd.flags & PD_BEZIERS) || !(pd.flags & PD_CLOSEFIGURE) || !pd.pptfx) return false;
    const POINTFIX* p = pd.pptfx;
    return p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[0].x == p[3].x;
}

RECTL boundsForClip(PATHOBJ* path) {
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + 16) >> 4, (b.yBottom + 16) >> 4};
}

// A fill of one rectangle that a rectangular clip cuts: the rectangle is cut here instead.
bool clippedRect(PATHOBJ* path, CLIPOBJ* clip, int kind) {
    if (kind != kDrawFill || !clip || clip->iDComplexity != DC_RECT) return false;
    PATHDATA pd;
    if (!firstRecord(path, &pd) || !isRect(pd)) return false;
    const RECTL b = boundsForClip(path), c = clip->rclBounds;
    return !(c.left <= b.left && c.top <= b.top && b.right <= c.right && b.bottom <= c.bottom);
}

bool setClip(DrvPdev* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind) {
    if (Overlay_SkipsClip(pdev)) return true;
    const RECTL bounds = boundsForClip(path);
    if (clippedRect(path, clip, kind)) return Clip_Select(pdev, nullptr, &bounds);
    return Clip_Select(pdev, clip, &bounds);
}

bool setDash(DrvPdev* pdev, const LINEATTRS* l, DWORD unit) {
    if (!styled(l)) return !Xl_SetSolidLine(pdev);
    const bool geo = geometric(l);
    std::vector<DWORD> raw(l->cstyle);
    for (ULONG i = 0; i < l->cstyle; ++i)
        raw[i] = geo ? DWORD(std::max(0.0f, l->pstyle[i].e)) : DWORD(l->pstyle[i].l & 0xFFFF);
    UINT64 offset = geo ? DWORD(std::max(0.0f, l->elStyleState.e)) : DWORD(l->elStyleState.l);
    // Starting with a gap: the pattern begins at its last element.
    if (l->fl & LA_STARTGAP) {
        offset += raw.back();
        std::rotate(raw.rbegin(), raw.rbegin() + 1, raw.rend());
    }
    std::vector<WORD> dash(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) dash[i] = WORD(std::min<UINT64>(UINT64(raw[i]) * unit, kDashMax));
    const WORD count = WORD(std::min<size_t>(dash.size(), 0xFFFF));
    return !Xl_SetLineDash(pdev, count, dash.data(), WORD(std::min<UINT64>(offset * unit, kDashMax)));
}

// The cosmetic dash unit: 48 units of a 1200-dot grid at the job's resolution.
DWORD cosmeticUnit(const DrvPdev* pdev) {
    const DWORD dpi = pdev->resolutionX ? pdev->resolutionX : 600;
    return std::max<DWORD>(dpi * 48 / 1200, 1);
}

bool selectPenBrush(DrvPdev* pdev, BRUSHOBJ* stroke, const LINEATTRS* line, BRUSHOBJ* fill, POINTL* origin, MIX mix,
                    FLONG options, int kind, bool second) {
    if (kind != kDrawFill && !Path_SetLineAttrs(pdev, line)) return false;
    const DWORD rop4 = Mix_ToRop4(mix);
    if (kind != kDrawFill && !Brush_Select(pdev, second ? kRolePenSecond : kRolePen, origin, stroke, rop4)) return false;
    if (kind != kDrawStroke) {
        if (!Brush_Select(pdev, second ? kRoleBrushSecond : kRoleBrush, origin, fill, rop4)) return false;
        if (options == FP_ALTERNATEMODE) return !Xl_SetFillMode(pdev, kFillEvenOdd);
        if (options == FP_WINDINGMODE) return !Xl_SetFillMode(pdev, kFillWinding);
        return false;
    }
    return true;
}

bool nullSource(DrvPdev* pdev, int kind) {
    if (kind == kDrawStroke) return !Xl_SetBrushNull(pdev);
    if (kind == kDrawFill) return !Xl_SetPenNull(pdev);
    return true;
}

bool drawEllipse(DrvPdev* pdev, PATHOBJ* path, int kind) {
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    return nullSource(pdev, kind) && !Xl_Ellipse(pdev, b.xLeft >> 4, b.yTop >> 4, b.xRight >> 4, b.yBottom >> 4);
}

bool drawRect(DrvPdev* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind) {
    PATHDATA pd;
    (void)firstRecord(path, &pd);
    const POINTFIX* p = pd.pptfx;
    RECTL r{std::min(p[3].x, p[1].x), std::min(p[1].y, p[3].y), std::max(p[3].x, p[1].x), std::max(p[1].y, p[3].y)};
    if (r.right == r.left) ++r.right;
    if (r.bottom == r.top) ++r.bottom;
    if (clippedRect(path, clip, kind)) {
        const RECTL c = clip->rclBounds;
        r.left = std::max(r.left, c.left * 16), r.top = std::max(r.top, c.top * 16);
        r.right = std::min(r.right, c.right * 16), r.bottom = std::min(r.bottom, c.bottom * 16);
        // Nothing of the rectangle is inside the clip: nothing to draw.
        if (r.right <= r.left || r.bottom <= r.top) return true;
    }
    return nullSource(pdev, kind) && !Xl_Rectangle(pdev, r.left >> 4, r.top >> 4, r.right >> 4, r.bottom >> 4);
}

void multiply(const float a[6], const float b[6], float out[6]) {
    out[0] = a[0] * b[0] + a[1] * b[2];
    out[1] = a[0] * b[1] + a[1] * b[3];
    out[2] = a[2] * b[0] + a[3] * b[2];
    out[3] = a[2] * b[1] + a[3] * b[3];
    out[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    out[5] = a[4] * b[1] + a[5] * b[3] + b[5];
}

bool drawGeneral(DrvPdev* pdev, PATHOBJ* path, XFORMOBJ* xform, const LINEATTRS* line, int kind) {
    // PaintPath paints with both sources: a stroke would also fill with the brush an earlier
    // fill left, a fill also outline with the last pen.
    if (!nullSource(pdev, kind)) return false;
    if (!Path_Emit(pdev, path, nullptr, 0, nullptr)) return false;
    if (kind == kDrawFill) {
        // A fill whose paint could not be written has not drawn.
        return !Xl_PaintPath(pdev);
    }
    if (!geometric(line) || identity(xform)) return !Xl_PaintPath(pdev);
    if (!pdev->drawState) return false;
    float saved[6], world[6] = {1, 0, 0, 1, 0, 0}, ctm[6];
    if (GState_GetCtm(pdev->drawState, saved)) return false;
    // A transform never set is the identity.
    if (std::all_of(saved, saved + 6, [](float v) { return v == 0; })) saved[0] = saved[3] = 1;
    XFORML m{};
    const ULONG kindOf = XFORMOBJ_iGetXform(xform, &m);
    if (kindOf == GX_SCALE) {
        world[0] = m.eM11, world[3] = m.eM22;
    } else {
        world[0] = m.eM11, world[1] = m.eM12, world[2] = m.eM21, world[3] = m.eM22;
    }
    multiply(world, saved, ctm);
    if (GState_SetCtm(pdev->drawState, ctm)) return false;
    const bool painted = !Xl_PaintPath(pdev);
    return GState_SetCtm(pdev->drawState, saved) == 0 && painted;
}

// The drawing proper, once the page is there.
bool draw(DrvPdev* pdev, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke, LINEATTRS* line,
          BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options, int kind) {
    if (!setClip(pdev, path, clip, kind)) return false;
    const int shape = Path_Classify(path, line, xform, kind);
    LINEATTRS rounded{};
    const LINEATTRS* attrs = line;
    if (shape == kShapeRect && kind != kDrawFill && line) {
        PATHDATA pd;
        (void)firstRecord(path, &pd);
        // A rectangle of no area is a line: round joins keep its ends from growing spikes. Its
        // opposite corners share an x or a y, not both (a line has one side of some length).
        if (pd.pptfx[1].x == pd.pptfx[3].x || pd.pptfx[1].y == pd.pptfx[3].y) {
            rounded = *line;
            rounded.iJoin = JOIN_ROUND;
            attrs = &rounded;
        }
    }
    const int passes = Overlay_IsTwoPass(pdev) ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (!selectPenBrush(pdev, stroke, attrs, fill, origin, mix, options, kind, pass == 1)) return false;
        const bool drawn = shape == kShapeEllipse ? drawEllipse(pdev, path, kind)
                           : shape == kShapeRect  ? drawRect(pdev, path, clip, kind)
                                                  : drawGeneral(pdev, path, xform, attrs, kind);
        if (!drawn) return false;
    }
    return true;
}

}  // namespace

int Path_Classify(PATHOBJ* path, const LINEATTRS* line, XFORMOBJ* xform, int kind) {
    PATHDATA pd;
    if (kind == kDrawFill) {
        if (path->fl & PO_ELLIPSE) return kShapeEllipse;
        return firstRecord(path, &pd) && isRect(pd) ? kShapeRect : kShapeGeneral;
    }
    if ((path->fl & PO_ELLIPSE) && !styled(line) && !geometric(line)) return kShapeEllipse;
    if (firstRecord(path, &pd) && isRect(pd) && !styled(line) && (!geometric(line) || identity(xform)))
        return kShapeRect;
    return kShapeGeneral;
}

BOOL Path_SetLineAttrs(DrvPdev* pdev, const LINEATTRS* l) {
    if (!pdev || !l) return FALSE;
    if (geometric(l)) {
        const BYTE join = l->iJoin == JOIN_BEVEL ? kJoinBevel : l->iJoin == JOIN_MITER ? kJoinMiter : kJoinRound;
        const BYTE cap = l->iEndCap == ENDCAP_ROUND ? kCapRound : l->iEndCap == ENDCAP_SQUARE ? kCapSquare : kCapButt;
        const float miter = l->eMiterLimit < 1.0f ? 1.0f : l->eMiterLimit;
        const float width = std::clamp(l->elWidth.e, 0.0f, 65535.0f);
        return !Xl_SetLineJoin(pdev, join) && !Xl_SetLineCap(pdev, cap) && !Xl_SetMiterLimitReal(pdev, miter) &&
               !Xl_SetPenWidth(pdev, WORD(width)) && setDash(pdev, l, 1);
    }
    if (Xl_SetPenWidth(pdev, WORD(std::min<ULONG>(ULONG(l->elWidth.l), 0xFFFF)))) return FALSE;
    if (l->fl & LA_ALTERNATE) {
        const WORD dots[2] = {1, 1};
        return !Xl_SetLineDash(pdev, 2, dots, 0);
    }
    return setDash(pdev, l, cosmeticUnit(pdev));
}

BOOL Path_Draw(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke, LINEATTRS* line,
               BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options, int kind) {
    DrvPdev* pdev = pdevOf(surface);
    if (!Pdev_IsValid(pdev) || (pdev->ddiFlags & kDdiJobFailed)) return FALSE;
    const DWORD failures = Draw_WriterFailures(pdev);
    if (PageOut_FlushImages(pdev, 1) || Doc_EnsurePage(pdev) == -1) return Draw_End(pdev, failures, false);
    return Draw_End(pdev, failures, draw(pdev, path, clip, xform, stroke, line, fill, origin, mix, options, kind));
}

BOOL Drv_StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                    POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
    if (!surface || !path || !line || (geometric(line) && !xform)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Path_Draw(surface, path, clip, xform, brush, line, nullptr, brushOrigin, mix, 0, kDrawStroke);
}

BOOL Drv_FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options) {
    if (!surface || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Path_Draw(surface, path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix, options, kDrawFill);
}

BOOL Drv_StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                           LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
    if (!surface || !path || !line || (geometric(line) && !xform)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Path_Draw(surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options, kDrawBoth);
}
