// The default window procedure and the dialog class's procedure. Only defaults that make sense
// without a display are kept; a system message whose default is not here (drawing, focus,
// menus…) answers 0 and writes one debugger-output line naming it, so that code relying on a
// default this layer lacks shows where it does. Private messages (WM_USER and above) answer 0
// quietly, as they do on Windows.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <string>

#include "nonclient.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

std::u16string hex(uint64_t v, int digits) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string out;
    for (int i = digits - 1; i >= 0; --i) out.push_back(kDigits[(v >> (4 * i)) & 0xF]);
    return out;
}

}  // namespace

void reportUnhandled(const char16_t* where, HWND hwnd, UINT msg) {
    std::u16string cls = u"?";
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        if (Window* w = findWindow(s, hwnd)) cls = w->cls->name;
    }
    const char16_t* name = messageName(msg);
    std::u16string line = std::u16string(where) + u": no default for " + (name ? name : u"message") + u" (0x" +
                          hex(msg, 4) + u") sent to window 0x" + hex(reinterpret_cast<uintptr_t>(hwnd), 8) +
                          u" of class \"" + cls + u"\"; answered 0\n";
    OutputDebugStringW(line.c_str());
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

namespace {

HBRUSH classBackground(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    return w && w->cls ? w->cls->background : nullptr;
}

HCURSOR classCursor(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    return w && w->cls ? w->cls->cursor : nullptr;
}

HWND parentOf(HWND h) {
    return (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? GetAncestor(h, GA_PARENT) : nullptr;
}

// Messages whose default is to do nothing and answer 0, which holds without a display too.
bool quietZero(UINT msg) {
    switch (msg) {
    case WM_NULL:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_MOVE:
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETREDRAW:
    case WM_PRINTCLIENT:  // a window that draws nothing of its own
    case WM_SYSCOLORCHANGE:
    case WM_ENDSESSION:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGING:  // the place asked is the place given
    case WM_SETTINGCHANGE:
    case WM_CANCELMODE:
    case WM_SETFONT:
    case WM_GETFONT:  // the default window keeps no font
    case WM_COPYDATA:
    case WM_NOTIFY:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_TIMER:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_ENTERIDLE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_PARENTNOTIFY:
    case WM_CAPTURECHANGED:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_UNINITMENUPOPUP:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_DROPFILES:
    case WM_HOTKEY:
    case WM_GETDLGCODE:  // a plain window wants no keys of a dialog's
    case WM_THEMECHANGED: return true;
    default: return false;
    }
}

}  // namespace

extern "C" LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (Msg) {
    case WM_NCCREATE: {
        // The window's text comes from here, so a procedure that answers WM_NCCREATE itself
        // without calling the default makes a window without one, as on Windows.
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) (void)setStoredText(hWnd, cs->lpszName);
        return TRUE;  // a window that goes meanwhile is no matter for the default
    }
    case WM_NCCALCSIZE:
        // With wParam TRUE lParam is NCCALCSIZE_PARAMS, whose first rectangle is the window's.
        if (auto* r = reinterpret_cast<RECT*>(lParam)) calcClient(hWnd, *r);
        return 0;
    case WM_NCPAINT:
        if (HDC dc = nonClientPictureDc(hWnd)) drawNonClient(hWnd, dc);
        return 0;
    case WM_NCHITTEST:
        return hitTest(hWnd, POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))});
    case WM_SETTEXT: return setStoredText(hWnd, reinterpret_cast<LPCWSTR>(lParam)) ? TRUE : FALSE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!out || wParam == 0) return 0;
        std::u16string text;
        if (!storedText(hWnd, text)) return 0;
        const size_t n = std::min(text.size(), size_t(wParam - 1));
        text.copy(out, n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
        std::u16string text;
        return storedText(hWnd, text) ? LRESULT(text.size()) : 0;
    }
    case WM_PAINT: {
        // A window that draws nothing is still painted, or its loop would owe the paint forever.
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps)) (void)EndPaint(hWnd, &ps);  // a DC of ours: it goes back
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        // The notices of the new place: the client's origin (in the parent's client for a child)
        // and size, for what changed.
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        RECT client{};
        if (!GetClientRect(hWnd, &client)) return 0;
        if (!(wp->flags & SWP_NOMOVE)) {
            // Where the client begins: on the screen for a top-level window, in the parent's
            // client for a child.
            POINT origin{0, 0};
            (void)MapWindowPoints(hWnd, GetAncestor(hWnd, GA_PARENT), &origin, 1);  // alive: checked above
            (void)SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));  // notices
        }
        if (!(wp->flags & SWP_NOSIZE)) {
            const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
            const WPARAM kind = (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
            (void)SendMessageW(hWnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
        }
        return 0;
    }
    case WM_CLOSE: (void)DestroyWindow(hWnd); return 0;  // a window of another thread stays; nothing to tell
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_SYSCOMMAND:
        // The system menu's commands; the rest (moving, sizing, the keyboard's menu) need a
        // display and do nothing here.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: (void)PostMessageW(hWnd, WM_CLOSE, 0, 0); return 0;  // a live window: the post holds
        case SC_MINIMIZE: (void)ShowWindow(hWnd, SW_MINIMIZE); return 0;    // the answer is the window's old state
        case SC_MAXIMIZE: (void)ShowWindow(hWnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: (void)ShowWindow(hWnd, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, through its system menu's command.
        if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
            (void)PostMessageW(GetAncestor(hWnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);  // alive: checked above
        return 0;
    case WM_RBUTTONUP: {
        // A release of the right button asks for the window's context menu, at the point on the
        // screen.
        POINT p{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))};
        (void)ClientToScreen(hWnd, &p);  // alive: checked above
        return SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(p.x, p.y));
    }
    // A child window leaves these to its parent.
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        if (HWND parent = parentOf(hWnd)) return SendMessageW(parent, Msg, wParam, lParam);
        return 0;
    case WM_HELP: {
        // To the parent of a child window, the owner of a top-level one.
        HWND up = reinterpret_cast<HWND>(GetWindowLongPtrW(hWnd, GWLP_HWNDPARENT));
        return up ? SendMessageW(up, Msg, wParam, lParam) : 0;
    }
    case WM_ERASEBKGND: {
        // With a DC: the class's background, when it has one. Without one there is nothing
        // to erase into, and the message is named like any other left to the default.
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (!dc) break;
        HBRUSH background = classBackground(hWnd);
        RECT r{};
        if (!background || !GetClientRect(hWnd, &r)) return 0;
        return FillRect(dc, &r, background) ? 1 : 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // Windows' colours: fields (edits, lists) on the window colour, the rest on the face.
        HDC dc = reinterpret_cast<HDC>(wParam);
        const bool field = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
        const int back = field ? COLOR_WINDOW : Msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : COLOR_3DFACE;
        if (dc) {
            (void)SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));  // the previous colours are the DC's own
            (void)SetBkColor(dc, GetSysColor(back));
        }
        return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
    }
    case WM_SETCURSOR: {
        // A parent may claim it first; else the client shows the class's cursor (none: the
        // cursor stays as it is) and the frame the arrow.
        if (HWND parent = parentOf(hWnd); parent && SendMessageW(parent, Msg, wParam, lParam)) return TRUE;
        const SHORT hit = SHORT(LOWORD(lParam));
        if (hit == HTCLIENT) {
            if (HCURSOR own = classCursor(hWnd)) (void)SetCursor(own);  // the one before is no matter
        } else if (hit != HTERROR && hit != HTNOWHERE) {
            (void)SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        }
        return FALSE;
    }
    default:
        if (quietZero(Msg) || Msg >= WM_USER) return 0;
        break;
    }
    reportUnhandled(u"DefWindowProcW", hWnd, Msg);
    return 0;
}

namespace {

// Messages whose dialog-procedure answer is the result itself rather than a TRUE that points
// to DWLP_MSGRESULT.
bool answersWithValue(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

}  // namespace

extern "C" LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto dialogProc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (dialogProc) {
        // A TRUE without a result set means 0, not what an earlier message left there.
        (void)SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);  // the previous value is of no use
        const INT_PTR handled = dialogProc(hDlg, Msg, wParam, lParam);
        if (handled) {
            if (answersWithValue(Msg)) return handled;
            return IsWindow(hDlg) ? GetWindowLongPtrW(hDlg, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(hDlg)) return 0;
    }
    switch (Msg) {
    case WM_CLOSE: {
        // A dialog closes as if its Cancel button were pressed, unless that button is disabled.
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) return 0;
        (void)PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(cancel));  // the dialog is alive: the post holds
        return 0;
    }
    default: return dialogDefault(hDlg, Msg, wParam, lParam);
    }
}
