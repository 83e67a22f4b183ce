// Paths (PATHOBJ), regions and clip objects (CLIPOBJ), and transforms (XFORMOBJ) of the engine.
// A path is kept as the records its enumeration hands out: a subpath's first record begins with
// its start point, a Bézier record holds three points per curve.
#include "eng_objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

void Path::moveTo(POINTFIX p) {
    if (!records.empty()) records.back().flags |= PD_ENDSUBPATH;
    records.push_back(Record{PD_BEGINSUBPATH, {p}});
}

void Path::lineTo(const POINTFIX* p, size_t n) {
    if (!n) return;
    if (records.empty() || (records.back().flags & (PD_ENDSUBPATH | PD_BEZIERS)))
        records.push_back(Record{0, {}});
    records.back().points.insert(records.back().points.end(), p, p + n);
    cCurves += ULONG(n);
}

void Path::bezierTo(const POINTFIX* p, size_t n) {
    if (n < 3) return;
    n -= n % 3;
    Record* last = records.empty() ? nullptr : &records.back();
    if (last && !(last->flags & PD_ENDSUBPATH) &&
        ((last->flags & PD_BEZIERS) || ((last->flags & PD_BEGINSUBPATH) && last->points.size() == 1))) {
        last->flags |= PD_BEZIERS;
    } else {
        records.push_back(Record{PD_BEZIERS, {}});
    }
    records.back().points.insert(records.back().points.end(), p, p + n);
    cCurves += ULONG(n / 3);
    fl |= PO_BEZIERS;
}

void Path::closeFigure() {
    if (!records.empty()) records.back().flags |= PD_CLOSEFIGURE | PD_ENDSUBPATH;
}

void Path::finish() {
    if (!records.empty()) records.back().flags |= PD_ENDSUBPATH;
    bool integers = true;
    for (const Record& r : records)
        for (const POINTFIX& p : r.points) integers = integers && !(p.x & 15) && !(p.y & 15);
    if (integers) fl |= PO_ALL_INTEGERS;
    cursor = 0;
}

RECTL Region::bounds() const {
    if (rects.empty()) return RECTL{0, 0, 0, 0};
    RECTL b = rects.front();
    for (const RECTL& r : rects)
        b = RECTL{std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                  std::max(b.bottom, r.bottom)};
    return b;
}

Region rectRegion(const RECTL& r) {
    Region g;
    if (r.left < r.right && r.top < r.bottom) g.rects.push_back(r);
    return g;
}

namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;

// The x spans of a region within the band [top, bottom), merged and sorted.
Spans spansIn(const Region& g, LONG top, LONG bottom) {
    Spans s;
    for (const RECTL& r : g.rects)
        if (r.top <= top && r.bottom >= bottom) s.push_back({r.left, r.right});
    std::sort(s.begin(), s.end());
    Spans merged;
    for (auto& sp : s)
        if (!merged.empty() && sp.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, sp.second);
        else
            merged.push_back(sp);
    return merged;
}

Spans combineSpans(const Spans& a, const Spans& b, int mode) {
    std::vector<LONG> xs;
    for (auto& s : a) xs.push_back(s.first), xs.push_back(s.second);
    for (auto& s : b) xs.push_back(s.first), xs.push_back(s.second);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    auto inside = [](const Spans& s, LONG x) {
        for (auto& sp : s)
            if (x >= sp.first && x < sp.second) return true;
        return false;
    };
    Spans out;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const bool ia = inside(a, xs[i]), ib = inside(b, xs[i]);
        bool on = false;
        switch (mode) {
            case RGN_AND: on = ia && ib; break;
            case RGN_OR: on = ia || ib; break;
            case RGN_XOR: on = ia != ib; break;
            case RGN_DIFF: on = ia && !ib; break;
            default: on = ia;
        }
        if (!on) continue;
        if (!out.empty() && out.back().second == xs[i])
            out.back().second = xs[i + 1];
        else
            out.push_back({xs[i], xs[i + 1]});
    }
    return out;
}

}  // namespace

