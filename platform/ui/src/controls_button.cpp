// The BUTTON class: push buttons (the default one among them), check boxes of two and three
// states, radio buttons, group boxes and owner-drawn buttons. A click is a press and a release
// over the button (mouse, space bar or BM_CLICK); an automatic kind changes its own state first,
// so the parent reading it on BN_CLICKED sees the new state, as on Windows.
#include <windows.h>
#include <winuser.h>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct ButtonState : WindowState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool mouseDown = false;
    bool spaceDown = false;
    HFONT font = nullptr;
    LPARAM image = 0;
};

ButtonState* stateOf(HWND h) {
    if (auto* st = stateAs<ButtonState>(h)) return st;
    auto fresh = std::make_unique<ButtonState>();
    ButtonState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD typeOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }

bool checkable(DWORD type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
    }
}

bool threeState(DWORD type) { return type == BS_3STATE || type == BS_AUTO3STATE; }
bool radio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void setCheck(HWND h, ButtonState& st, UINT value) {
    const DWORD type = typeOf(h);
    if (!checkable(type)) return;
    if (value == BST_INDETERMINATE && !threeState(type)) value = BST_CHECKED;
    if (value > BST_INDETERMINATE) value = BST_CHECKED;
    st.check = value;
    // A checked radio button is where Tab enters its group.
    if (radio(type)) {
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        (void)SetWindowLongW(h, GWL_STYLE, value ? style | WS_TABSTOP : style & ~LONG(WS_TABSTOP));  // old style known
    }
}

// The automatic radio buttons of h's group (its siblings between WS_GROUP heads) lose their check.
void uncheckGroup(HWND h) {
    HWND parent = GetAncestor(h, GA_PARENT);
    if (!parent) return;
    const std::vector<HWND> all = childrenOf(parent);
    size_t at = 0;
    while (at < all.size() && all[at] != h) ++at;
    if (at == all.size()) return;
    size_t begin = at;
    while (begin > 0 && !(GetWindowLongW(all[begin], GWL_STYLE) & WS_GROUP)) --begin;
    size_t end = at + 1;
    while (end < all.size() && !(GetWindowLongW(all[end], GWL_STYLE) & WS_GROUP)) ++end;
    for (size_t i = begin; i < end; ++i)
        if (all[i] != h && UINT(SendMessageW(all[i], WM_GETDLGCODE, 0, 0)) & DLGC_RADIOBUTTON &&
            typeOf(all[i]) == BS_AUTORADIOBUTTON)
            (void)SendMessageW(all[i], BM_SETCHECK, BST_UNCHECKED, 0);  // answers nothing
}

void clicked(HWND h) {
    ButtonState* st = stateOf(h);
    if (!st) return;
    switch (typeOf(h)) {
    case BS_AUTOCHECKBOX: setCheck(h, *st, st->check ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE: setCheck(h, *st, (st->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        uncheckGroup(h);
        if ((st = stateOf(h))) setCheck(h, *st, BST_CHECKED);
        break;
    default: break;
    }
    notifyParent(h, BN_CLICKED);
}

UINT dialogCode(DWORD type) {
    switch (type) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

bool inside(HWND h, LPARAM at) {
    RECT r;
    if (!GetClientRect(h, &r)) return false;
    const int x = SHORT(LOWORD(at)), y = SHORT(HIWORD(at));
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE:
        if (!stateOf(h)) return FALSE;
        break;
    case WM_GETDLGCODE: return dialogCode(typeOf(h));
    case BM_GETCHECK: {
        ButtonState* st = stateOf(h);
        return st && checkable(typeOf(h)) ? st->check : 0;
    }
    case BM_SETCHECK:
        if (ButtonState* st = stateOf(h)) setCheck(h, *st, UINT(wParam));
        return 0;
    case BM_GETSTATE: {
        ButtonState* st = stateOf(h);
        if (!st) return 0;
        return (checkable(typeOf(h)) ? st->check : 0) | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        if (ButtonState* st = stateOf(h)) st->pushed = wParam != 0;
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        (void)SetWindowLongW(h, GWL_STYLE, (style & ~LONG(BS_TYPEMASK)) | LONG(wParam & BS_TYPEMASK));  // old style known
        return 0;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(h)) return 0;
        (void)SendMessageW(h, WM_LBUTTONDOWN, 0, 0);  // the press and release a user's click makes
        (void)SendMessageW(h, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETIMAGE: {
        ButtonState* st = stateOf(h);
        return st ? st->image : 0;
    }
    case BM_SETIMAGE: {
        ButtonState* st = stateOf(h);
        if (!st) return 0;
        const LPARAM old = st->image;
        st->image = lParam;
        return old;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (typeOf(h) == BS_GROUPBOX || !IsWindowEnabled(h)) return 0;
        (void)SetFocus(h);  // the window that had it is no matter
        ButtonState* st = stateOf(h);
        if (!st) return 0;
        st->mouseDown = true;
        st->pushed = true;
        if (msg == WM_LBUTTONDBLCLK && (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY)) notifyParent(h, BN_DOUBLECLICKED);
        return 0;
    }
    case WM_LBUTTONUP: {
        ButtonState* st = stateOf(h);
        if (!st || !st->mouseDown) return 0;
        st->mouseDown = false;
        st->pushed = false;
        if (inside(h, lParam)) clicked(h);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && typeOf(h) != BS_GROUPBOX) {
            if (ButtonState* st = stateOf(h)) st->spaceDown = st->pushed = true;
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            ButtonState* st = stateOf(h);
            if (!st || !st->spaceDown) return 0;
            st->spaceDown = st->pushed = false;
            clicked(h);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == u' ') return 0;  // the key itself clicked
        break;
    case WM_SETFOCUS:
        if (ButtonState* st = stateOf(h)) st->focused = true;
        if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) notifyParent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (ButtonState* st = stateOf(h)) st->focused = st->pushed = st->mouseDown = st->spaceDown = false;
        if (GetWindowLongW(h, GWL_STYLE) & BS_NOTIFY) notifyParent(h, BN_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        if (ButtonState* st = stateOf(h)) st->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: {
        ButtonState* st = stateOf(h);
        return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc()){
            if (ButtonState* st = stateOf(h)) {
                const DWORD type = typeOf(h);
                const UINT state = (checkable(type) ? st->check : 0) | (st->pushed ? BST_PUSHED : 0) |
                                   (st->focused ? BST_FOCUS : 0);
                paintButton(h, dc, type, state, st->font);
            }
        }
        return 0;
    default: break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
