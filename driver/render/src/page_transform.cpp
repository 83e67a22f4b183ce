// Page placement: each logical page is drawn in its own downward coordinates and carried onto
// its sheet by one matrix, the cell placement wrapped between the document's and the output
// sheet's flips.
#include "page_transform.h"

namespace {

constexpr PageMatrix kIdentity{{1, 0, 0, 1, 0, 0}};

void dots(float* out, int tenths, WORD resolution) {
    // Without a resolution there is no way to dots: the value stays as the caller had it.
    if (resolution) *out = float(tenths) * float(resolution) / 254.0f;
}

// A sheet record's paper and printable rectangle; `turned` exchanges the axes.
void sheet(const SheetLayout& r, bool turned, WORD across, WORD down, float* width, float* height, float* left,
           float* bottom, float* right, float* top) {
    const int w = turned ? r.paperHeight : r.paperWidth, h = turned ? r.paperWidth : r.paperHeight;
    const int x = turned ? r.offsetY : r.offsetX, y = turned ? r.offsetX : r.offsetY;
    const int pw = turned ? r.printHeight : r.printWidth, ph = turned ? r.printWidth : r.printHeight;
    dots(width, w, across);
    dots(height, h, down);
    dots(left, x, across);
    dots(top, y, down);
    dots(bottom, y + ph, down);
    dots(right, x + pw, across);
}

// The cell matrix of a built geometry: to the document's printable corner, up within the
// document, the placement, and down again within the output sheet.
int forGeometry(PageMatrix* out, const CellGeometry& g, int cell, int side, CellRect* rect) {
    PageMatrix placed{};
    if (Nup_PageTransform(&placed, &g, cell + 1, side + 1, rect)) return -1;
    PageMatrix m = kIdentity;
    Matrix_Translate(&m, g.docLeft, g.docTop);
    PageMatrix up = kIdentity;
    Matrix_Translate(&up, 0, g.docHeight);
    Matrix_FlipY(&up);
    PageMatrix down = kIdentity;
    Matrix_Translate(&down, 0, g.outHeight);
    Matrix_FlipY(&down);
    if (Matrix_Multiply(&m, &m, &up) || Matrix_Multiply(&m, &m, &placed) || Matrix_Multiply(&m, &m, &down)) return -1;
    *out = m;
    return 0;
}

bool validCell(int cell, int side) { return cell >= 0 && cell < kCellLimit && (side == 0 || side == 1); }

// The page state with the output sheet over the document sheet, as the sheet-wide transforms
// see it.
PageState onOutput(const PageState& s) {
    PageState c = s;
    c.document = c.output;
    return c;
}

// Moves the output sheet's printable rectangle by (dx, dy) dots, or by (dy, dx) turned: the
// origin of a mark or of the drawing moves with it.
void moveOutput(CellGeometry* g, LONG dx, LONG dy, int rotated) {
    const float across = float(rotated ? dy : dx);
    const float down = rotated ? float(dx) : -float(dy);
    g->outLeft += across, g->outRight += across;
    g->outTop += down, g->outBottom += down;
}

}  // namespace

void Geometry_FromPageState(CellGeometry* g, const PageState* s, WORD rx, WORD ry) {
    if (!g || !s) return;
    const bool turned = s->landscape != 0;
    sheet(s->document, turned, rx, ry, &g->docWidth, &g->docHeight, &g->docLeft, &g->docBottom, &g->docRight,
          &g->docTop);
    sheet(s->output, false, rx, ry, &g->outWidth, &g->outHeight, &g->outLeft, &g->outBottom, &g->outRight,
          &g->outTop);
    const WORD sideways = turned ? ry : rx, upright = turned ? rx : ry;
    dots(&g->marginLeft, s->document.marginLeft, sideways);
    dots(&g->marginRight, s->document.marginRight, sideways);
    dots(&g->marginTop, s->document.marginTop, upright);
    dots(&g->marginBottom, s->document.marginBottom, upright);
    dots(&g->gutterFront, s->gutterFront, rx);
    dots(&g->gutterBack, s->gutterBack, rx);
    dots(&g->shiftX, s->shiftX, rx);
    dots(&g->shiftY, s->shiftY, ry);
    g->rotate180 = s->rotate180;
    g->scaleOn = s->scaleOn;
    g->scalePercent = s->scalePercent;
    g->landscapeSheet = s->landscape;
    g->reserved = 0;
    g->layoutLandscape = s->layoutLandscape;
    g->duplexMode = s->duplexMode;
    g->nupOrder = s->nupOrder;
    g->pagesPerSheet = SHORT(s->pagesPerSheet);
    g->nupTurned = s->nupTurned;
    g->nupColumns = s->nupColumns;
    g->nupRows = s->nupRows;
    g->cellLandscape = s->cellLandscape;
    g->bindingEdge = INT32(s->bindingEdge);
    g->gutterShrink = s->gutterShrink;
    g->nupAlign = INT32(s->nupAlign);
    g->shiftMode = s->shiftMode;
}

