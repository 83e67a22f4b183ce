// Point frames, point-type packing of polylines and Bézier runs, and the page transform.
#include "xl_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "drvmem.h"
#include "drvpdev.h"
#include "xl_ops.h"

namespace {

constexpr LONG kSInt16Min = -32768;
constexpr LONG kSInt16Max = 32767;

bool inSInt16(LONG v) { return v >= kSInt16Min && v <= kSInt16Max; }

// One coordinate in frame units: the difference in 32 bits, divided by a scale that is not 1.
LONG frameUnits(LONG difference, float scale) {
    if (scale == 1.0f) return difference;
    return static_cast<LONG>(static_cast<float>(difference) / scale);
}

LONG clampOriginStep(LONG v) {
    if (v > kSInt16Max) return kSInt16Max;
    if (v < -kSInt16Max) return kSInt16Min;
    return v;
}

// SetPageOrigin steps until (x, y) has been sent; `always` writes one even for (0, 0).
int originSteps(DrvPdev* pdev, LONG x, LONG y, bool always) {
    while (always || x != 0 || y != 0) {
        always = false;
        LONG sx = clampOriginStep(x), sy = clampOriginStep(y);
        if (Xl_SetPageOrigin(pdev, static_cast<SHORT>(sx), static_cast<SHORT>(sy))) return -1;
        x -= sx;
        y -= sy;
    }
    return 0;
}

void writePoint(BYTE* at, int bytes, XlPoint p) {
    if (bytes == 2) {
        at[0] = static_cast<BYTE>(p.x);
        at[1] = static_cast<BYTE>(p.y);
    } else {
        const WORD x = static_cast<WORD>(p.x), y = static_cast<WORD>(p.y);
        at[0] = static_cast<BYTE>(x);
        at[1] = static_cast<BYTE>(x >> 8);
        at[2] = static_cast<BYTE>(y);
        at[3] = static_cast<BYTE>(y >> 8);
    }
}

// The previous point of a run moves with every point of a line, but only with the last point
// of each Bézier segment: a relative Bézier's control points are relative to its start.
bool advancesPrevious(DWORD i, int bezier) { return !bezier || (i + 1) % 3 == 0; }

}  // namespace

int Xl_FitPoints(DrvPdev*, DWORD n, XlPoint* points, XlPointFrame* frame) {
    *frame = kXlNeutralFrame;
    if (n == 0 || std::all_of(points, points + n, [](XlPoint p) { return inSInt16(p.x) && inSInt16(p.y); })) return 0;
    LONG minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (DWORD i = 1; i < n; ++i) {
        minX = std::min(minX, points[i].x), maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
    }
    const long long spanX = static_cast<long long>(maxX) - minX, spanY = static_cast<long long>(maxY) - minY;
    frame->originX = static_cast<LONG>(minX + spanX / 2);
    frame->originY = static_cast<LONG>(minY + spanY / 2);
    long long m = 1;
    if (spanX > 0xFFFF || spanY > 0xFFFF) m = std::max(spanY / 65536 + 1, spanX / 65536 + 1);
    for (DWORD i = 0; i < n; ++i) {
        points[i].x = static_cast<LONG>((static_cast<long long>(points[i].x) - frame->originX) / m);
        points[i].y = static_cast<LONG>((static_cast<long long>(points[i].y) - frame->originY) / m);
    }
    frame->scaleX = frame->scaleY = static_cast<float>(m);
    return 0;
}

int Xl_ApplyPointFrame(DrvPdev* pdev, const XlPointFrame* frame) {
    if (originSteps(pdev, frame->originX, frame->originY, false)) return -1;
    if (frame->rotation && Xl_SetPageRotation(pdev, frame->rotation)) return -1;
    if ((frame->scaleX != 1.0f || frame->scaleY != 1.0f) && Xl_SetPageScale(pdev, frame->scaleX, frame->scaleY))
        return -1;
    return 0;
}

int Xl_RestorePointFrame(DrvPdev* pdev, const XlPointFrame* frame) {
    if ((frame->scaleX != 1.0f || frame->scaleY != 1.0f) &&
        Xl_SetPageScale(pdev, 1.0f / frame->scaleX, 1.0f / frame->scaleY))
        return -1;
    if (frame->rotation && Xl_SetPageRotation(pdev, static_cast<SHORT>(-frame->rotation))) return -1;
    return originSteps(pdev, -frame->originX, -frame->originY, false);
}

