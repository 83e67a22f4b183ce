// DrawTransparentBmp: a picture laid over a window's face with one colour left out, placed where
// another window (a placeholder control) lies.
#include <wingdi.h>
#include <winuser.h>

#include "ZantoUtilities.h"

namespace ZantoUtilities {

void DrawTransparentBmp(HDC dc, HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour,
                        int stretch) {
    RECT client = {0, 0, 0, 0}, outer = {0, 0, 0, 0}, place = {0, 0, 0, 0};
    (void)GetClientRect(window, &client);
    (void)GetWindowRect(window, &outer);
    (void)GetWindowRect(target, &place);
    // The window's top as its client area's: the caption and frame lie above it.
    outer.top = outer.bottom - (client.bottom - client.top);

    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAP size;
    ZeroMemory(&size, sizeof size);
    if (GetObjectW(bitmap, int(sizeof size), &size) != 0) {
        const int width = stretch != 0 ? place.right - place.left : size.bmWidth;
        const int height = stretch != 0 ? place.bottom - place.top : size.bmHeight;
        (void)TransparentBlt(dc, place.left - outer.left, place.top - outer.top, width, height, memory, 0, 0,
                             size.bmWidth, size.bmHeight, UINT(transparentColour));
    }
    (void)SelectObject(memory, previous);
    (void)DeleteDC(memory);
}

void DrawTransparentBmp(HWND window, HBITMAP bitmap, HWND target, unsigned long transparentColour, int stretch) {
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    DrawTransparentBmp(dc, window, bitmap, target, transparentColour, stretch);
    (void)ReleaseDC(window, dc);
}

}  // namespace ZantoUtilities
