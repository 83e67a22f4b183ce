// What the bars of a main window share (toolbar, rebar, status bar) and what the test API and the
// picture manifest read of them beyond their messages.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace plat::ui::detail {

// A bar without CCS_NORESIZE as its messages keep it: its parent's width and `height` high, at
// the top of the parent's client (CCS_BOTTOM: at its bottom); CCS_NOPARENTALIGN keeps its place
// and width, CCS_NOMOVEY its top. Nothing is moved when it is there already.
void alignBarToParent(HWND bar, int height, bool bottomByDefault);

// A toolbar's buttons where they lie in its client, in order (toolbar.cpp).
struct ToolbarButtonView {
    RECT rect{};
    int command = 0;
    bool separator = false;
    bool enabled = false;
    bool hidden = false;
    bool splitArrow = false;  // a part of its own that drops the menu: arrow, beside the face
    RECT face{};
    RECT arrow{};
    bool dropDown = false;
};
std::vector<ToolbarButtonView> toolbarButtons(HWND toolbar);
HWND toolbarTooltip(HWND toolbar);

// A status bar's panes where they lie in its client with their texts: the one simple pane while
// it is simple, else its parts (controls_statusbar.cpp).
struct StatusPaneView {
    RECT rect{};
    std::u16string text;
};
std::vector<StatusPaneView> statusPanes(HWND bar);

}  // namespace plat::ui::detail