XlPoint Xl_FrameAbsolute(const XlPointFrame* frame, XlPoint point) {
    return {frameUnits(point.x - frame->originX, frame->scaleX), frameUnits(point.y - frame->originY, frame->scaleY)};
}

XlPoint Xl_FrameRelative(const XlPointFrame* frame, XlPoint point, XlPoint previous) {
    return {frameUnits(point.x - previous.x, frame->scaleX), frameUnits(point.y - previous.y, frame->scaleY)};
}

int Xl_PointTypeMask(LONG v) {
    if (v < -32768) return 0;
    if (v <= -129) return 8;
    if (v <= -1) return 10;
    if (v <= 127) return 15;
    if (v <= 255) return 13;
    if (v <= 32767) return 12;
    if (v <= 65535) return 4;
    return 0;
}

int Xl_PointTypeChoose(int mask, BYTE* type) {
    if (mask & 2) return *type = kXlPointSByte, 2;
    if (mask & 1) return *type = kXlPointUByte, 2;
    if (mask & 8) return *type = kXlPointSInt16, 4;
    if (mask & 4) return *type = kXlPointUInt16, 4;
    return 0;
}

BYTE* Xl_PackPoints(DrvPdev*, DWORD n, const XlPoint* points, const XlPointFrame* frame, BYTE* type, LONG* count,
                    XlPoint* current, int* relative, int bezier) {
    const DWORD limit = std::min<DWORD>(n, 65535);
    int absMask = 15, relMask = current ? 15 : 0;
    XlPoint previous = current ? *current : XlPoint{0, 0};
    DWORD taken = 0;
    for (; taken < limit; ++taken) {
        const XlPoint a = Xl_FrameAbsolute(frame, points[taken]);
        const int am = absMask & Xl_PointTypeMask(a.x) & Xl_PointTypeMask(a.y);
        int rm = 0;
        if (current) {
            const XlPoint r = Xl_FrameRelative(frame, points[taken], previous);
            rm = relMask & Xl_PointTypeMask(r.x) & Xl_PointTypeMask(r.y);
        }
        if (am == 0 && rm == 0) break;
        absMask = am;
        relMask = rm;
        if (advancesPrevious(taken, bezier)) previous = points[taken];
    }
    *relative = 0;
    if (taken == 0) {
        *type = kXlPointNone;
        *count = 0;
        return nullptr;
    }
    BYTE absType = kXlPointNone, relType = kXlPointNone;
    const int absBytes = Xl_PointTypeChoose(absMask, &absType);
    const int relBytes = current ? Xl_PointTypeChoose(relMask, &relType) : 0;
    const bool useRelative = relBytes != 0 && (absBytes == 0 || relBytes <= absBytes);
    const int bytes = useRelative ? relBytes : absBytes;
    if (bytes == 0) {
        *count = -1;
        return nullptr;
    }
    BYTE* buffer = static_cast<BYTE*>(Mem_Alloc(static_cast<SIZE_T>(taken) * bytes));
    if (!buffer) {
        *count = -1;
        return nullptr;
    }
    previous = current ? *current : XlPoint{0, 0};
    for (DWORD i = 0; i < taken; ++i) {
        const XlPoint p = useRelative ? Xl_FrameRelative(frame, points[i], previous) : Xl_FrameAbsolute(frame, points[i]);
        writePoint(buffer + static_cast<size_t>(i) * bytes, bytes, p);
        if (advancesPrevious(i, bezier)) previous = points[i];
    }
    if (current) *current = previous;
    *type = useRelative ? relType : absType;
    *relative = useRelative ? 1 : 0;
    *count = static_cast<LONG>(taken);
    return buffer;
}

