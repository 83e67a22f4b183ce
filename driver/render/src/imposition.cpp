// Imposition: the transform that carries a logical page onto its cell of the sheet, a booklet
// half-sheet or a poster tile. Nothing is redrawn; every placement is one matrix.
#include "imposition.h"

#include <cmath>
#include <cstring>

namespace {

constexpr PageMatrix kIdentity{{1, 0, 0, 1, 0, 0}};

PageMatrix translation(float dx, float dy) { return PageMatrix{{1, 0, 0, 1, dx, dy}}; }

// Tenths of a millimetre in dots at `resolution`; 0 leaves the value as it came.
void dots(float* out, int tenths, WORD resolution) {
    if (resolution) *out = float(tenths) * float(resolution) / 254.0f;
}

// Edge codes of the gutter.
enum GutterEdge { kEdgeLeft = 0, kEdgeBottom = 1, kEdgeTop = 2, kEdgeRight = 3 };

}  // namespace

int Matrix_Multiply(PageMatrix* out, const PageMatrix* a, const PageMatrix* b) {
    if (!out || !a || !b) return -1;
    const float* A = a->m;
    const float* B = b->m;
    const PageMatrix r{{A[0] * B[0] + A[1] * B[2], A[0] * B[1] + A[1] * B[3], A[2] * B[0] + A[3] * B[2],
                        A[2] * B[1] + A[3] * B[3], A[4] * B[0] + A[5] * B[2] + B[4], A[4] * B[1] + A[5] * B[3] + B[5]}};
    *out = r;
    return 0;
}

void Matrix_Translate(PageMatrix* m, float dx, float dy) {
    if (!m) return;
    m->m[4] += m->m[0] * dx + m->m[2] * dy;
    m->m[5] += m->m[1] * dx + m->m[3] * dy;
}

void Matrix_FlipY(PageMatrix* m) {
    if (!m) return;
    m->m[2] = -m->m[2];
    m->m[3] = -m->m[3];
}

void Matrix_Turn180(PageMatrix* m, float width, float height) {
    if (!m) return;
    const PageMatrix turn{{-1, 0, 0, -1, width, height}};
    (void)Matrix_Multiply(m, m, &turn);  // all three given: cannot fail
}

int Matrix_ForPlacement(const PageMatrix* source, PageMatrix* result, const void*, const void*, float p, float q,
                        float r, float s) {
    if (!source || !result) return -1;
    PageMatrix m = translation(q, r);
    PageMatrix flip = kIdentity;
    Matrix_Translate(&flip, 0, p);
    Matrix_FlipY(&flip);
    PageMatrix back = kIdentity;
    Matrix_Translate(&back, 0, s);
    Matrix_FlipY(&back);
    int rc = Matrix_Multiply(&m, &m, &flip);
    rc |= Matrix_Multiply(&m, &m, source);
    rc |= Matrix_Multiply(&m, &m, &back);
    if (rc) return -1;
    *result = m;
    return 0;
}

void Xform_Identity(PageMatrix* m) {
    if (m) *m = kIdentity;
}

void Xform_Copy(const PageMatrix* from, PageMatrix* to) {
    if (from && to) *to = *from;
}

void Xform_CopyValues(const void* from, void* to) {
    if (from && to) std::memcpy(to, from, sizeof(PageMatrix));
}

void Xform_Concat(PageMatrix* m, const PageMatrix* n) {
    if (m && n) (void)Matrix_Multiply(m, m, n);  // both given: cannot fail
}

int Xform_Product(PageMatrix* out, const PageMatrix* m, const PageMatrix* n) {
    if (!out || !m || !n) return -1;
    PageMatrix r = *m;
    Xform_Concat(&r, n);
    *out = r;
    return 0;
}

void Xform_TurnLeft(PageMatrix* m, const CellRect* rect) {
    if (!m || !rect) return;
    const PageMatrix turn{{0, 1, -1, 0, rect->bottom, -rect->right}};
    Xform_Concat(m, &turn);
}

