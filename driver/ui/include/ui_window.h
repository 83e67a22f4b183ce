// Windows the driver makes itself: the tooltip control and the pictures' static children.
#pragma once

#include <windows.h>

// CreateWindowExW for the driver module; null with the creation's last error on failure.
HWND Win_CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
