// The pieces of drawing the header and the list view share: plain fills, frames and text clipped
// to a cell, in black on white as the standard controls draw.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <string>

namespace plat::ui::detail {

void fillCell(HDC dc, const RECT& r, COLORREF colour);
void frameCell(HDC dc, const RECT& r);
// Text from x, centred on the rectangle's height and clipped to it, in the colour given.
void textInCell(HDC dc, int x, const RECT& r, const std::u16string& s, HFONT font, COLORREF colour);
// How wide text of the font is, in pixels.
int textWidthOf(HFONT font, const std::u16string& s);

}  // namespace plat::ui::detail