void Xform_TurnRight(PageMatrix* m, const CellRect* rect) {
    if (!m || !rect) return;
    const PageMatrix turn{{0, -1, 1, 0, -rect->top, rect->left}};
    Xform_Concat(m, &turn);
}

int Side_IsSelected(DWORD kind, DWORD parity) {
    return (kind == 1 && parity == 1) || (kind == 2 && parity == 0) || kind == 3 ? 1 : 0;
}

void Gutter_Apply(CellGeometry* g, int side) {
    if (!g) return;
    int code;
    switch (g->bindingEdge) {
    case 1: code = kEdgeLeft; break;
    case 2: code = kEdgeRight; break;
    case 3: code = kEdgeBottom; break;
    case 4: code = kEdgeTop; break;
    default: return;
    }
    float gutter = g->gutterFront;
    if (g->duplexMode != 0 && side % 2 == 0) {
        gutter = g->gutterBack;
        // A back side bound along the duplex direction has its binding on the opposite edge.
        const bool withDuplex = ((g->bindingEdge == 1 || g->bindingEdge == 2) && g->duplexMode == 2) ||
                                ((g->bindingEdge == 3 || g->bindingEdge == 4) && g->duplexMode == 1);
        if (withDuplex) code = kEdgeRight - code;
    }
    const bool shift = !g->gutterShrink;
    switch (code) {
    case kEdgeLeft:
        if (gutter > g->outLeft) {
            const float d = gutter - g->outLeft;
            g->outLeft = gutter;
            if (shift) g->outRight += d;
        }
        break;
    case kEdgeBottom: {
        const float d = gutter - g->outHeight + g->outBottom;
        if (d > 0) {
            g->outBottom -= d;
            if (shift) g->outTop -= d;
        }
        break;
    }
    case kEdgeTop:
        if (gutter > g->outTop) {
            const float d = gutter - g->outTop;
            g->outTop = gutter;
            if (shift) g->outBottom += d;
        }
        break;
    default: {
        const float d = gutter - g->outWidth + g->outRight;
        if (d > 0) {
            g->outRight -= d;
            if (shift) g->outLeft -= d;
        }
    }
    }
}

DWORD Nup_OrderState(SHORT n, DWORD o, DWORD turned) {
    if (n <= 1) return 4;
    // An order no dialog offers for the count (0, the order of a device mode that never chose
    // one; 1 and 2 with more than two pages) is the reading order: left to right, then down.
    constexpr DWORD kReadingTwo = 1, kReadingMore = 3;
    if (n == 2) {
        if (o == 0) o = kReadingTwo;
        const bool listed = o == 1 || o == 3 || o == 4;
        return (turned && listed) || (!turned && !listed) ? 1 : 5;
    }
    if (o < kReadingMore) o = kReadingMore;
    if (turned) {
        switch (o) {
        case 3: return 1;
        case 4: return 0;
        case 5: return 5;
        default: return 4;
        }
    }
    switch (o) {
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    default: return 7;
    }
}

float Nup_FitScale(const CellGeometry* g, const NupInfo*, const CellRect* rect) {
    if (!g || !rect || g->scaleOn) return 1;
    const float w = std::fabs(g->docRight - g->docLeft), h = std::fabs(g->docBottom - g->docTop);
    const float cw = std::fabs(rect->right - rect->left), ch = std::fabs(rect->bottom - rect->top);
    const float a = g->landscapeSheet ? w : h, b = g->landscapeSheet ? h : w;
    if (g->layoutLandscape == g->cellLandscape) return std::fmin(ch / a, cw / b);
    return std::fmin(cw / a, ch / b);
}

