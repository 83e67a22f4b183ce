// Windows the driver makes itself: the tooltip control and the pictures' static children.
#pragma once

#include <windows.h>

// CreateWindowExW with the module's activation context active (module_actctx.h); null on failure, with
// the creation's last error, or the activation's when the context could not be activated.
HWND Win_CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
