// Where a bar without CCS_NORESIZE puts itself in its parent.
#include "bars.h"

#include <commctrl.h>

namespace plat::ui::detail {

void alignBarToParent(HWND bar, int height, bool bottomByDefault) {
    const DWORD style = DWORD(GetWindowLongW(bar, GWL_STYLE));
    if (style & CCS_NORESIZE) return;
    HWND parent = GetParent(bar);
    RECT area{};
    if (!parent || !GetClientRect(parent, &area)) return;
    RECT now{};
    (void)GetWindowRect(bar, &now);
    (void)MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);  // in the parent's client
    const DWORD align = style & CCS_BOTTOM;
    const bool bottom = align == CCS_BOTTOM || (bottomByDefault && align != CCS_TOP);
    int y = bottom ? area.bottom - height : 0;
    if (style & (CCS_NOPARENTALIGN | CCS_NOMOVEY)) y = now.top;
    const int x = (style & CCS_NOPARENTALIGN) ? now.left : 0;
    const int width = (style & CCS_NOPARENTALIGN) ? now.right - now.left : area.right;
    if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height) return;
    (void)SetWindowPos(bar, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);  // the bar's own place
}

}  // namespace plat::ui::detail
