// The trackbar ("msctls_trackbar32"): a slider on a channel, moved by keys, by clicks on the
// channel (a page at a time) and by dragging its thumb. Unlike a scroll bar it moves itself, then
// tells its parent what moved it: WM_HSCROLL (WM_VSCROLL with TBS_VERT) with a TB_* code, and
// TB_ENDTRACK when the key or button is let go. TBM_SETPOS moves it quietly, as on Windows.
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct TrackbarState : WindowState {
    int minimum = 0;
    int maximum = 100;
    int pos = 0;
    int page = 20;
    bool pageSet = false;  // until a program sets it, a page is a fifth of the range
    int line = 1;
    int ticFrequency = 1;
    bool dragging = false;
    bool paging = false;
};

TrackbarState* stateOf(HWND h) {
    if (auto* st = stateAs<TrackbarState>(h)) return st;
    auto fresh = std::make_unique<TrackbarState>();
    TrackbarState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }
bool vertical(HWND h) { return (styleOf(h) & TBS_VERT) != 0; }

void clampPos(TrackbarState& st) { st.pos = std::clamp(st.pos, st.minimum, std::max(st.minimum, st.maximum)); }

void rangeChanged(TrackbarState& st) {
    if (st.maximum < st.minimum) st.maximum = st.minimum;
    if (!st.pageSet) st.page = std::max(1, (st.maximum - st.minimum) / 5);
    clampPos(st);
}

// The parent may do anything meanwhile, destroying the control too: nothing of the control's
// state is used after a notice.
void notify(HWND h, int pos, int code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    const WORD at = (code == TB_THUMBPOSITION || code == TB_THUMBTRACK) ? WORD(pos) : 0;
    (void)SendMessageW(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, at),
                       reinterpret_cast<LPARAM>(h));  // a notice
}

// Moves as the code says; the position clamps at the range's ends.
void move(TrackbarState& st, int code) {
    switch (code) {
    case TB_LINEUP: st.pos -= st.line; break;
    case TB_LINEDOWN: st.pos += st.line; break;
    case TB_PAGEUP: st.pos -= st.page; break;
    case TB_PAGEDOWN: st.pos += st.page; break;
    case TB_TOP: st.pos = st.minimum; break;
    case TB_BOTTOM: st.pos = st.maximum; break;
    default: break;
    }
    clampPos(st);
}

int keyCode(WPARAM key) {
    switch (key) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
    }
}

// Where the point lies along the channel, in client pixels.
int along(HWND h, LPARAM at) { return vertical(h) ? short(HIWORD(at)) : short(LOWORD(at)); }

TrackbarGeometry geometryOf(HWND h, const TrackbarState& st) {
    RECT r{};
    (void)GetClientRect(h, &r);  // a dead control has an empty channel
    return trackbarGeometry(r, vertical(h), st.minimum, st.maximum, st.pos);
}

int posAt(HWND h, const TrackbarState& st, int pixel) {
    const TrackbarGeometry g = geometryOf(h, st);
    const int span = std::max(1, g.channelEnd - g.channelStart);
    const long long range = (long long)st.maximum - st.minimum;
    const long long offset = std::clamp(pixel - g.channelStart, 0, span);
    return int(st.minimum + (range * offset + span / 2) / span);
}

// The positions of the tic marks: the ends, and with TBS_AUTOTICKS one every TBM_SETTICFREQ.
std::vector<int> ticsOf(HWND h, const TrackbarState& st) {
    const DWORD style = styleOf(h);
    if (style & TBS_NOTICKS) return {};
    std::vector<int> tics{st.minimum, st.maximum};
    if ((style & TBS_AUTOTICKS) && st.ticFrequency > 0)
        for (long long t = (long long)st.minimum + st.ticFrequency; t < st.maximum; t += st.ticFrequency)
            tics.push_back(int(t));
    return tics;
}

}  // namespace

LRESULT CALLBACK trackbarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    TrackbarState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case TBM_GETPOS: return st->pos;
    case TBM_GETRANGEMIN: return st->minimum;
    case TBM_GETRANGEMAX: return st->maximum;
    case TBM_SETPOS:
        st->pos = int(lParam);
        clampPos(*st);
        return 0;
    case TBM_SETRANGE:
        st->minimum = short(LOWORD(lParam));
        st->maximum = short(HIWORD(lParam));
        rangeChanged(*st);
        return 0;
    case TBM_SETRANGEMIN:
        st->minimum = int(lParam);
        rangeChanged(*st);
        return 0;
    case TBM_SETRANGEMAX:
        st->maximum = int(lParam);
        rangeChanged(*st);
        return 0;
    case TBM_SETTICFREQ: st->ticFrequency = int(wParam); return 0;
    case TBM_GETNUMTICS: return LRESULT(ticsOf(h, *st).size());
    case TBM_SETPAGESIZE: {
        const int old = st->page;
        st->page = int(lParam);
        st->pageSet = true;
        return old;
    }
    case TBM_GETPAGESIZE: return st->page;
    case TBM_SETLINESIZE: {
        const int old = st->line;
        st->line = int(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return st->line;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        const int code = keyCode(wParam);
        if (code < 0 || !IsWindowEnabled(h)) return 0;
        move(*st, code);
        notify(h, st->pos, code);
        return 0;
    }
    case WM_KEYUP:
        if (keyCode(wParam) >= 0 && IsWindowEnabled(h)) notify(h, st->pos, TB_ENDTRACK);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(h)) return 0;
        (void)SetFocus(h);  // the window that had it is no matter
        const TrackbarGeometry g = geometryOf(h, *st);
        const int at = along(h, lParam);
        if (at >= g.thumbStart && at < g.thumbEnd) {
            st->dragging = true;
            return 0;
        }
        st->paging = true;
        const int code = at < g.thumbStart ? TB_PAGEUP : TB_PAGEDOWN;
        move(*st, code);
        notify(h, st->pos, code);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->dragging) {
            st->pos = posAt(h, *st, along(h, lParam));
            notify(h, st->pos, TB_THUMBTRACK);
        }
        return 0;
    case WM_LBUTTONUP: {
        const bool dragged = st->dragging, paged = st->paging;
        const int pos = st->pos;
        st->dragging = st->paging = false;
        if (dragged) notify(h, pos, TB_THUMBPOSITION);
        if ((dragged || paged) && IsWindow(h)) notify(h, pos, TB_ENDTRACK);
        return 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())
            paintTrackbar(h, dc, vertical(h), st->minimum, st->maximum, st->pos, ticsOf(h, *st));
        return 0;
    default:
        if (reportUnknownControlMessage(TRACKBAR_CLASSW, h, msg)) return 0;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
