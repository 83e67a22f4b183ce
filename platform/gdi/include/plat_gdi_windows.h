// How the graphics layer reaches the windows of the window layer above it: GetDC and ReleaseDC
// of a window are the window layer's, which registers them once it is loaded.
#pragma once

#include <windows.h>

namespace plat::gdi {

// A DC over the window's client (null for a window it does not know), and giving one back
// (false for a DC it did not hand out).
using WindowDcGet = HDC (*)(HWND window);
using WindowDcRelease = bool (*)(HWND window, HDC dc);
WINBASEAPI void setWindowDcs(WindowDcGet get, WindowDcRelease release);
// Makes a DC answer as the screen's (its compatible and device-independent bitmaps are the
// screen's) or not; the answer is what it was before, false for a DC that is not one.
WINBASEAPI bool setScreenDc(HDC dc, bool screen);

}  // namespace plat::gdi