int Matrix_ForCell(PageMatrix* matrix, const PageState* s, WORD rx, WORD ry, int cell, int side) {
    if (!matrix || !s || !validCell(cell, side)) return -1;
    CellGeometry g{};
    Geometry_FromPageState(&g, s, rx, ry);
    return forGeometry(matrix, g, cell, side, nullptr);
}

int Page_CellMatrix(DrvPdev* pdev, PageMatrix* matrix) {
    if (!pdev) return -1;
    return Matrix_ForCell(matrix, &pdev->pageState, pdev->resolutionX, pdev->resolutionY,
                          pdev->counters.pagesOnSide, pdev->counters.sidesOnSheet);
}

int Cell_GetRect(LONG rect[4], const PageState* s, WORD rx, WORD ry, int cell, int side) {
    if (!rect || !s || !validCell(cell, side)) return -1;
    CellGeometry g{};
    Geometry_FromPageState(&g, s, rx, ry);
    PageMatrix unused{};
    CellRect r{};
    if (forGeometry(&unused, g, cell, side, &r)) return -1;
    rect[0] = LONG(r.left), rect[1] = LONG(r.bottom), rect[2] = LONG(r.right), rect[3] = LONG(r.top);
    return 0;
}

int Cell_GetRectForCurrent(DrvPdev* pdev, LONG rect[4], int cell) {
    if (!pdev) return -1;
    return Cell_GetRect(rect, &pdev->pageState, pdev->resolutionX, pdev->resolutionY, cell,
                        pdev->counters.sidesOnSheet);
}

int Matrix_ForWholeSheet(DrvPdev* pdev, PageMatrix* matrix) {
    if (!pdev || !matrix) return -1;
    PageState c = onOutput(pdev->pageState);
    c.landscape = 0;
    c.rotate180 = 0;
    c.scaleOn = 0;
    c.nupOrder = c.nupTurned = c.layoutLandscape = c.cellLandscape = c.bindingEdge = 0;
    c.nupAlign = c.shiftMode = 0;
    c.shiftX = c.shiftY = 0;
    c.document.marginLeft = c.document.marginRight = c.document.marginTop = c.document.marginBottom = 0;
    c.scalePercent = 100;
    c.pagesPerSheet = c.nupColumns = c.nupRows = 1;
    return Matrix_ForCell(matrix, &c, pdev->resolutionX, pdev->resolutionY, 1, 1);
}

int Matrix_ForPosterMarks(DrvPdev* pdev, PageMatrix* matrix, LONG dx, LONG dy, int rotated) {
    if (!pdev || !matrix) return -1;
    const int cell = pdev->counters.pagesOnSide, side = pdev->counters.sidesOnSheet;
    if (!validCell(cell, side)) return -1;
    PageState c = onOutput(pdev->pageState);
    c.landscape = rotated ? 1 : 0;
    c.rotate180 = 0;
    c.scaleOn = c.nupOrder = c.bindingEdge = 0;
    c.scalePercent = 100;
    c.pagesPerSheet = 1;
    c.document.marginLeft = c.document.marginRight = c.output.offsetX;
    c.document.marginTop = c.document.marginBottom = c.output.offsetY;
    CellGeometry g{};
    Geometry_FromPageState(&g, &c, pdev->resolutionX, pdev->resolutionY);
    moveOutput(&g, dx, dy, rotated);
    return forGeometry(matrix, g, cell, side, nullptr);
}

