// The engine's own drawing on bitmaps it manages (a memory DC's selected bitmap): lines, paths
// stroked and filled, areas painted and text from the glyph bits of the engine's FreeType fonts.
// A printer's device surface never comes here; its driver draws what it hooks.
//
// Pixel rules are Windows': a cosmetic line leaves out its last pixel, a fill takes the pixels
// whose centres lie inside the path, glyph bits are drawn where they are set (no antialiasing).
#include "eng_objects.h"

#include "eng_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

// The rectangles a drawing may touch: the clip's, within the surface.
std::vector<RECTL> drawableRects(SURFOBJ* pso, CLIPOBJ* pco) {
    const RECTL bounds{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
    std::vector<RECTL> in;
    if (!pco || pco->iDComplexity == DC_TRIVIAL) in = {bounds};
    else if (pco->iDComplexity == DC_RECT) in = {pco->rclBounds};
    else in = static_cast<Clip*>(pco)->rects;
    std::vector<RECTL> out;
    for (const RECTL& r : in) {
        const RECTL c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
                      std::min(r.bottom, bounds.bottom)};
        if (c.left < c.right && c.top < c.bottom) out.push_back(c);
    }
    return out;
}

// R2 mix codes (1..16): bit (P << 1 | D) of code - 1 is the result for pen bit P and
// destination bit D.
ULONG mix2(ULONG code, ULONG p, ULONG d) {
    const ULONG table = (code - 1) & 0xF;
    ULONG out = 0;
    if (table & 1) out |= ~p & ~d;
    if (table & 2) out |= ~p & d;
    if (table & 4) out |= p & ~d;
    if (table & 8) out |= p & d;
    return out;
}

ULONG brushAt(BRUSHOBJ* pbo, LONG x, LONG y, POINTL org) {
    if (!pbo) return 0;
    if (pbo->iSolidColor != 0xFFFFFFFF) return pbo->iSolidColor;
    return brushPixel(static_cast<Brush*>(pbo), x, y, org);
}

// Paints [x0, x1) of row y with the brush, clipped.
void span(SURFOBJ* pso, const std::vector<RECTL>& clip, LONG y, LONG x0, LONG x1, BRUSHOBJ* pbo, POINTL org,
          ULONG code) {
    if (x0 >= x1) return;
    const ULONG mask = bitsPerPixel(pso->iBitmapFormat) >= 32 ? 0xFFFFFFFF : (1u << bitsPerPixel(pso->iBitmapFormat)) - 1;
    for (const RECTL& c : clip) {
        if (y < c.top || y >= c.bottom) continue;
        const LONG a = std::max(x0, c.left), b = std::min(x1, c.right);
        for (LONG x = a; x < b; ++x) {
            const ULONG p = brushAt(pbo, x, y, org);
            writePixel(pso, x, y, code == R2_COPYPEN ? p : mix2(code, p, readPixel(pso, x, y)) & mask);
        }
    }
}

void plot(SURFOBJ* pso, const std::vector<RECTL>& clip, LONG x, LONG y, BRUSHOBJ* pbo, POINTL org, ULONG code) {
    span(pso, clip, y, x, x + 1, pbo, org, code);
}

struct PointD {
    double x, y;
};

// A path's figures as polygons in pixels (Béziers flattened), each with whether it was closed.
struct Figure {
    std::vector<PointD> points;
    bool closed = false;
};

