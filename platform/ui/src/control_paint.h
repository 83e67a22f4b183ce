// How the standard controls draw themselves into a device context of the graphics engine (a
// memory bitmap's): plain frames, marks and their text in the control's font, in the control's
// client coordinates. Without a display a control draws only when it is handed a DC (WM_PAINT or
// WM_PRINTCLIENT with the DC in wParam); otherwise there is nothing to draw into.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace plat::ui::detail {

HDC paintTarget(UINT msg, WPARAM wParam);

void paintButton(HWND h, HDC dc, DWORD type, UINT state, HFONT font);
void paintEdit(HWND h, HDC dc, const std::u16string& shown, HFONT font);
void paintStatic(HWND h, HDC dc, DWORD style, const std::u16string& text, HFONT font);
void paintList(HWND h, HDC dc, const std::vector<std::u16string>& texts, const std::vector<bool>& selected, int top,
               int itemHeight, HFONT font);
void paintCombo(HWND h, HDC dc, const std::u16string& text, HFONT font);
void paintScrollBar(HWND h, HDC dc, bool vertical, int min, int max, UINT page, int pos);

}  // namespace plat::ui::detail
