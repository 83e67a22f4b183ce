// The STATIC class: text, frames, rectangles and pictures that take no input. With SS_NOTIFY a
// click tells the parent (STN_CLICKED); otherwise a static lets the mouse through to what lies
// under it, as on Windows.
#include <windows.h>
#include <winuser.h>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct StaticState : WindowState {
    HFONT font = nullptr;
    LPARAM image = 0;
    WPARAM imageType = 0;
};

StaticState* stateOf(HWND h) {
    if (auto* st = stateAs<StaticState>(h)) return st;
    auto fresh = std::make_unique<StaticState>();
    StaticState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

bool notifies(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & SS_NOTIFY) != 0; }

constexpr LRESULT kTransparent = -1;  // WM_NCHITTEST: what lies beneath gets the mouse

}  // namespace

LRESULT CALLBACK staticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        if (!stateOf(h)) return FALSE;
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A picture named by resource ordinal keeps no text; loading the picture is the
        // program's (STM_SETIMAGE), as no resource loader stands behind this class yet.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] == 0xFFFF) {
            CREATESTRUCTW copy = *cs;
            copy.lpszName = u"";
            return DefWindowProcW(h, msg, wParam, reinterpret_cast<LPARAM>(&copy));
        }
        break;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return notifies(h) ? HTCLIENT : kTransparent;
    case WM_LBUTTONDOWN:
        if (notifies(h)) notifyParent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notifies(h)) notifyParent(h, STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        if (notifies(h)) notifyParent(h, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case STM_SETICON:
    case STM_SETIMAGE: {
        StaticState* st = stateOf(h);
        if (!st) return 0;
        const LPARAM old = st->image;
        st->image = msg == STM_SETICON ? LPARAM(wParam) : lParam;
        st->imageType = msg == STM_SETICON ? 1 : wParam;
        return old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: {
        StaticState* st = stateOf(h);
        return st ? st->image : 0;
    }
    case WM_SETFONT:
        if (StaticState* st = stateOf(h)) st->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: {
        StaticState* st = stateOf(h);
        return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc()){
            StaticState* st = stateOf(h);
            const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
            std::u16string text;
            if (st && (style & SS_TYPEMASK) == SS_ICON)
                paintStaticIcon(h, dc, style,
                                st->imageType == IMAGE_ICON || st->imageType == IMAGE_CURSOR
                                    ? reinterpret_cast<HICON>(st->image)
                                    : nullptr);
            else if (st && storedText(h, text)) paintStatic(h, dc, style, text, st->font);
        }
        return 0;
    default: break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