int Nup_CellTransform(PageMatrix* m, const CellGeometry* g, int cell, float s, CellRect* rect, NupInfo* info) {
    if (!m || !g || !rect || !info) return -1;
    const WORD columns = g->nupColumns, rows = g->nupRows;
    // A grid without cells has no place for the page.
    if (columns == 0 || rows == 0 || cell < 1) return -1;
    *m = kIdentity;
    const CellRect doc{g->docLeft, g->docBottom, g->docRight, g->docTop};
    if (g->layoutLandscape == 0 && g->landscapeSheet) Xform_TurnLeft(m, &doc);
    else if (g->layoutLandscape == 1 && !g->landscapeSheet) Xform_TurnRight(m, &doc);
    else *m = translation(-g->docLeft, -g->docBottom);
    for (float& v : m->m) v *= s;
    info->pagesPerSheet = g->pagesPerSheet;
    info->order = g->nupOrder;
    info->layoutLandscape = g->layoutLandscape;
    info->columns = columns;
    info->rows = rows;
    info->cellLandscape = g->cellLandscape;
    info->orderState = Nup_OrderState(g->pagesPerSheet, g->nupOrder, g->cellLandscape);
    const int c = columns, r = rows;
    const int v = (cell - 1) % (c * r);
    int column = 0, row = 0;
    switch (info->orderState) {
    case 0: column = v % c, row = v / c; break;
    case 1: column = v / r, row = v % r; break;
    case 2: column = c - v % c - 1, row = v / c; break;
    case 3: column = c - v / r - 1, row = v % r; break;
    case 4: column = v % c, row = r - v / c - 1; break;
    case 5: column = v / r, row = r - v % r - 1; break;
    case 6: column = c - v % c - 1, row = r - v / c - 1; break;
    default: column = c - v / r - 1, row = r - v % r - 1;
    }
    const float width = (g->outRight - g->outLeft) / float(c), height = (g->outBottom - g->outTop) / float(r);
    rect->left = g->outLeft + float(column) * width;
    rect->right = rect->left + width;
    rect->top = g->outTop + float(row) * height;
    rect->bottom = rect->top + height;
    const float d = Nup_FitScale(g, info, rect);
    const PageMatrix place = g->cellLandscape ? PageMatrix{{0, d, -d, 0, rect->left, rect->top}}
                                              : PageMatrix{{d, 0, 0, d, rect->left, rect->bottom}};
    Xform_Concat(m, &place);
    return 0;
}

void Nup_CellOffset(PageMatrix* m, const CellGeometry* g, float s, int side, const CellRect* rect,
                    const NupInfo* info) {
    if (!m) return;
    *m = kIdentity;
    if (!g || !rect || !info || info->columns == 0 || info->rows == 0) return;
    const bool turned = g->cellLandscape != 0;
    INT32 k = g->nupAlign;
    if (g->duplexMode != 0 && side % 2 == 0 && k != 4) {
        // A back side mirrors the alignment about the binding.
        static constexpr INT32 kAcross[4] = {1, 0, 3, 2}, kDown[4] = {3, 2, 1, 0};
        const bool across = (g->duplexMode == 2 && !turned) || (g->duplexMode == 1 && turned);
        const bool down = (g->duplexMode == 1 && !turned) || (g->duplexMode == 2 && turned);
        if (k >= 0 && k < 4) k = across ? kAcross[k] : down ? kDown[k] : k;
    }
    static constexpr float kPlain[5][2] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {1, -1}};
    static constexpr float kTurned[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 1}};
    const float p = k >= 0 && k <= 4 ? (turned ? kTurned : kPlain)[k][0] : 0;
    const float q = k >= 0 && k <= 4 ? (turned ? kTurned : kPlain)[k][1] : 0;
    const float t = Nup_FitScale(g, info, rect);
    const float w = std::fabs(g->docRight - g->docLeft), h = std::fabs(g->docBottom - g->docTop);
    float x = g->landscapeSheet ? h * s * t : w * s * t, y = g->landscapeSheet ? w * s * t : h * s * t;
    if (g->nupTurned == 1) {
        const float swap = x;
        x = y;
        y = swap;
    }
    float dx = (g->outRight - g->outLeft) / float(info->columns) - x;
    float dy = (g->outBottom - g->outTop) / float(info->rows) - y;
    if (k == 4) dx /= 2, dy /= 2;
    m->m[4] = p * dx;
    m->m[5] = q * dy;
}

