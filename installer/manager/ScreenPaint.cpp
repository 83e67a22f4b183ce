#include "ScreenPaint.h"

HBRUSH ScreenWindowBrush() {
    static HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    return brush;
}

bool StretchBannerInto(const DRAWITEMSTRUCT* item, HBITMAP banner) {
    BITMAP info{};
    if (!item || !banner || !GetObjectW(banner, sizeof info, &info)) return false;
    HDC memory = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(memory, banner);
    const int mode = SetStretchBltMode(item->hDC, COLORONCOLOR);
    StretchBlt(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right - item->rcItem.left,
               item->rcItem.bottom - item->rcItem.top, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SetStretchBltMode(item->hDC, mode);
    SelectObject(memory, old);
    DeleteDC(memory);
    return true;
}
