// What the property sheet shows the user's side (ui_testing.cpp): where its tabs lie and which
// window is which of its buttons.
#pragma once

#include <windows.h>
#include <winuser.h>

namespace plat::ui::detail {

// The tab of page `index` in the sheet's client area; false for a window that is no sheet, a
// wizard (which has no tabs) or an index past the pages.
[[nodiscard]] bool sheetTabRect(HWND sheet, int index, RECT& out);
// The sheet's button for a PSBTN_* code; null when the sheet has none.
HWND sheetButtonOf(HWND sheet, int psbtn);

}  // namespace plat::ui::detail