int Nup_PageTransform(PageMatrix* m, const CellGeometry* geometry, int cell, int side, CellRect* outRect) {
    if (!m || !geometry) return -1;
    CellGeometry p = *geometry;
    PageMatrix r = kIdentity;
    const PageMatrix origin =
        p.landscapeSheet ? translation(p.marginBottom - p.docLeft, -(p.marginLeft - p.docHeight + p.docBottom))
                         : translation(p.marginLeft - p.docLeft, -(p.marginTop - p.docHeight + p.docBottom));
    Xform_Concat(&r, &origin);
    if (p.bindingEdge != 0) Gutter_Apply(&p, side);
    if (p.shiftMode != 0) {
        bool across = !p.layoutLandscape;
        if (p.pagesPerSheet == 2 || p.pagesPerSheet == 8 || p.pagesPerSheet == 32) across = !across;
        if (across) {
            p.outLeft += p.shiftX, p.outRight += p.shiftX;
            p.outTop += p.shiftY, p.outBottom += p.shiftY;
        } else {
            p.outLeft -= p.shiftY, p.outRight -= p.shiftY;
            p.outTop += p.shiftX, p.outBottom += p.shiftX;
        }
    }
    if ((p.rotate180 == 1 && p.landscapeSheet == 1) || (p.rotate180 == 2 && p.landscapeSheet == 0) ||
        p.rotate180 == 3) {
        const PageMatrix turn{{-1, 0, 0, -1, p.docRight + p.docLeft, p.docTop + p.docBottom}};
        Xform_Concat(&r, &turn);
    }
    const float s = p.scaleOn ? float(p.scalePercent) / 100.0f : 1.0f;
    PageMatrix cellMatrix{}, offset{};
    CellRect rect{};
    NupInfo info{};
    if (Nup_CellTransform(&cellMatrix, &p, cell, s, &rect, &info)) return -1;
    Xform_Concat(&r, &cellMatrix);
    Nup_CellOffset(&offset, &p, s, side, &rect, &info);
    Xform_Concat(&r, &offset);
    *m = r;
    if (outRect) *outRect = CellRect{rect.left, p.outHeight - rect.bottom, rect.right, p.outHeight - rect.top};
    return 0;
}

int Booklet_Placement(BookletGeometry* g, const JobLayout* layout, const PageState* ps, WORD rx, WORD ry,
                      DWORD rightHand, DWORD bindRight, WORD page) {
    if (!g || !layout || !ps) return -1;
    const SheetLayout& d = ps->document;
    const SheetLayout& o = ps->output;
    dots(&g->docWidth, d.paperWidth, rx);
    dots(&g->docHeight, d.paperHeight, ry);
    dots(&g->docLeft, d.marginLeft, rx);
    dots(&g->docTop, d.marginTop, ry);
    dots(&g->docRight, d.marginLeft + d.printWidth, rx);
    dots(&g->docBottom, d.marginTop + d.printHeight, ry);
    dots(&g->outWidth, o.paperWidth, rx);
    dots(&g->outHeight, o.paperHeight, ry);
    dots(&g->outLeft, o.marginLeft, rx);
    dots(&g->outTop, o.marginTop, ry);
    dots(&g->outRight, o.marginLeft + o.printWidth, rx);
    dots(&g->outBottom, o.marginTop + o.printHeight, ry);
    g->landscapeSheet = ps->landscape;
    g->reserved = 0;
    g->resolutionX = rx;
    g->resolutionY = ry;
    dots(&g->bookletAdjust, ps->bookletAdjust, rx);
    g->rightHand = rightHand;
    g->bindRight = bindRight;
    g->rotate180 = ps->rotate180;
    g->bookletAdjustFlag = ps->bookletAdjustFlag;
    g->layoutLandscape = ps->layoutLandscape;
    g->shiftMode = ps->shiftMode;
    dots(&g->shiftX, ps->shiftX, rx);
    dots(&g->shiftY, ps->shiftY, ry);
    // The pages of a spread face each other: an odd page takes the alignment mirrored.
    static constexpr INT32 kMirrorLandscape[4] = {3, 2, 1, 0}, kMirrorPortrait[4] = {1, 0, 3, 2};
    const DWORD align = ps->nupAlign;
    g->alignment = 4;
    if (page % 2 == 0) {
        if (align <= 4) g->alignment = INT32(align);
    } else if (align < 4) {
        g->alignment = ps->layoutLandscape ? kMirrorLandscape[align] : kMirrorPortrait[align];
    }
    return 0;
}

