// The DC's mapping of logical units to its surface (mapping modes, window and viewport origins
// and extents, the point conversions) and the modes its drawing reads: the line and shape mix,
// text alignment and the stretching mode. The drawing calls (gdi_draw.cpp) convert through the
// helpers here, so all of them honour one mapping.
#include "gdi_dc.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace eng {
namespace {

// a * b / c rounded to the nearest, halves away from zero, as MulDiv rounds.
LONG mulDiv(LONGLONG a, LONGLONG b, LONGLONG c) {
    if (c == 0) return 0;
    const LONGLONG n = a * b;
    const bool negative = (n < 0) != (c < 0);
    const LONGLONG q = (std::llabs(n) * 2 + std::llabs(c)) / (std::llabs(c) * 2);
    return LONG(negative ? -q : q);
}

int fail(DWORD error, int result) {
    SetLastError(error);
    return result;
}

// In MM_ISOTROPIC one unit is as long on both axes: the viewport extent of the axis that
// would be stretched more shrinks to the other's scale, keeping its direction.
void keepIsotropic(DeviceContext::Mapping& m) {
    if (m.mode != MM_ISOTROPIC || !m.windowExt.cx || !m.windowExt.cy) return;
    const LONGLONG wx = std::llabs(m.windowExt.cx), wy = std::llabs(m.windowExt.cy);
    const LONGLONG vx = std::llabs(m.viewportExt.cx), vy = std::llabs(m.viewportExt.cy);
    // Compare vx / wx with vy / wy without dividing.
    if (vx * wy > vy * wx) {
        const LONG shrunk = mulDiv(wx, vy, wy);
        m.viewportExt.cx = m.viewportExt.cx < 0 ? -shrunk : shrunk;
    } else if (vy * wx > vx * wy) {
        const LONG shrunk = mulDiv(wy, vx, wx);
        m.viewportExt.cy = m.viewportExt.cy < 0 ? -shrunk : shrunk;
    }
}

// A font realised for one scale is wrong for another: the DC realises its fonts again.
void mappingChanged(DeviceContext& dc, const DeviceContext::Mapping& before) {
    if (before.windowExt.cx == dc.mapping.windowExt.cx && before.windowExt.cy == dc.mapping.windowExt.cy &&
        before.viewportExt.cx == dc.mapping.viewportExt.cx && before.viewportExt.cy == dc.mapping.viewportExt.cy)
        return;
    dc.realized.reset();
    dc.fontCache.clear();
}

}  // namespace

POINT toDevice(const DeviceContext& dc, LONG x, LONG y) {
    const DeviceContext::Mapping& m = dc.mapping;
    return POINT{mulDiv(LONGLONG(x) - m.windowOrg.x, m.viewportExt.cx, m.windowExt.cx) + dc.origin.x,
                 mulDiv(LONGLONG(y) - m.windowOrg.y, m.viewportExt.cy, m.windowExt.cy) + dc.origin.y};
}

POINT toLogical(const DeviceContext& dc, LONG x, LONG y) {
    const DeviceContext::Mapping& m = dc.mapping;
    return POINT{mulDiv(LONGLONG(x) - dc.origin.x, m.windowExt.cx, m.viewportExt.cx) + m.windowOrg.x,
                 mulDiv(LONGLONG(y) - dc.origin.y, m.windowExt.cy, m.viewportExt.cy) + m.windowOrg.y};
}

RECTL toDeviceRect(const DeviceContext& dc, LONG left, LONG top, LONG right, LONG bottom) {
    const POINT a = toDevice(dc, left, top), b = toDevice(dc, right, bottom);
    return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double scaleX(const DeviceContext& dc) { return double(dc.mapping.viewportExt.cx) / dc.mapping.windowExt.cx; }
double scaleY(const DeviceContext& dc) { return double(dc.mapping.viewportExt.cy) / dc.mapping.windowExt.cy; }

bool identityScale(const DeviceContext& dc) {
    return dc.mapping.viewportExt.cx == dc.mapping.windowExt.cx && dc.mapping.viewportExt.cy == dc.mapping.windowExt.cy;
}

}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI int WINAPI SetMapMode(HDC hdc, int iMode) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, 0);
    if (iMode != MM_TEXT && iMode != MM_ISOTROPIC && iMode != MM_ANISOTROPIC) return fail(ERROR_INVALID_PARAMETER, 0);
    const DeviceContext::Mapping before = dc->mapping;
    dc->mapping.mode = iMode;
    if (iMode == MM_TEXT) dc->mapping.windowExt = dc->mapping.viewportExt = SIZE{1, 1};
    keepIsotropic(dc->mapping);
    mappingChanged(*dc, before);
    return before.mode;
}

WINBASEAPI int WINAPI GetMapMode(HDC hdc) {
    auto dc = dcOf(hdc);
    return dc ? dc->mapping.mode : fail(ERROR_INVALID_HANDLE, 0);
}

WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (lppt) *lppt = dc->mapping.windowOrg;
    dc->mapping.windowOrg = POINT{x, y};
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
    auto dc = dcOf(hdc);
    if (!dc || !lppt) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *lppt = dc->mapping.windowOrg;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (lpsz) *lpsz = dc->mapping.windowExt;
    if (dc->mapping.mode == MM_TEXT) return TRUE;  // ignored, as documented
    if (x == 0 || y == 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    const DeviceContext::Mapping before = dc->mapping;
    dc->mapping.windowExt = SIZE{x, y};
    keepIsotropic(dc->mapping);
    mappingChanged(*dc, before);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize) {
    auto dc = dcOf(hdc);
    if (!dc || !lpsize) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *lpsize = dc->mapping.windowExt;
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if (lpsz) *lpsz = dc->mapping.viewportExt;
    if (dc->mapping.mode == MM_TEXT) return TRUE;  // ignored, as documented
    if (x == 0 || y == 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    const DeviceContext::Mapping before = dc->mapping;
    dc->mapping.viewportExt = SIZE{x, y};
    keepIsotropic(dc->mapping);
    mappingChanged(*dc, before);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize) {
    auto dc = dcOf(hdc);
    if (!dc || !lpsize) return fail(ERROR_INVALID_PARAMETER, FALSE);
    *lpsize = dc->mapping.viewportExt;
    return TRUE;
}

WINBASEAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if ((!lppt && c) || c < 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    for (int i = 0; i < c; ++i) lppt[i] = toDevice(*dc, lppt[i].x, lppt[i].y);
    return TRUE;
}

WINBASEAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, FALSE);
    if ((!lppt && c) || c < 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
    for (int i = 0; i < c; ++i) lppt[i] = toLogical(*dc, lppt[i].x, lppt[i].y);
    return TRUE;
}

WINBASEAPI int WINAPI SetROP2(HDC hdc, int rop2) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, 0);
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return fail(ERROR_INVALID_PARAMETER, 0);
    std::swap(dc->rop2, rop2);
    return rop2;
}

WINBASEAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, int(GDI_ERROR));
    std::swap(dc->textAlign, align);
    return align;
}

WINBASEAPI int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    auto dc = dcOf(hdc);
    if (!dc) return fail(ERROR_INVALID_HANDLE, 0);
    if (mode < BLACKONWHITE || mode > HALFTONE) return fail(ERROR_INVALID_PARAMETER, 0);
    std::swap(dc->stretchMode, mode);
    return mode;
}

}  // extern "C"