void flattenBezier(std::vector<PointD>& out, PointD p0, PointD p1, PointD p2, PointD p3) {
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                          std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int steps = std::clamp(int(length / 2) + 1, 2, 256);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        out.push_back(PointD{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                             u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
}

std::vector<Figure> figuresOf(PATHOBJ* ppo) {
    std::vector<Figure> figures;
    const Path* path = static_cast<Path*>(ppo);
    auto pixel = [](const POINTFIX& p) { return PointD{p.x / 16.0, p.y / 16.0}; };
    for (const Path::Record& r : path->records) {
        size_t i = 0;
        if ((r.flags & PD_BEGINSUBPATH) || figures.empty()) {
            figures.push_back(Figure{});
            if ((r.flags & PD_BEGINSUBPATH) && !r.points.empty()) figures.back().points.push_back(pixel(r.points[0])), i = 1;
        }
        Figure& f = figures.back();
        if (r.flags & PD_BEZIERS) {
            for (; i + 2 < r.points.size(); i += 3) {
                const PointD from = f.points.empty() ? pixel(r.points[i]) : f.points.back();
                flattenBezier(f.points, from, pixel(r.points[i]), pixel(r.points[i + 1]), pixel(r.points[i + 2]));
            }
        } else {
            for (; i < r.points.size(); ++i) f.points.push_back(pixel(r.points[i]));
        }
        if (r.flags & PD_CLOSEFIGURE) f.closed = true;
    }
    return figures;
}

struct Edge {
    double x0, y0, x1, y1;
    int dir;
};

// Fills the polygons by the pixels whose centres lie inside, as the fill mode counts.
void fillPolygons(SURFOBJ* pso, const std::vector<RECTL>& clip, const std::vector<std::vector<PointD>>& polys,
                  bool winding, BRUSHOBJ* pbo, POINTL org, ULONG code) {
    std::vector<Edge> edges;
    double top = 1e18, bottom = -1e18;
    for (const auto& poly : polys) {
        for (size_t i = 0; i < poly.size(); ++i) {
            const PointD a = poly[i], b = poly[(i + 1) % poly.size()];
            if (a.y == b.y) continue;
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
            top = std::min({top, a.y, b.y});
            bottom = std::max({bottom, a.y, b.y});
        }
    }
    if (edges.empty()) return;
    const LONG y0 = std::max<LONG>(0, LONG(std::ceil(top - 0.5))), y1 = std::min<LONG>(pso->sizlBitmap.cy, LONG(std::ceil(bottom - 0.5)));
    std::vector<std::pair<double, int>> crossings;
    for (LONG y = y0; y < y1; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (const Edge& e : edges)
            if (cy >= e.y0 && cy < e.y1) crossings.emplace_back(e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
        std::sort(crossings.begin(), crossings.end());
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += winding ? crossings[i].second : 1;
            const bool inside = winding ? count != 0 : (count & 1);
            if (!inside) continue;
            // Pixels whose centre x + 0.5 lies in [a, b).
            const LONG a = LONG(std::ceil(crossings[i].first - 0.5)), b = LONG(std::ceil(crossings[i + 1].first - 0.5));
            span(pso, clip, y, a, b, pbo, org, code);
        }
    }
}

// A one-pixel line from (x0, y0) to (x1, y1) without its last pixel, dashed by the style's
// runs (pixels on, pixels off, ...) when there are any; `phase` carries the style along a figure.
void cosmeticLine(SURFOBJ* pso, const std::vector<RECTL>& clip, LONG x0, LONG y0, LONG x1, LONG y1, BRUSHOBJ* pbo,
                  POINTL org, ULONG code, const std::vector<LONG>& style, LONG& phase) {
    const LONG dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONG period = 0;
    for (LONG s : style) period += s;
    LONG err = dx - dy, x = x0, y = y0;
    while (x != x1 || y != y1) {
        bool on = true;
        if (period > 0) {
            LONG at = phase % period;
            size_t i = 0;
            while (at >= style[i]) at -= style[i], ++i;
            on = (i % 2) == 0;
            ++phase;
        }
        if (on) plot(pso, clip, x, y, pbo, org, code);
        const LONG e2 = 2 * err;
        if (e2 > -dy) err -= dy, x += sx;
        if (e2 < dx) err += dx, y += sy;
    }
}

LONG toPixel(double v) { return LONG(std::floor(v + 0.5)); }

double signedArea(const std::vector<PointD>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const PointD& u = p[i];
        const PointD& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

void addOriented(std::vector<std::vector<PointD>>& polys, std::vector<PointD> p) {
    if (p.size() < 3) return;
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    polys.push_back(std::move(p));
}

std::vector<PointD> disc(PointD c, double r) {
    std::vector<PointD> p;
    const int n = std::clamp(int(r * 4), 8, 64);
    for (int i = 0; i < n; ++i) p.push_back(PointD{c.x + r * std::cos(2 * M_PI * i / n), c.y + r * std::sin(2 * M_PI * i / n)});
    return p;
}

// A wide line as the union of its segments' rectangles and round (or square) joins and caps,
// every polygon turned the same way so that the winding fill is their union.
void geometricStroke(SURFOBJ* pso, const std::vector<RECTL>& clip, const std::vector<Figure>& figures, double width,
                     const LINEATTRS* la, BRUSHOBJ* pbo, POINTL org, ULONG code) {
    const double h = width / 2;
    std::vector<std::vector<PointD>> polys;
    for (const Figure& f : figures) {
        const size_t n = f.points.size();
        if (n == 0) continue;
        const size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const PointD a = f.points[i], b = f.points[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len == 0) continue;
            const double nx = -(b.y - a.y) / len * h, ny = (b.x - a.x) / len * h;
            addOriented(polys, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
        }
        for (size_t i = 0; i < n; ++i) {
            const bool end = !f.closed && (i == 0 || i == n - 1);
            const ULONG shape = end ? la->iEndCap : la->iJoin;
            if (end && shape == ENDCAP_BUTT) continue;
            if ((end && shape == ENDCAP_ROUND) || (!end && shape == JOIN_ROUND) || n == 1) {
                addOriented(polys, disc(f.points[i], h));
            } else if (end && shape == ENDCAP_SQUARE) {
                const PointD p = f.points[i], q = f.points[i == 0 ? 1 : n - 2];
                const double len = std::hypot(p.x - q.x, p.y - q.y);
                if (len == 0) continue;
                const double ux = (p.x - q.x) / len * h, uy = (p.y - q.y) / len * h;
                addOriented(polys, {{p.x - uy, p.y + ux}, {p.x - uy + ux, p.y + ux + uy}, {p.x + uy + ux, p.y - ux + uy},
                                    {p.x + uy, p.y - ux}});
            } else {
                // Bevel (and mitre, drawn as a bevel): the triangle between the two segments' corners.
                const PointD p = f.points[i], a = f.points[(i + n - 1) % n], b = f.points[(i + 1) % n];
                const double la1 = std::hypot(p.x - a.x, p.y - a.y), lb = std::hypot(b.x - p.x, b.y - p.y);
                if (la1 == 0 || lb == 0) continue;
                const PointD na{-(p.y - a.y) / la1 * h, (p.x - a.x) / la1 * h}, nb{-(b.y - p.y) / lb * h, (b.x - p.x) / lb * h};
                addOriented(polys, {p, {p.x + na.x, p.y + na.y}, {p.x + nb.x, p.y + nb.y}});
                addOriented(polys, {p, {p.x - na.x, p.y - na.y}, {p.x - nb.x, p.y - nb.y}});
            }
        }
    }
    fillPolygons(pso, clip, polys, true, pbo, org, code);
}

bool drawable(SURFOBJ* pso) {
    if (!pso || !pso->pvScan0 || pso->iType != STYPE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace eng

using namespace eng;

extern "C" {

WINBASEAPI BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                   RECTL* prclBounds, MIX mix) {
    (void)prclBounds;  // only a hint of where the line lies
    if (!drawable(pso) || !pbo) return pbo ? FALSE : (SetLastError(ERROR_INVALID_PARAMETER), FALSE);
    LONG phase = 0;
    cosmeticLine(pso, drawableRects(pso, pco), x1, y1, x2, y2, pbo, POINTL{0, 0}, mix & 0xFF, {}, phase);
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo,
                                       POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    if (!drawable(pso)) return FALSE;
    if (!ppo || !pbo || !plineattrs) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    const std::vector<RECTL> clip = drawableRects(pso, pco);
    const POINTL org = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
    const ULONG code = mix & 0xFF;
    const std::vector<Figure> figures = figuresOf(ppo);
    if (plineattrs->fl & LA_GEOMETRIC) {
        geometricStroke(pso, clip, figures, std::max(1.0f, plineattrs->elWidth.e), plineattrs, pbo, org, code);
        return TRUE;
    }
    std::vector<LONG> style;
    if ((plineattrs->fl & LA_STYLED) && plineattrs->pstyle)
        for (ULONG i = 0; i < plineattrs->cstyle; ++i) style.push_back(std::max<LONG>(1, plineattrs->pstyle[i].l));
    for (const Figure& f : figures) {
        LONG phase = 0;
        const size_t n = f.points.size();
        if (n == 1) plot(pso, clip, toPixel(f.points[0].x), toPixel(f.points[0].y), pbo, org, code);
        for (size_t i = 0; i + 1 < n + (f.closed ? 1 : 0); ++i) {
            const PointD a = f.points[i], b = f.points[(i + 1) % n];
            cosmeticLine(pso, clip, toPixel(a.x), toPixel(a.y), toPixel(b.x), toPixel(b.y), pbo, org, code, style, phase);
        }
    }
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                     MIX mix, FLONG flOptions) {
    if (!drawable(pso)) return FALSE;
    if (!ppo || !pbo) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    std::vector<std::vector<PointD>> polys;
    for (Figure& f : figuresOf(ppo))
        if (f.points.size() >= 3) polys.push_back(std::move(f.points));
    fillPolygons(pso, drawableRects(pso, pco), polys, (flOptions & FP_WINDINGMODE) != 0, pbo,
                 pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0}, mix & 0xFF);
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                              BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                              POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
    return EngFillPath(pso, ppo, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
           EngStrokePath(pso, ppo, pco, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill);
}

WINBASEAPI BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    if (!drawable(pso)) return FALSE;
    if (!pbo) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    const std::vector<RECTL> clip = drawableRects(pso, pco);
    const POINTL org = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
    for (const RECTL& r : clip)
        for (LONG y = r.top; y < r.bottom; ++y) span(pso, {r}, y, r.left, r.right, pbo, org, mix & 0xFF);
    return TRUE;
}

WINBASEAPI BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                    RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                    MIX mix) {
    if (!drawable(pso)) return FALSE;
    if (!pstro || !pboFore) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    const std::vector<RECTL> clip = drawableRects(pso, pco);
    const POINTL org = pptlOrg ? *pptlOrg : POINTL{0, 0};
    if (prclOpaque && pboOpaque)
        for (LONG y = prclOpaque->top; y < prclOpaque->bottom; ++y)
            span(pso, clip, y, prclOpaque->left, prclOpaque->right, pboOpaque, org, R2_COPYPEN);
    const ULONG code = mix & 0xFF;
    ULONG count = 0;
    GLYPHPOS* pos = nullptr;
    STROBJ_vEnumStart(pstro);
    bool more = true;
    while (more) {
        more = STROBJ_bEnum(pstro, &count, &pos) != FALSE;
        for (ULONG i = 0; i < count; ++i) {
            GLYPHBITS* gb = pos[i].pgdf ? pos[i].pgdf->pgb : nullptr;
            if (!gb && pfo) {
                // A string the engine did not lay out: the glyph's bits from the font.
                Font::Glyph* g = realizeGlyph(static_cast<Font*>(pfo), pos[i].hg, FO_GLYPHBITS);
                gb = g ? g->bitsDef.pgb : nullptr;
            }
            if (!gb) continue;
            const LONG rowBytes = (gb->sizlBitmap.cx + 7) / 8;
            const LONG left = pos[i].ptl.x + gb->ptlOrigin.x, top = pos[i].ptl.y + gb->ptlOrigin.y;
            for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
                const BYTE* row = gb->aj + size_t(y) * size_t(rowBytes);
                LONG run = -1;
                for (LONG x = 0; x <= gb->sizlBitmap.cx; ++x) {
                    const bool on = x < gb->sizlBitmap.cx && ((row[x >> 3] >> (7 - (x & 7))) & 1);
                    if (on && run < 0) run = x;
                    if (!on && run >= 0) {
                        span(pso, clip, top + y, left + run, left + x, pboFore, org, code);
                        run = -1;
                    }
                }
            }
        }
    }
    // Underlines and strike-outs: rectangles up to one whose left is past its right.
    for (RECTL* r = prclExtra; r && r->left < r->right; ++r)
        for (LONG y = r->top; y < r->bottom; ++y) span(pso, clip, y, r->left, r->right, pboFore, org, code);
    return TRUE;
}

}  // extern "C"