int Booklet_PageTransform(PageMatrix* m, const BookletGeometry* g) {
    if (!m || !g) return -1;
    CellGeometry c{};
    if (g->landscapeSheet) {
        c.docWidth = g->docHeight, c.docHeight = g->docWidth;
        c.docLeft = g->docTop, c.docBottom = g->docRight, c.docRight = g->docBottom, c.docTop = g->docLeft;
    } else {
        c.docWidth = g->docWidth, c.docHeight = g->docHeight;
        c.docLeft = g->docLeft, c.docBottom = g->docBottom, c.docRight = g->docRight, c.docTop = g->docTop;
    }
    c.landscapeSheet = g->landscapeSheet;
    c.outWidth = g->outHeight;
    c.outHeight = g->outWidth;
    c.pagesPerSheet = 1;
    c.nupColumns = c.nupRows = 1;
    c.scalePercent = 100;
    c.layoutLandscape = g->layoutLandscape;
    c.nupAlign = g->alignment;
    c.shiftMode = g->shiftMode;
    c.shiftX = g->shiftX;
    c.shiftY = g->shiftY;
    c.rotate180 = g->rotate180;
    // The sheet lies turned a quarter; each page takes the half on its side of the fold.
    const float middle = (g->outTop + g->outBottom) / 2;
    c.outTop = g->outLeft;
    c.outBottom = g->outRight;
    if (g->rightHand) {
        c.outLeft = middle, c.outRight = g->outBottom, c.bindingEdge = 1;
    } else {
        c.outLeft = g->outTop, c.outRight = middle, c.bindingEdge = 2;
    }
    c.gutterFront = c.gutterBack = g->outHeight / 2 + g->bookletAdjust;
    c.gutterShrink = g->bookletAdjustFlag;
    PageMatrix r{};
    int rc = Nup_PageTransform(&r, &c, 1, 1, nullptr);
    if (rc) return rc;
    if (g->bindRight) {
        const PageMatrix turn{{-1, 0, 0, -1, c.outWidth, c.outHeight}};
        Xform_Concat(&r, &turn);
    }
    const PageMatrix quarter{{0, 1, -1, 0, c.outHeight, 0}};
    Xform_Concat(&r, &quarter);
    rc |= Matrix_ForPlacement(&r, m, nullptr, nullptr, c.docHeight, c.docLeft, c.docTop, c.outWidth);
    return rc;
}

int Poster_TileTransform(PageMatrix* m, const PosterTiles* t, int n) {
    if (!m || !t) return -1;
    const int across = t->across, down = t->down;
    if (n < 0 || n >= across * down) return -1;
    const int column = t->acrossFirst ? n % across : n / down;
    const int row = t->acrossFirst ? n / across : n % down;
    const int x = t->firstColumn + column * t->columnStep, y = t->firstRow + row * t->rowStep;
    if (x < 0 || y < 0) return -1;
    // The tile is found once more by walking the tiles in their order: a walk that ends
    // elsewhere means the order does not describe this grid.
    int cx = t->firstColumn, cy = t->firstRow;
    const auto passed = [](int v, int last, int step) { return step > 0 ? v > last : v < last; };
    for (int i = 0; i < n; ++i) {
        if (t->acrossFirst) {
            if (cx != t->lastColumn) {
                cx += t->columnStep;
            } else {
                cx = t->firstColumn;
                cy += t->rowStep;
                if (passed(cy, t->lastRow, t->rowStep)) return -1;
            }
        } else if (cy != t->lastRow) {
            cy += t->rowStep;
        } else {
            cy = t->firstRow;
            cx += t->columnStep;
            if (passed(cx, t->lastColumn, t->columnStep)) return -1;
        }
    }
    if (cx != x || cy != y) return -1;
    *m = t->base;
    m->m[4] -= float(x) * t->tileWidth;
    m->m[5] -= float(y) * t->tileHeight;
    return 0;
}
