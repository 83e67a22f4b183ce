// The colour balance dialog (512, page index 26, a child dialog of the colour page): colour
// balance on or off, the colour chosen in a list, its light, medium and dark levels from -3 to +3,
// and a grid of 3 x 7 cells that draws the three levels as bars in the colour's tints.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_event.h"
#include "ctl_list.h"
#include "ctl_scroll.h"

inline constexpr INT32 kColorBalanceDialogId = 512, kColorBalancePageIndex = 26;
inline constexpr int kBalanceOnCheck = 1227, kBalanceColorList = 1228, kBalanceGrid = 2607;
inline constexpr int kGridRows = 3, kGridCells = 7;
// The cell controls of each row (light, medium, dark), cell 0 first.
inline constexpr int kGridCellIds[kGridRows][kGridCells] = {{1242, 1241, 1240, 1239, 1238, 1237, 1236},
                                                            {1249, 1248, 1247, 1246, 1245, 1244, 1243},
                                                            {1256, 1255, 1254, 1253, 1252, 1251, 1250}};

// The number of lit cells of a row for a level value: one more than the position of the lowest of
// the row's seven bits the value holds, 0 when it holds none.
[[nodiscard]] int ColorGrid_LitLength(UINT64 value, int row);
// The tint of a colour (0 black, 1 cyan, 2 magenta, 3 yellow) in a row; white for another colour.
[[nodiscard]] COLORREF ColorGrid_CellColor(UINT64 colour, int row);
// Draws one cell into the grid's device context: a one-pixel black border around the colour.
void ColorGrid_DrawCell(HWND dialog, HDC dc, int gridId, int cellId, COLORREF colour);

INT_PTR CALLBACK ColorBalanceDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The item handlers of the level fields and of the grid.
int ColorBalance_LevelHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int ColorGrid_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

// The level fields: a signed number of two characters, shown through the unit scale.
extern const EditItemExtra kBalanceLevelEdit;
extern const SpinDesc kBalanceLevelSpin;
// The colour list: the colours by their values.
extern const ListDescriptor kBalanceColourList;
