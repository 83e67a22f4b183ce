// The user's side of the bars: toolbar buttons clicked, their tooltips read, status panes read.
#include "plat_ui_testing.h"

#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include "bars.h"
#include "ui_state.h"

namespace plat::ui::testing {

bool clickToolbarButton(HWND toolbar, int command, bool arrow) {
    for (const detail::ToolbarButtonView& b : detail::toolbarButtons(toolbar)) {
        if (b.separator || b.command != command) continue;
        if (!b.enabled || b.hidden) return false;
        if (arrow && !b.splitArrow) return false;  // a button without an arrow part of its own
        const RECT part = arrow ? b.arrow : b.face;
        return clickAt(toolbar, (part.left + part.right) / 2, (part.top + part.bottom) / 2);
    }
    return false;
}

std::u16string toolbarButtonTip(HWND toolbar, int command) {
    HWND tip = detail::toolbarTooltip(toolbar);
    if (!tip || !IsWindow(tip)) return {};
    WCHAR text[1024] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = toolbar;
    ti.uId = UINT_PTR(command);
    ti.lpszText = text;
    (void)SendMessageW(tip, TTM_GETTEXTW, WPARAM(1024), reinterpret_cast<LPARAM>(&ti));  // the text is in `text`
    return text;
}

std::u16string statusPaneText(HWND bar, int pane) {
    const std::vector<detail::StatusPaneView> panes = detail::statusPanes(bar);
    return pane >= 0 && size_t(pane) < panes.size() ? panes[size_t(pane)].text : std::u16string();
}

}  // namespace plat::ui::testing
