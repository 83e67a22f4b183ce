// How the standard controls draw themselves into a device context of the graphics engine (a
// memory bitmap's): plain frames, marks and their text in the control's font, in the control's
// client coordinates. A control draws into the DC WM_PRINTCLIENT (or WM_PAINT) brings in wParam,
// else, for the loop's WM_PAINT, into BeginPaint's.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <string>
#include <vector>

#include "ui_state.h"

namespace plat::ui::detail {

// The DC a control draws into for WM_PAINT or WM_PRINTCLIENT: the one in wParam, else (a
// WM_PAINT of the loop) BeginPaint's, given back with EndPaint when the drawing ends.
class PaintTarget {
public:
    PaintTarget(HWND h, UINT msg, WPARAM wParam) : h_(h), dc_(reinterpret_cast<HDC>(wParam)) {
        if (msg == WM_PAINT && !dc_) {
            dc_ = BeginPaint(h, &ps_);
            began_ = dc_ != nullptr;
        }
    }
    ~PaintTarget() {
        if (began_) (void)EndPaint(h_, &ps_);  // BeginPaint's own DC: it goes back
    }
    PaintTarget(const PaintTarget&) = delete;
    PaintTarget& operator=(const PaintTarget&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND h_;
    HDC dc_;
    PAINTSTRUCT ps_{};
    bool began_ = false;
};

// A DC's selections for one drawing (the font when there is one, no brush, the black pen,
// transparent black text), put back when it ends.
class Pen {
public:
    Pen(HDC dc, HFONT font) : dc_(dc) {
        if (font) oldFont_ = SelectObject(dc, font);
        oldBrush_ = SelectObject(dc, GetStockObject(NULL_BRUSH));
        oldPen_ = SelectObject(dc, GetStockObject(BLACK_PEN));
        (void)SetBkMode(dc, TRANSPARENT);  // the previous mode is of no use
        (void)SetTextColor(dc, RGB(0, 0, 0));
    }
    ~Pen() {
        if (oldFont_) (void)SelectObject(dc_, oldFont_);  // putting back what was there
        if (oldBrush_) (void)SelectObject(dc_, oldBrush_);
        if (oldPen_) (void)SelectObject(dc_, oldPen_);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

private:
    HDC dc_;
    HGDIOBJ oldFont_ = nullptr, oldBrush_ = nullptr, oldPen_ = nullptr;
};

// The rectangle in one colour (best effort drawing).
void fill(HDC dc, const RECT& r, COLORREF colour);
// One ring of a 3D edge just inside r: `light` along the top and left, `dark` along the bottom
// and right, as Windows draws its raised and sunken edges.
void ring(HDC dc, const RECT& r, COLORREF light, COLORREF dark);
// A filled black triangle inside the rectangle, pointing up (dy 1), down (dy -1), left (dx -1) or
// right (dx 1): the glyph of an arrow button.
void arrow(HDC dc, const RECT& r, int dx, int dy);

// What a common control's procedure does with the messages its own cases leave: paints into the
// DC WM_PAINT or WM_PRINTCLIENT brings, gives a message it does not know its debugger line, and
// answers the rest as DefWindowProc does.
template <class Paint>
LRESULT otherControlMessage(const char16_t* className, HWND h, UINT msg, WPARAM wParam, LPARAM lParam, Paint paint) {
    if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc()) paint(dc);
        return 0;
    }
    if (reportUnknownControlMessage(className, h, msg)) return 0;
    return DefWindowProcW(h, msg, wParam, lParam);
}

void paintButton(HWND h, HDC dc, DWORD type, UINT state, HFONT font);
void paintEdit(HWND h, HDC dc, const std::u16string& shown, HFONT font);
void paintStatic(HWND h, HDC dc, DWORD style, const std::u16string& text, HFONT font);
// An SS_ICON static's icon at its own size, at the top left or in the middle with SS_CENTERIMAGE,
// over the background the parent gives; none while no icon is set.
void paintStaticIcon(HWND h, HDC dc, DWORD style, HICON icon);
// Tabs in the texts go to the stops (pixels) when stops are given, as LBS_USETABSTOPS asks.
void paintList(HWND h, HDC dc, const std::vector<std::u16string>& texts, const std::vector<bool>& selected, int top,
               int itemHeight, HFONT font, const std::vector<int>* tabStops = nullptr);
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