int Matrix_ForOrigin(DrvPdev* pdev, PageMatrix* matrix, LONG x, LONG y, int rotated) {
    if (!pdev || !matrix) return -1;
    const PageState& s = pdev->pageState;
    const int side = pdev->counters.sidesOnSheet;
    if (!validCell(0, side)) return -1;
    PageState c = onOutput(s);
    c.document.marginLeft = c.document.marginRight = s.output.offsetX;
    c.document.marginTop = c.document.marginBottom = s.output.offsetY;
    c.rotate180 = 0;
    c.scaleOn = c.nupOrder = c.nupTurned = c.bindingEdge = c.shiftMode = 0;
    c.scalePercent = 100;
    c.pagesPerSheet = c.nupColumns = c.nupRows = 1;
    c.landscape = c.layoutLandscape = c.cellLandscape = rotated ? 1 : 0;
    CellGeometry g{};
    Geometry_FromPageState(&g, &c, pdev->resolutionX, pdev->resolutionY);
    moveOutput(&g, x, y, rotated);
    PageMatrix m{};
    if (forGeometry(&m, g, 0, side, nullptr)) return -1;
    float width = 0, height = 0;
    dots(&width, s.output.paperWidth, pdev->resolutionX);
    dots(&height, s.output.paperHeight, pdev->resolutionY);
    const bool booklet = pdev->jobLayout.booklet != 0;
    // The drawing turns with the page it draws on: a booklet page, a page turned by its own
    // setting, and the second turn of a booklet bound on the right.
    if (booklet && !rotated) Matrix_Turn180(&m, width, height);
    if (!booklet && s.pagesPerSheet == 1 && Side_IsSelected(s.rotate180, rotated ? 1 : 0))
        Matrix_Turn180(&m, width, height);
    if (booklet && s.bookletBinding == 2) Matrix_Turn180(&m, width, height);
    *matrix = m;
    return 0;
}

int Sheet_IsRotated(const DrvPdev* pdev) {
    if (!pdev) return 0;
    const PageState& s = pdev->pageState;
    const bool booklet = pdev->jobLayout.booklet != 0;
    const bool r = booklet ? s.layoutLandscape != 0 : s.landscape != 0;
    bool b;
    if (s.nupTurned) b = !s.layoutLandscape;
    else if (s.pagesPerSheet == 1) b = r;
    else b = s.layoutLandscape != 0;
    return (booklet ? !b : b) ? 1 : 0;
}

int Poster_TileOrder(PosterTiles* t) {
    if (!t) return -1;
    const float* m = t->base.m;
    const auto one = [](float p, float q) { return (p != 0) != (q != 0); };
    if (!one(m[0], m[1]) || !one(m[2], m[3])) return -1;
    t->acrossFirst = 1;
    t->columnStep = t->rowStep = 1;
    const bool upright = (m[0] > 0 && m[3] > 0) || (m[0] < 0 && m[3] < 0);
    // A page turned a quarter runs its tiles down the sheet, from the last row up.
    if (!upright && ((m[1] > 0 && m[2] < 0) || (m[1] < 0 && m[2] > 0))) {
        t->rowStep = -1;
        t->acrossFirst = 0;
    }
    t->firstColumn = 0;
    t->lastColumn = SHORT(t->across - 1);
    if (t->rowStep == 1) {
        t->firstRow = 0;
        t->lastRow = SHORT(t->down - 1);
    } else {
        t->firstRow = SHORT(t->down - 1);
        t->lastRow = 0;
    }
    return t->firstRow >= 0 && t->lastColumn >= 0 ? 0 : -1;
}

int Poster_Geometry(const PageState* s, WORD rx, WORD ry, PosterTiles* t) {
    if (!s || !t) return -1;
    if (s->posterAcross < 1 || s->posterDown < 1) return -1;
    t->across = WORD(s->posterAcross);
    t->down = WORD(s->posterDown);
    PageState big = *s;
    SheetLayout& o = big.output;
    const DWORD w = DWORD(o.printWidth) * t->across, h = DWORD(o.printHeight) * t->down;
    const DWORD pw = w + 2u * o.offsetX, ph = h + 2u * o.offsetY;
    // The whole poster must still be a sheet the records can hold.
    if (pw > 0xFFFF || ph > 0xFFFF) return -1;
    o.printWidth = WORD(w), o.printHeight = WORD(h);
    o.paperWidth = WORD(pw), o.paperHeight = WORD(ph);
    if (Matrix_ForCell(&t->base, &big, rx, ry, 0, 0)) return -1;
    t->tileWidth = t->tileHeight = 0;
    dots(&t->tileWidth, s->output.printWidth, rx);
    dots(&t->tileHeight, s->output.printHeight, ry);
    return Poster_TileOrder(t);
}
