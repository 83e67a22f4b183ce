// The frame and caption of top-level windows (nonclient.cpp): their layout for a window's
// styles and size, drawn, hit and given to WM_NCCALCSIZE by DefWindowProcW.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace plat::ui::detail {

// Where the parts of a window's non-client area lie, in the window's own coordinates (its
// top-left at 0, 0). An empty rectangle is a part the window has not.
struct FrameLayout {
    RECT window{};
    RECT client{};
    RECT caption{};  // the caption's coloured band, without the line below it
    RECT close{};    // the close box, with WS_SYSMENU
    RECT help{};     // the help box, with WS_EX_CONTEXTHELP beside WS_SYSMENU
    RECT menuBar{};  // the menu bar's band below the caption, with its line below it
    int frame = 0;   // the frame's width on each side
    int edge = 0;    // the client edge's width inside it
    bool dialogFrame = false;  // a raised 3D frame, else a plain line
};

// Whether a window of those styles has a non-client area: a top-level window with a caption,
// border or frame style, or a client edge.
bool framed(DWORD style, DWORD exStyle);
FrameLayout frameLayout(DWORD style, DWORD exStyle, int width, int height, bool menu = false);

// The items of a window's menu bar where they lie, in the window's own coordinates, each its
// text's width and a margin on either side, left to right along the band; empty for a window
// without a menu bar. Items past the band's end are left out: nobody could see them.
struct MenuBarItem {
    RECT rect{};
    std::u16string text;  // with its & marks
    UINT_PTR id = 0;      // of an item that opens no popup
    HMENU popup = nullptr;
    bool disabled = false;
    int position = 0;
};
std::vector<MenuBarItem> menuBarItems(HWND h);

// DefWindowProcW's parts: WM_NCPAINT's drawing into a DC whose origin is at the window's
// top-left, WM_NCHITTEST's answer for a point of the screen, WM_NCCALCSIZE's client for the
// window rectangle r (in the parent's coordinates; r becomes the client there).
void drawNonClient(HWND h, HDC dc);
LRESULT hitTest(HWND h, POINT screen);
void calcClient(HWND h, RECT& r);
// The DC a picture is drawing the window's non-client area into, or null: without a display the
// frame is drawn only into pictures.
HDC nonClientPictureDc(HWND h);

}  // namespace plat::ui::detail
