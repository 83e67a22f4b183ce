// What the sheet end draws on its own after the whole-sheet transform: the corner and edge
// marks of a poster tile and the frames around the cells of a side, with the pens they take.
#pragma once

#include <windows.h>

struct DrvPdev;

// The marks' pen: a quarter point wide from the two widths in dots, round joins and caps,
// dashed by resolution / 15 and resolution / 60 dots, black on a null brush.
[[nodiscard]] int Marks_SetPen(DrvPdev* pdev, LONG wx, LONG wy);
// The frames' pen, solid; also switches the transform cache off (its old value into
// `cacheOut`), clips to the page and gives the half pen widths.
[[nodiscard]] int Frames_SetPen(DrvPdev* pdev, LONG* hxOut, LONG* hyOut, DWORD* cacheOut);
// One line in dots: 0, or -1.
[[nodiscard]] int Marks_Line(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
// The twelve marks of the current tile inside the output sheet's printable area: 0, or -1.
[[nodiscard]] int Marks_DrawPoster(DrvPdev* pdev);
// Frames around cells 0 .. count - 1 of the side, whose rectangles in dots (left, bottom,
// right, top) the placement gave (`cells`, count entries): 0, or -1.
[[nodiscard]] int Frames_Draw(DrvPdev* pdev, DWORD count, const LONG (*cells)[4]);
// How many cells of the current side get a frame: its logical pages, less the stamp or
// job-data page that ended it.
[[nodiscard]] DWORD Frames_SideCount(const DrvPdev* pdev);
