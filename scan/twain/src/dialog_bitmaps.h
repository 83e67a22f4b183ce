// Resource bitmaps on the source's dialogs: drawn at their own size with magenta as the
// transparent colour, so that the dialog's background shows through.
#pragma once

#include <windows.h>
#include <wingdi.h>

namespace twainsource {

constexpr COLORREF kTransparentColour = RGB(255, 0, 255);

// Draws bitmap `id` of `module` with its top-left corner at (x, y); false when it cannot be loaded
// or drawn.
bool DrawBitmap(HDC dc, int x, int y, HMODULE module, int id);

}  // namespace twainsource
