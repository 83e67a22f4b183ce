// Poster marks and N-up frames. Both are drawn after the whole-sheet transform, in sheet dots,
// with the transform cache off so that the identity written afterwards really reaches the
// device and the next page's transform is written again.
#include "marks.h"

#include "clip.h"
#include "drvpdev.h"
#include "rd_settings.h"
#include "render_services.h"
#include "xl_ops.h"

namespace {

inline constexpr LONG kDefaultResolution = 600, kTenthsPerInch = 254, kMarkTenths = 100;
inline constexpr BYTE kSpaceRgb = 2, kRoundJoin = 1, kRoundCap = 1, kRopTexture = 240;
inline constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};

LONG resolutionOf(WORD r) { return r ? LONG(r) : kDefaultResolution; }

// A quarter point in dots, truncated.
LONG quarterPoint(WORD resolution) { return LONG(float(resolutionOf(resolution)) * 0.25f / 72.0f); }
LONG half(LONG w) { return LONG((float(w) + 1.999f) * 0.5f); }

int pen(DrvPdev* pdev, LONG wx, LONG wy, bool dashed) {
    int rc = Xl_SetColorSpace(pdev, kSpaceRgb) | Xl_SetPenRgb(pdev, 0, 0, 0) | Xl_SetBrushNull(pdev);
    rc |= Xl_SetPenWidth(pdev, WORD((wx + wy + 1) / 2)) | Xl_SetLineJoin(pdev, kRoundJoin) |
          Xl_SetLineCap(pdev, kRoundCap);
    if (dashed) {
        // The dashes are in the job's resolution, 600 where the device mode leaves it unset:
        // a dash of no length is none.
        const SHORT setting = SHORT(Pdev_GetSetting16(pdev, kSetResolution));
        const LONG r = setting > 0 ? LONG(setting) : kDefaultResolution;
        const WORD dashes[2] = {WORD(r / 15), WORD(r / 60)};
        rc |= Xl_SetLineDash(pdev, 2, dashes, 0);
    } else {
        rc |= Xl_SetSolidLine(pdev);
    }
    return (rc | Xl_SetRop(pdev, kRopTexture)) ? -1 : 0;
}

// Clips to the page for the marks; the drawing code's own clip is written again afterwards.
int clipToPage(DrvPdev* pdev) {
    const int rc = Xl_SetClipToPage(pdev);
    Clip_ResetState(pdev);
    return rc ? -1 : 0;
}

// The identity back, the cache as it was and every cached value forgotten.
int finish(DrvPdev* pdev, DWORD cache) {
    const int set = GState_SetCtm(pdev->drawState, kIdentity);
    (void)GState_SetCellSwitch(pdev->drawState, cache);  // returns the switch it replaces
    const int flushed = GState_ForgetAll(pdev->drawState);
    return set || flushed ? -1 : 0;
}

}  // namespace

int Marks_SetPen(DrvPdev* pdev, LONG wx, LONG wy) { return pdev ? pen(pdev, wx, wy, true) : -1; }

int Frames_SetPen(DrvPdev* pdev, LONG* hxOut, LONG* hyOut, DWORD* cacheOut) {
    if (!pdev || !pdev->drawState || !hxOut || !hyOut || !cacheOut) return -1;
    *cacheOut = GState_SetCellSwitch(pdev->drawState, 0);
    const LONG wx = quarterPoint(pdev->resolutionX), wy = quarterPoint(pdev->resolutionY);
    *hxOut = half(wx), *hyOut = half(wy);
    return (clipToPage(pdev) | pen(pdev, wx, wy, false)) ? -1 : 0;
}

int Marks_Line(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2) {
    if (!pdev) return -1;
    return Xl_NewPath(pdev) || Xl_SetCursor(pdev, SHORT(x1), SHORT(y1)) || Xl_LineTo(pdev, SHORT(x2), SHORT(y2)) ||
                   Xl_PaintPath(pdev)
               ? -1
               : 0;
}

int Marks_DrawPoster(DrvPdev* pdev) {
    if (!pdev || !pdev->drawState) return -1;
    const DWORD cache = GState_SetCellSwitch(pdev->drawState, 0);
    int rc = clipToPage(pdev);
    const SheetLayout& out = pdev->pageState.output;
    const bool turned = pdev->pageState.landscape != 0;
    const LONG rx = resolutionOf(pdev->resolutionX), ry = resolutionOf(pdev->resolutionY);
    const LONG W = LONG(turned ? out.printHeight : out.printWidth) * rx / kTenthsPerInch;
    const LONG H = LONG(turned ? out.printWidth : out.printHeight) * ry / kTenthsPerInch;
    const LONG g = kMarkTenths * rx / kTenthsPerInch, h = kMarkTenths * ry / kTenthsPerInch;
    const LONG wx = quarterPoint(pdev->resolutionX), wy = quarterPoint(pdev->resolutionY);
    rc |= Marks_SetPen(pdev, wx, wy);
    const LONG hx = half(wx), hy = half(wy);
    const LONG bottom = H - hy, right = W - hx;
    const LONG lines[12][4] = {
        // an L at each corner, its arms inward
        {hx, hy, hx + g, hy}, {hx, hy, hx, hy + h},
        {right, hy, right - g, hy}, {right, hy, right, hy + h},
        {hx, bottom, hx + g, bottom}, {hx, bottom, hx, bottom - h},
        {right, bottom, right - g, bottom}, {right, bottom, right, bottom - h},
        // a tick at the middle of each edge
        {W / 2 - g / 2, hy, W / 2 + g / 2, hy}, {W / 2 - g / 2, bottom, W / 2 + g / 2, bottom},
        {hx, H / 2 + h / 2, hx, H / 2 - h / 2}, {right, H / 2 + h / 2, right, H / 2 - h / 2},
    };
    for (const auto& l : lines) rc |= Marks_Line(pdev, l[0], l[1], l[2], l[3]);
    return finish(pdev, cache) ? -1 : rc;
}

int Frames_Draw(DrvPdev* pdev, DWORD count, const LONG (*cells)[4]) {
    if (!pdev || !pdev->drawState || (count && !cells)) return -1;
    LONG hx = 0, hy = 0;
    DWORD cache = 0;
    int rc = Frames_SetPen(pdev, &hx, &hy, &cache);
    for (DWORD i = 0; i < count; ++i) {
        const LONG l = cells[i][0] + hx, b = cells[i][1] - hy, r = cells[i][2] - hx, t = cells[i][3] + hy;
        rc |= Marks_Line(pdev, l, t, l, b) | Marks_Line(pdev, l, b, r, b) | Marks_Line(pdev, r, b, r, t) |
              Marks_Line(pdev, r, t, l, t);
    }
    return finish(pdev, cache) ? -1 : rc;
}

DWORD Frames_SideCount(const DrvPdev* pdev) {
    if (!pdev) return 0;
    const DWORD pages = pdev->counters.pagesOnSide;
    return pdev->sideStampFlag && pages ? pages - 1 : pages;
}
