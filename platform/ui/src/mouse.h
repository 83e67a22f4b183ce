// The mouse's state behind capture, tracking and cursors (mouse.cpp), as the test API's moves
// and the window table reach it.
#pragma once

#include <windows.h>
#include <winuser.h>

namespace plat::ui::detail {

// The mouse has come to `client` of h (h's client coordinates) for `message` (WM_MOUSEMOVE or a
// button's): the cursor's place is set, the windows tracking it are told what they asked, and h
// gets WM_SETCURSOR unless a window has the capture. Answers the window the mouse message goes to
// (the capture's, else h) with the point in its client in `at`; null when that window is gone.
HWND mouseMovedTo(HWND h, POINT client, UINT message, LPARAM& at);
// The cursor put at a point of the screen, over no window of this process (the notification
// area's icons, which the shell draws).
void putMouseOnScreen(POINT screen);
// The resource id a cursor was loaded by (a system cursor's IDC_ value, a module cursor's
// integer name), 0 for another one or none.
WORD cursorResourceId(HCURSOR cursor);
// A window that goes loses the capture and its tracking. Called without the window table's lock.
void forgetMouseWindow(HWND h);

}  // namespace plat::ui::detail