int Xl_LinePolyline(DrvPdev* pdev, DWORD n, const XlPoint* points, XlPoint* current) {
    XlPointFrame frame = kXlNeutralFrame;
    DWORD done = 0;
    bool moved = false;
    while (done < n) {
        BYTE type = 0;
        LONG count = 0;
        int relative = 0;
        BYTE* packed = Xl_PackPoints(pdev, n - done, points + done, &frame, &type, &count, current, &relative, 0);
        if (count < 0) return -1;
        if (count == 0) {
            // Not even one point fits the frame: move its origin onto that point.
            if (moved) return -1;
            frame.originX = points[done].x;
            frame.originY = points[done].y;
            moved = true;
            continue;
        }
        moved = false;
        int r = Xl_ApplyPointFrame(pdev, &frame) ||
                Xl_LinePoints(pdev, static_cast<WORD>(count), packed, type, relative) ||
                Xl_RestorePointFrame(pdev, &frame);
        Mem_Free(packed);
        if (r) return -1;
        done += static_cast<DWORD>(count);
    }
    return 0;
}

int Xl_BezierPolyline(DrvPdev* pdev, DWORD n, const XlPoint* points, XlPoint* current) {
    XlPointFrame frame = kXlNeutralFrame;
    DWORD done = 0;
    bool reframed = false;
    while (done + 3 <= n) {
        BYTE type = 0;
        LONG count = 0;
        int relative = 0;
        XlPoint start = current ? *current : XlPoint{0, 0};
        BYTE* packed = Xl_PackPoints(pdev, n - done, points + done, &frame, &type, &count, current, &relative, 1);
        if (count < 0) return -1;
        if (count < 3) {
            Mem_Free(packed);
            if (current) *current = start;
            if (reframed) return -1;
            XlPoint next[3] = {points[done], points[done + 1], points[done + 2]};
            Xl_FitPoints(pdev, 3, next, &frame);
            reframed = true;
            continue;
        }
        reframed = false;
        const WORD segments = static_cast<WORD>(count / 3 * 3);
        int r = Xl_ApplyPointFrame(pdev, &frame) || Xl_BezierPoints(pdev, segments, packed, type, relative) ||
                Xl_RestorePointFrame(pdev, &frame);
        Mem_Free(packed);
        if (r) return -1;
        done += segments;
    }
    return 0;
}

int Xl_MovePageOrigin(DrvPdev* pdev, LONG x, LONG y) { return originSteps(pdev, x, y, true); }

float Xl_Hypot(float a, float b) {
    float p = std::max(std::fabs(a), std::fabs(b)), q = std::min(std::fabs(a), std::fabs(b));
    if (q == 0.0f) return p;
    for (int i = 0; i < 3; ++i) {
        float r = (q / p) * (q / p);
        float s = r / (r + 4.0f);
        p = p + 2.0f * s * p;
        q = q * s;
    }
    return p;
}

int Xl_SetPageTransform(DrvPdev* pdev, const float m[6]) {
    if (!pdev || !m) return -1;
    const float m11 = m[0], m12 = m[1], m21 = m[2], m22 = m[3];
    SHORT angle = 0;
    float sx, sy;
    if (m12 == 0.0f && m21 == 0.0f) {
        if (m11 > 0 && m22 > 0) angle = 0;
        else if (m11 < 0 && m22 < 0) angle = 180;
        else (void)Xl_WriteComment(pdev, "MIRROR!!!");
        sx = std::fabs(m11), sy = std::fabs(m22);
    } else if (m11 == 0.0f && m22 == 0.0f) {
        if (m12 < 0 && m21 > 0) angle = 90;
        else if (m12 > 0 && m21 < 0) angle = 270;
        else angle = 90, (void)Xl_WriteComment(pdev, "MIRROR!!!");
        sx = std::fabs(m12), sy = std::fabs(m21);
    } else {
        (void)Xl_WriteComment(pdev, "CTM!!!");
        sx = Xl_Hypot(m11, m12), sy = Xl_Hypot(m21, m22);
    }
    SHORT base = 0;
    switch (pdev->pageRotation) {
    case 2: base = 180; break;
    case 3: base = 90; break;
    case 4: base = 270; break;
    default: break;
    }
    // SetPageDefaultCTM resets the whole transform, the page's base rotation with it: it comes first.
    if (Xl_SetPageDefaultCTM(pdev) || Xl_SetPageRotation(pdev, base) ||
        Xl_MovePageOrigin(pdev, static_cast<LONG>(m[4]), static_cast<LONG>(m[5])) || Xl_SetPageScale(pdev, sx, sy) ||
        Xl_SetPageRotation(pdev, angle))
        return -1;
    return 0;
}
