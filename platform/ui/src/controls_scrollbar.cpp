// The SCROLLBAR class and the scroll-bar calls. A scroll bar control keeps a range, a page and a
// position; the user's keys tell the parent (WM_HSCROLL / WM_VSCROLL with the control) what was
// asked, and the parent moves the position, as on Windows. The bars of other windows (SB_HORZ,
// SB_VERT) keep their values in a table here, since nothing draws them.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct ScrollValues {
    int min = 0, max = 0;
    UINT page = 0;
    int pos = 0;
    int track = 0;
};

struct ScrollState : WindowState {
    ScrollValues v;
};

ScrollState* stateOf(HWND h) {
    if (auto* st = stateAs<ScrollState>(h)) return st;
    auto fresh = std::make_unique<ScrollState>();
    ScrollState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

int clampPos(const ScrollValues& v, int pos) {
    const int top = v.page ? std::max(v.min, v.max - int(v.page) + 1) : v.max;
    return std::clamp(pos, v.min, std::max(v.min, top));
}

// SetScrollInfo on the values; the position after.
int apply(ScrollValues& v, const SCROLLINFO& si) {
    if (si.fMask & SIF_RANGE) {
        v.min = si.nMin;
        v.max = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE) v.page = std::min<UINT>(si.nPage, UINT(v.max - v.min + 1));
    if (si.fMask & SIF_POS) v.pos = si.nPos;
    v.pos = clampPos(v, v.pos);
    return v.pos;
}

void fill(const ScrollValues& v, SCROLLINFO& si) {
    if (si.fMask & SIF_RANGE) {
        si.nMin = v.min;
        si.nMax = v.max;
    }
    if (si.fMask & SIF_PAGE) si.nPage = v.page;
    if (si.fMask & SIF_POS) si.nPos = v.pos;
    if (si.fMask & SIF_TRACKPOS) si.nTrackPos = v.track;
}

std::mutex& barsLock() {
    static std::mutex l;
    return l;
}
std::map<std::pair<HWND, int>, ScrollValues>& windowBars() {
    static auto* m = new std::map<std::pair<HWND, int>, ScrollValues>;
    return *m;
}

}  // namespace

LRESULT CALLBACK scrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    ScrollState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    ScrollValues& v = st->v;
    switch (msg) {
    case SBM_SETPOS: {
        const int old = v.pos;
        v.pos = clampPos(v, int(wParam));
        return old;
    }
    case SBM_GETPOS: return v.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int old = v.pos;
        v.min = int(wParam);
        v.max = std::max(v.min, int(lParam));
        v.pos = clampPos(v, v.pos);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = v.min;
        if (lParam) *reinterpret_cast<int*>(lParam) = v.max;
        return 0;
    case SBM_SETSCROLLINFO: {
        const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        return si ? apply(v, *si) : 0;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si) return FALSE;
        fill(v, *si);
        return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const bool vertical = (GetWindowLongW(h, GWL_STYLE) & SBS_VERT) != 0;
        int code = -1;
        switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        HWND parent = GetParent(h);
        if (!parent) return 0;
        const UINT notice = vertical ? WM_VSCROLL : WM_HSCROLL;
        (void)SendMessageW(parent, notice, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(h));  // notices
        (void)SendMessageW(parent, notice, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(h));
        return 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())
            paintScrollBar(h, dc, (GetWindowLongW(h, GWL_STYLE) & SBS_VERT) != 0, v.min, v.max, v.page, v.pos);
        return 0;
    default: break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" int WINAPI SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL) {
    if (!lpsi || !IsWindow(hwnd)) return 0;
    if (nBar == SB_CTL) return int(SendMessageW(hwnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(lpsi)));
    if (nBar != SB_HORZ && nBar != SB_VERT) return 0;
    std::lock_guard<std::mutex> hold(barsLock());
    return apply(windowBars()[{hwnd, nBar}], *lpsi);
}

extern "C" BOOL WINAPI GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
    if (!lpsi || !IsWindow(hwnd)) return FALSE;
    if (nBar == SB_CTL) return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)) ? TRUE : FALSE;
    std::lock_guard<std::mutex> hold(barsLock());
    auto it = windowBars().find({hwnd, nBar});
    if (it == windowBars().end()) return FALSE;
    fill(it->second, *lpsi);
    return TRUE;
}

extern "C" int WINAPI SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
    const int old = GetScrollPos(hWnd, nBar);
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, nPos, 0};
    (void)SetScrollInfo(hWnd, nBar, &si, bRedraw);  // the new position is not asked for
    return old;
}

extern "C" int WINAPI GetScrollPos(HWND hWnd, int nBar) {
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

extern "C" BOOL WINAPI SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    if (!IsWindow(hWnd)) return FALSE;
    SCROLLINFO si{sizeof(si), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    (void)SetScrollInfo(hWnd, nBar, &si, bRedraw);  // the position after is not asked for
    return TRUE;
}
