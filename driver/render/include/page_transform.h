// The page transforms of the pipeline: the cell geometry of the page state in dots, the matrix
// of a page's cell composed into the sheet's downward coordinates, the whole-sheet, poster-mark
// and drawing-origin transforms, whether a sheet lies turned, and the tiles of a poster page.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "imposition.h"
#include "sheets.h"

inline constexpr int kCellLimit = 32;

// The page state's lengths (tenths of a millimetre) in dots at the given resolutions; a
// resolution of 0 leaves the members it would convert as they were.
void Geometry_FromPageState(CellGeometry* geometry, const PageState* pageState, WORD resolutionX, WORD resolutionY);
// The transform of `cell` (from 0, below 32) on `side` (0 front, 1 back); 0 or -1.
[[nodiscard]] int Matrix_ForCell(PageMatrix* matrix, const PageState* pageState, WORD resolutionX, WORD resolutionY,
                                 int cell, int side);
// The current cell of the current side.
[[nodiscard]] int Page_CellMatrix(DrvPdev* pdev, PageMatrix* matrix);
// The cell's rectangle in dots: left, bottom, right, top, the bottom and top measured from the
// bottom of the output paper.
[[nodiscard]] int Cell_GetRect(LONG rect[4], const PageState* pageState, WORD resolutionX, WORD resolutionY, int cell,
                               int side);
[[nodiscard]] int Cell_GetRectForCurrent(DrvPdev* pdev, LONG rect[4], int cell);
[[nodiscard]] int Matrix_ForWholeSheet(DrvPdev* pdev, PageMatrix* matrix);
[[nodiscard]] int Matrix_ForPosterMarks(DrvPdev* pdev, PageMatrix* matrix, LONG dx, LONG dy, int rotated);
// The transform of the drawing-origin escape: the origin (dots) at (x, y) of the output sheet.
[[nodiscard]] int Matrix_ForOrigin(DrvPdev* pdev, PageMatrix* matrix, LONG x, LONG y, int rotated);
// 1 when the drawing-origin escapes exchange their axes.
[[nodiscard]] int Sheet_IsRotated(const DrvPdev* pdev);
// The tiles of a poster page from a copy of the page state with the page's setup; 0 or -1.
[[nodiscard]] int Poster_Geometry(const PageState* pageStateCopy, WORD resolutionX, WORD resolutionY,
                                  PosterTiles* tiles);
// The walk over the tiles from the base matrix's turn; 0, or -1 for a matrix not on the axes.
[[nodiscard]] int Poster_TileOrder(PosterTiles* tiles);
