// The progress bar ("msctls_progress32"): a position within a range, shown as the filled part of
// the bar. It takes no input and tells nobody anything; the program moves it by value (PBM_SETPOS,
// PBM_DELTAPOS, which clamp to the range) or by its step (PBM_STEPIT, which starts over from the
// bottom once it passes the top, as on Windows).
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct ProgressState : WindowState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

ProgressState* stateOf(HWND h) {
    if (auto* st = stateAs<ProgressState>(h)) return st;
    auto fresh = std::make_unique<ProgressState>();
    ProgressState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

// The old range as the 16-bit messages answer it: low in the low word, high in the high word.
LRESULT setRange(ProgressState& st, int low, int high) {
    const LRESULT old = MAKELONG(WORD(st.low), WORD(st.high));
    st.low = low;
    st.high = high;
    st.pos = std::clamp(st.pos, std::min(low, high), std::max(low, high));
    return old;
}

int setPos(ProgressState& st, long long pos) {
    const int old = st.pos;
    st.pos = int(std::clamp<long long>(pos, std::min(st.low, st.high), std::max(st.low, st.high)));
    return old;
}

}  // namespace

LRESULT CALLBACK progressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    ProgressState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case PBM_SETRANGE: return setRange(*st, WORD(LOWORD(lParam)), WORD(HIWORD(lParam)));
    case PBM_SETRANGE32: return setRange(*st, int(wParam), int(lParam));
    case PBM_GETRANGE:
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{st->low, st->high};
        return wParam ? st->low : st->high;
    case PBM_SETPOS: return setPos(*st, int(wParam));
    case PBM_GETPOS: return st->pos;
    case PBM_DELTAPOS: return setPos(*st, (long long)st->pos + int(wParam));
    case PBM_SETSTEP: {
        const int old = st->step;
        st->step = int(wParam);
        return old;
    }
    case PBM_STEPIT: {
        const int old = st->pos;
        long long next = (long long)st->pos + st->step;
        const long long span = (long long)st->high - st->low;
        if (span > 0 && next > st->high) next = st->low + (next - st->low) % span;
        if (span > 0 && next < st->low) next = st->high - (st->low - next) % span;
        (void)setPos(*st, next);  // the old position is kept above
        return old;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())
            paintProgress(h, dc, (GetWindowLongW(h, GWL_STYLE) & PBS_VERTICAL) != 0, st->low, st->high, st->pos);
        return 0;
    default:
        if (reportUnknownControlMessage(PROGRESS_CLASSW, h, msg)) return 0;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
