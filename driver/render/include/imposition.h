// Where a logical page lands on its sheet: the 2-D affine products, the geometry of a page and
// its sheet, the page-to-cell transform of pages per sheet (gutter, image shift, turn, scale,
// cell order, fit and alignment), the transform of a booklet half-sheet and of a poster tile.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "sheets.h"

// A page and its sheet in device dots; the pipeline fills it from its page state.
struct CellGeometry {
    float docWidth, docHeight;
    float docLeft, docBottom, docRight, docTop;
    float outWidth, outHeight;
    float outLeft, outBottom, outRight, outTop;
    BYTE rotate180;
    DWORD scaleOn;
    WORD scalePercent;
    DWORD landscapeSheet;
    DWORD reserved;
    DWORD layoutLandscape;
    DWORD duplexMode;
    DWORD nupOrder;
    SHORT pagesPerSheet;
    DWORD nupTurned;
    WORD nupColumns, nupRows;
    DWORD cellLandscape;
    INT32 bindingEdge;
    float gutterFront, gutterBack;
    DWORD gutterShrink;
    INT32 nupAlign;
    float marginLeft, marginRight, marginTop, marginBottom;
    DWORD shiftMode;
    float shiftX, shiftY;
};

// Left, bottom, right, top.
struct CellRect {
    float left, bottom, right, top;
};

// What the cell transform found, for the alignment step.
struct NupInfo {
    SHORT pagesPerSheet;
    DWORD order;
    DWORD layoutLandscape;
    WORD columns, rows;
    DWORD cellLandscape;
    DWORD orderState;  // 0..7
};

// One page of a booklet sheet, in dots.
struct BookletGeometry {
    float docWidth, docHeight;
    float docLeft, docBottom, docRight, docTop;
    DWORD landscapeSheet;
    float outWidth, outHeight;
    float outLeft, outBottom, outRight, outTop;
    DWORD reserved;
    WORD resolutionX, resolutionY;
    float bookletAdjust;
    DWORD rightHand;
    DWORD bindRight;
    BYTE rotate180;
    DWORD bookletAdjustFlag;
    DWORD layoutLandscape;
    DWORD shiftMode;
    float shiftX, shiftY;
    INT32 alignment;
};

// The tiles of a poster page: the whole page's matrix and the walk over its tiles.
struct PosterTiles {
    PageMatrix base;
    float tileWidth, tileHeight;
    WORD across, down;
    INT32 acrossFirst;
    SHORT firstColumn, lastColumn, lastRow, columnStep, firstRow, rowStep;
};

// The matrix products of the page transforms: a point (x, y) maps to (x a + y c + tx,
// x b + y d + ty); `out` = A then B.
int Matrix_Multiply(PageMatrix* out, const PageMatrix* a, const PageMatrix* b);
void Matrix_Translate(PageMatrix* m, float dx, float dy);
void Matrix_FlipY(PageMatrix* m);
// m then a half turn about the centre of a sheet of `width` by `height` dots.
void Matrix_Turn180(PageMatrix* m, float width, float height);
// The identity translated by (q, r), then translated by (0, p) and flipped, then `source`, then
// translated by (0, s) and flipped; the two unnamed arguments are not read. 0 or -1.
[[nodiscard]] int Matrix_ForPlacement(const PageMatrix* source, PageMatrix* result, const void* unused1,
                                      const void* unused2, float p, float q, float r, float s);

void Xform_Identity(PageMatrix* m);
void Xform_Copy(const PageMatrix* from, PageMatrix* to);
void Xform_CopyValues(const void* from, void* to);
// m becomes m followed by n.
void Xform_Concat(PageMatrix* m, const PageMatrix* n);
int Xform_Product(PageMatrix* out, const PageMatrix* m, const PageMatrix* n);
void Xform_TurnLeft(PageMatrix* m, const CellRect* rect);
void Xform_TurnRight(PageMatrix* m, const CellRect* rect);

// `cell` counts from 1, `side` is 1 (front) or 2 (back); `outRect` (may be null) gets the cell
// with its bottom and top measured from the bottom of the output paper. 0 or -1.
[[nodiscard]] int Nup_PageTransform(PageMatrix* m, const CellGeometry* geometry, int cell, int side, CellRect* outRect);
[[nodiscard]] int Nup_CellTransform(PageMatrix* m, const CellGeometry* geometry, int cell, float scale, CellRect* rect,
                                    NupInfo* info);
void Nup_CellOffset(PageMatrix* m, const CellGeometry* geometry, float scale, int side, const CellRect* rect,
                    const NupInfo* info);
float Nup_FitScale(const CellGeometry* geometry, const NupInfo* info, const CellRect* rect);
void Gutter_Apply(CellGeometry* geometry, int side);
// The cell order for a count of pages a side, an order setting and turned cells (0..7).
DWORD Nup_OrderState(SHORT pagesPerSheet, DWORD order, DWORD cellLandscape);
[[nodiscard]] int Side_IsSelected(DWORD kind, DWORD parity);

[[nodiscard]] int Booklet_Placement(BookletGeometry* g, const JobLayout* jobLayout, const PageState* pageState,
                                    WORD resolutionX, WORD resolutionY, DWORD rightHand, DWORD bindRight, WORD page);
[[nodiscard]] int Booklet_PageTransform(PageMatrix* m, const BookletGeometry* g);
[[nodiscard]] int Poster_TileTransform(PageMatrix* m, const PosterTiles* tiles, int tile);
