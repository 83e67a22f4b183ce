// What setupmain's screens paint the same way: the window-coloured ground of their text boxes
// and a banner stretched into its owner-drawn picture.
#pragma once

#include <windows.h>
#include <winuser.h>
#include <wingdi.h>

// One brush of the window colour for every screen, made on first use.
HBRUSH ScreenWindowBrush();

// The banner stretched over the item's whole rectangle; false when there is none to draw.
bool StretchBannerInto(const DRAWITEMSTRUCT* item, HBITMAP banner);
