// When held pages are replayed and in which order: booklets imposed two pages a side once
// their pages (or a signature of them) are known, a poster page once per tile, and the whole
// document once per copy the driver makes, with its cover sheets.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "imposition.h"

// A place of a booklet side that no page fills.
inline constexpr int kBookletBlank = -100;

// Booklet arithmetic; page numbers count within the held pages.
[[nodiscard]] int Booklet_SideCount(int first, int last, DWORD coverAlone);
[[nodiscard]] int Booklet_PageAt(int first, int last, int side, DWORD binding, int rightSide, int fromOutside,
                                 DWORD coverAlone);
// 1 when the pages first..last fill a signature of `sheets` sheets, else 2.
[[nodiscard]] int Booklet_SignatureComplete(int first, int last, WORD sheets, DWORD coverAlone);
struct PageRange {
    int first, last;
};
// The number of signatures; with `ranges` (room for that many) their pages.
[[nodiscard]] int Booklet_SplitSignatures(int count, DWORD reverse, WORD sheets, PageRange* ranges);

[[nodiscard]] int Booklet_PrintRange(DrvPdev* pdev, int first, int last);
[[nodiscard]] int Booklet_PrintHeld(DrvPdev* pdev);
[[nodiscard]] int Booklet_PrintIfHeld(DrvPdev* pdev);
[[nodiscard]] int Booklet_EndSheet(DrvPdev* pdev);

[[nodiscard]] int Poster_ReplayPage(DrvPdev* pdev, WORD page);
[[nodiscard]] int Poster_ReplayTile(DrvPdev* pdev, const PosterTiles* tiles, WORD page, int tile);
[[nodiscard]] int Poster_EndSheet(DrvPdev* pdev);
// The marks at the end of a poster page with overlap: noted in the page being recorded, so that
// each tile's replay draws them there, or drawn at once when the page goes out as it is.
[[nodiscard]] int Poster_FinishSheet(DrvPdev* pdev);
// The marks of the tile on the side being written, under their own transform.
[[nodiscard]] int Poster_DrawMarks(DrvPdev* pdev);

// The whole-sheet transform and the frames around the cells of the side that ends.
[[nodiscard]] int Sheet_DrawFrames(DrvPdev* pdev);

// The held document once per copy the driver makes, in its order, with its cover sheets.
[[nodiscard]] int HeldReplay_All(DrvPdev* pdev);
[[nodiscard]] int HeldReplay_Copies(DrvPdev* pdev);

// Form creation: the held page, without job wrapper or session, into the form file (which the
// writer opens and closes itself unless escape 0x502B said otherwise). A form that cannot be
// written whole is removed and the result is -1.
[[nodiscard]] int HeldReplay_WriteFormFile(DrvPdev* pdev);
[[nodiscard]] int HeldReplay_FormBody(DrvPdev* pdev);
