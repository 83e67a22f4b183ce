// How the standard controls draw themselves into a device context of the graphics engine (a
// memory bitmap's): plain frames, marks and their text in the control's font, in the control's
// client coordinates. Without a display a control draws only when it is handed a DC (WM_PAINT or
// WM_PRINTCLIENT with the DC in wParam); otherwise there is nothing to draw into.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <string>
#include <vector>

namespace plat::ui::detail {

HDC paintTarget(UINT msg, WPARAM wParam);

void paintButton(HWND h, HDC dc, DWORD type, UINT state, HFONT font);
void paintEdit(HWND h, HDC dc, const std::u16string& shown, HFONT font);
void paintStatic(HWND h, HDC dc, DWORD style, const std::u16string& text, HFONT font);
void paintList(HWND h, HDC dc, const std::vector<std::u16string>& texts, const std::vector<bool>& selected, int top,
               int itemHeight, HFONT font);
void paintCombo(HWND h, HDC dc, const std::u16string& text, HFONT font);
// An owner-drawn list box's items from `top`, or an owner-drawn combo box's field (`combo`: item
// `top` alone, the selected one; none when it is -1), each drawn by the parent through
// WM_DRAWITEM on the control's background.
struct OwnerItem {
    ULONG_PTR data;
    bool selected;
};
void paintOwnerItems(HWND h, HDC dc, bool combo, const std::vector<OwnerItem>& items, int top, int itemHeight,
                     HFONT font);
void paintScrollBar(HWND h, HDC dc, bool vertical, int min, int max, UINT page, int pos);

// Where a trackbar's channel and thumb lie along its length, in client pixels; the thumb covers
// [thumbStart, thumbEnd).
struct TrackbarGeometry {
    int channelStart;
    int channelEnd;
    int thumbStart;
    int thumbEnd;
};
TrackbarGeometry trackbarGeometry(const RECT& client, bool vertical, int min, int max, int pos);

void paintUpDown(HWND h, HDC dc, bool horizontal);
void paintTrackbar(HWND h, HDC dc, bool vertical, int min, int max, int pos, const std::vector<int>& tics);
void paintProgress(HWND h, HDC dc, bool vertical, int low, int high, int pos);

}  // namespace plat::ui::detail
