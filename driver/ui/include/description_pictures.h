// The pictures the driver description carries itself: the one the property sheets draw (control
// 1217, named by entry 1) and the one picture 3852 shows and is sized to (entry 40).
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "picture_controls.h"

struct SheetState;

// The description's own picture of control 1217 as a one-bitmap set at 0, 0 into *bitmaps
// (null first). 0; 2 without memory; 6 without the control, its device context, the
// description's picture or its bitmap.
[[nodiscard]] int Bitmap_FromDescription(HINSTANCE resources, HWND dialog, HWND control, int controlId,
                                         SheetState* state, BitmapSetEntry** bitmaps, HPALETTE* palette);
// The provider of picture 3852: the description's picture of entry 40 made for the control into
// a new set (the caller's on success, nothing kept on failure). Bitmap_FromDescription's results.
[[nodiscard]] int Picture_FromDescription(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                                          HPALETTE* palette);
// Its kind-14 descriptor: that provider over the button face.
extern const PictureSpec kPictureDescription;
// The handler of picture 3852: at WM_INITDIALOG the control takes the width and height of the
// description's picture of entry 40 (keeping its place and z-order); then the kind handler,
// whose result it returns.
int PictureSize_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