Region combine(const Region& a, const Region& b, int mode) {
    std::vector<LONG> ys;
    for (const RECTL& r : a.rects) ys.push_back(r.top), ys.push_back(r.bottom);
    for (const RECTL& r : b.rects) ys.push_back(r.top), ys.push_back(r.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    Spans previous;
    size_t previousStart = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const Spans s = combineSpans(spansIn(a, ys[i], ys[i + 1]), spansIn(b, ys[i], ys[i + 1]), mode);
        // A band with the same spans as the one above it only makes those rectangles taller.
        if (!s.empty() && s == previous && out.rects.size() > previousStart && out.rects.back().bottom == ys[i]) {
            for (size_t k = previousStart; k < out.rects.size(); ++k) out.rects[k].bottom = ys[i + 1];
            continue;
        }
        previousStart = out.rects.size();
        for (auto& sp : s) out.rects.push_back(RECTL{sp.first, ys[i], sp.second, ys[i + 1]});
        previous = s;
    }
    return out;
}

Region intersect(const Region& a, const RECTL& r) { return combine(a, rectRegion(r), RGN_AND); }

void setClip(Clip& clip, const Region& region, const RECTL& surfaceBounds, bool anyRegion) {
    CLIPOBJ& co = clip;
    co = CLIPOBJ{};
    co.iMode = TC_RECTANGLES;
    clip.cursor = 0;
    if (!anyRegion) {
        co.iDComplexity = DC_TRIVIAL;
        co.iFComplexity = FC_RECT;
        co.rclBounds = surfaceBounds;
        clip.rects = {surfaceBounds};
        return;
    }
    const Region g = intersect(region, surfaceBounds);
    clip.rects = g.rects;
    co.rclBounds = g.bounds();
    if (g.rects.size() == 1 && std::memcmp(&g.rects[0], &surfaceBounds, sizeof(RECTL)) == 0) {
        co.iDComplexity = DC_TRIVIAL;
        co.iFComplexity = FC_RECT;
    } else if (g.rects.size() <= 1) {
        co.iDComplexity = DC_RECT;
        co.iFComplexity = FC_RECT;
    } else {
        co.iDComplexity = DC_COMPLEX;
        co.iFComplexity = g.rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX;
    }
}

}  // namespace eng

using namespace eng;

namespace {

LONG roundToLong(double v) { return LONG(std::lround(v)); }

// The inverse of an affine transform; false when it has none.
bool invert(const XFORML& m, XFORML& out) {
    const double det = double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21;
    if (det == 0) return false;
    out.eM11 = FLOAT(m.eM22 / det);
    out.eM12 = FLOAT(-m.eM12 / det);
    out.eM21 = FLOAT(-m.eM21 / det);
    out.eM22 = FLOAT(m.eM11 / det);
    out.eDx = FLOAT(-(double(m.eDx) * out.eM11 + double(m.eDy) * out.eM21));
    out.eDy = FLOAT(-(double(m.eDx) * out.eM12 + double(m.eDy) * out.eM22));
    return true;
}

}  // namespace

extern "C" {

WINBASEAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    if (ppo) static_cast<Path*>(ppo)->cursor = 0;
}

WINBASEAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    if (!ppo || !ppd) return FALSE;
    auto* p = static_cast<Path*>(ppo);
    if (p->cursor >= p->records.size()) {
        *ppd = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    Path::Record& r = p->records[p->cursor++];
    ppd->flags = r.flags;
    ppd->count = ULONG(r.points.size());
    ppd->pptfx = r.points.data();
    return p->cursor < p->records.size();
}

WINBASEAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
    if (!ppo || !prectfx) return;
    auto* p = static_cast<Path*>(ppo);
    bool first = true;
    RECTFX b{0, 0, 0, 0};
    for (const auto& r : p->records)
        for (const POINTFIX& pt : r.points) {
            if (first) {
                b = RECTFX{pt.x, pt.y, pt.x, pt.y};
                first = false;
            }
            b.xLeft = std::min(b.xLeft, pt.x), b.yTop = std::min(b.yTop, pt.y);
            b.xRight = std::max(b.xRight, pt.x), b.yBottom = std::max(b.yBottom, pt.y);
        }
    *prectfx = b;
}

WINBASEAPI VOID APIENTRY EngDeletePath(PATHOBJ* ppo) {
    auto* p = static_cast<Path*>(ppo);
    if (p && p->heap) delete p;
}

WINBASEAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG, ULONG iDirection, ULONG cLimit) {
    if (!pco) return 0;
    auto* c = static_cast<Clip*>(pco);
    if (c->rects.empty() && pco->iDComplexity != DC_COMPLEX) c->rects = {pco->rclBounds};
    c->cursor = 0;
    const bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
    const bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
    std::stable_sort(c->rects.begin(), c->rects.end(), [&](const RECTL& a, const RECTL& b) {
        if (a.top != b.top) return up ? a.top > b.top : a.top < b.top;
        return left ? a.left > b.left : a.left < b.left;
    });
    const ULONG n = ULONG(c->rects.size());
    return cLimit && n > cLimit ? 0xFFFFFFFF : n;
}

WINBASEAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
    if (!pco || !pul || cj < sizeof(ENUMRECTS)) return FALSE;
    auto* c = static_cast<Clip*>(pco);
    auto* out = reinterpret_cast<ENUMRECTS*>(pul);
    const size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    size_t n = 0;
    while (n < room && c->cursor < c->rects.size()) out->arcl[n++] = c->rects[c->cursor++];
    out->c = ULONG(n);
    return c->cursor < c->rects.size();
}

WINBASEAPI PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
    if (!pco) return nullptr;
    auto* c = static_cast<Clip*>(pco);
    auto* p = new Path();
    PATHOBJ& po = *p;
    po = PATHOBJ{};
    p->heap = true;
    const std::vector<RECTL> rects = c->rects.empty() ? std::vector<RECTL>{pco->rclBounds} : c->rects;
    for (const RECTL& r : rects) {
        p->moveTo(toFix(r.left, r.top));
        const POINTFIX corners[] = {toFix(r.right, r.top), toFix(r.right, r.bottom), toFix(r.left, r.bottom)};
        p->lineTo(corners, 3);
        p->closeFigure();
    }
    p->finish();
    return p;
}

WINBASEAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
    if (!pxo) return DDI_ERROR;
    const XFORML& m = static_cast<Xform*>(pxo)->m;
    if (pxform) *pxform = m;
    if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
    if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
    return m.eDx != 0 || m.eDy != 0 ? GX_OFFSET : GX_IDENTITY;
}

WINBASEAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
    if (!pxo || !pvIn || !pvOut || iMode > XF_INV_FXTOL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    XFORML m = static_cast<Xform*>(pxo)->m;
    if ((iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL) && !invert(static_cast<Xform*>(pxo)->m, m)) return FALSE;
    // Points in may be the points out: each is read whole before it is written.
    const double inScale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
    const double outScale = iMode == XF_LTOFX ? 16.0 : 1.0;
    auto* in = static_cast<const POINTL*>(pvIn);
    auto* out = static_cast<POINTL*>(pvOut);
    for (ULONG i = 0; i < cPoints; ++i) {
        const double x = in[i].x * inScale, y = in[i].y * inScale;
        out[i] = POINTL{roundToLong((x * m.eM11 + y * m.eM21 + m.eDx) * outScale),
                        roundToLong((x * m.eM12 + y * m.eM22 + m.eDy) * outScale)};
    }
    return TRUE;
}

}  // extern "C"
