// Where windows are: SetWindowPos and the placement calls, the z-order of siblings and of the
// top-level windows, the conversions between client and screen coordinates, and which window
// lies at a point. Without a frame a window's client origin is its top-left corner, so a
// window's place on the screen is its own place plus its parents'.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_windows.h"
#include "remote_messages.h"
#include "ui_state.h"
#include "win/resource.h"

namespace plat::ui::detail {

namespace {

bool topmost(UiState& s, HWND h) {
    Window* w = findWindow(s, h);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Under the lock: the top-level list with the WS_EX_TOPMOST windows first, each kind in order.
void keepTopmostFirst(UiState& s) {
    std::stable_partition(s.topLevels.begin(), s.topLevels.end(), [&](HWND h) { return topmost(s, h); });
}

}  // namespace

void placeNewTopLevel(UiState& s, Window& w) {
    s.topLevels.insert(s.topLevels.begin(), w.handle);
    keepTopmostFirst(s);
}

std::vector<HWND> localTopLevels() {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    std::vector<HWND> out;
    for (HWND h : s.topLevels)
        if (Window* w = findWindow(s, h); w && !w->destroying) out.push_back(h);
    return out;
}

void forgetPlace(UiState& s, HWND h) {
    std::erase(s.topLevels, h);
    if (s.foreground != h) return;
    // As when a modal box ends: the window that owned the active one is active again.
    Window* w = findWindow(s, h);
    Window* owner = w ? findWindow(s, w->owner) : nullptr;
    s.foreground = owner && !owner->destroying && (owner->style & WS_VISIBLE) ? owner->handle : nullptr;
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

namespace {

// Under the lock: where the window's client origin is on the screen.
POINT originLocked(UiState& s, const Window* w) {
    POINT p{0, 0};
    for (; w; w = findWindow(s, w->parent)) {
        p.x += w->rect.left + w->client.left;
        p.y += w->rect.top + w->client.top;
        if (!w->parent) break;
    }
    return p;
}

// Under the lock: the list the window's z-order is kept in (its siblings'), or null.
std::vector<HWND>* siblingsOf(UiState& s, const Window& w) {
    if (!w.parent) return &s.topLevels;
    Window* p = findWindow(s, w.parent);
    return p ? &p->children : nullptr;
}

// Under the lock: the window moved in its siblings' z-order as hWndInsertAfter says.
void reorderLocked(UiState& s, Window& w, HWND after) {
    if (!w.parent) {
        if (after == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
        if (after == HWND_NOTOPMOST) w.exStyle &= ~DWORD(WS_EX_TOPMOST);
    }
    std::vector<HWND>* list = siblingsOf(s, w);
    if (!list) return;
    std::erase(*list, w.handle);
    auto at = list->begin();
    if (after == HWND_BOTTOM) {
        at = list->end();
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(list->begin(), list->end(), after);
        at = it == list->end() ? list->begin() : std::next(it);
    }
    list->insert(at, w.handle);
    if (!w.parent) keepTopmostFirst(s);
}

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Under the lock: the deepest shown, enabled child of w at p (w's window coordinates), or w;
// a point on w's frame is w's.
HWND deepestAt(UiState& s, Window& w, POINT p) {
    if (!contains(w.client, p)) return w.handle;
    p = POINT{p.x - w.client.left, p.y - w.client.top};
    for (HWND c : w.children) {
        Window* cw = findWindow(s, c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED) || !contains(cw->rect, p)) continue;
        return deepestAt(s, *cw, POINT{p.x - cw->rect.left, p.y - cw->rect.top});
    }
    return w.handle;
}

bool sameNoCase(const std::u16string& a, LPCWSTR b) { return compareNoCase(a, std::u16string(b)) == 0; }

thread_local DWORD t_messageTime = 0;

}  // namespace

namespace plat::ui::detail {

void noteMessageTime(DWORD time) { t_messageTime = time; }

}  // namespace plat::ui::detail

extern "C" BOOL WINAPI BringWindowToTop(HWND hWnd) {
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

extern "C" BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    UiState& s = state();
    WINDOWPOS wp{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
    RECT old{};
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        old = w->rect;
        if (uFlags & SWP_NOMOVE) {
            wp.x = old.left;
            wp.y = old.top;
        }
        if (uFlags & SWP_NOSIZE) {
            wp.cx = old.right - old.left;
            wp.cy = old.bottom - old.top;
        }
    }
    if (!(uFlags & SWP_NOSENDCHANGING))
        (void)SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));  // may change wp
    const UINT flags = wp.flags;
    bool moved, sized, shown = false, hidden = false, topLevel = false, activated = false;
    RECT placed{};
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        const int width = std::max(0, wp.cx), height = std::max(0, wp.cy);
        RECT now = w->rect;
        if (!(flags & SWP_NOMOVE)) now = RECT{wp.x, wp.y, wp.x + (now.right - now.left), wp.y + (now.bottom - now.top)};
        if (!(flags & SWP_NOSIZE)) now = RECT{now.left, now.top, now.left + width, now.top + height};
        moved = now.left != old.left || now.top != old.top;
        sized = now.right - now.left != old.right - old.left || now.bottom - now.top != old.bottom - old.top;
        w->rect = now;
        placed = now;
        if (!(flags & SWP_NOZORDER)) reorderLocked(s, *w, wp.hwndInsertAfter);
        if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            shown = true;
        } else if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
            w->style &= ~DWORD(WS_VISIBLE);
            hidden = true;
        }
        if (!(flags & SWP_NOACTIVATE) && !w->parent && (w->style & WS_VISIBLE)) {
            s.foreground = hWnd;
            activated = true;
        }
        topLevel = !w->parent;
        wp.x = now.left;
        wp.y = now.top;
        wp.cx = now.right - now.left;
        wp.cy = now.bottom - now.top;
    }
    // The client follows the new size, or a frame the window's styles have just changed.
    if (sized || (flags & SWP_FRAMECHANGED)) recalcClient(hWnd);
    // Other processes see it shown or hidden, minimised or restored, and in the foreground.
    if (topLevel && (shown || hidden || (flags & SWP_FRAMECHANGED))) publishTopLevels();
    if (activated) recordForeground(hWnd);
    // What did not change is told as not asked, so the default sends WM_MOVE and WM_SIZE for
    // what did.
    wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    (void)SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));  // a notice
    if (!(flags & SWP_NOREDRAW)) {
        if (shown || sized) exposeWindow(hWnd);
        // What the window no longer covers shows its parent again.
        HWND parent = GetAncestor(hWnd, GA_PARENT);
        if (parent && (moved || sized || hidden)) {
            HRGN uncovered = CreateRectRgn(old.left, old.top, old.right, old.bottom);
            if (!hidden) {
                HRGN covered = CreateRectRgn(placed.left, placed.top, placed.right, placed.bottom);
                (void)CombineRgn(uncovered, uncovered, covered, RGN_DIFF);
                (void)DeleteObject(covered);
            }
            (void)RedrawWindow(parent, nullptr, uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
            (void)DeleteObject(uncovered);
        }
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
    *lpwndpl = WINDOWPLACEMENT{};
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = minimized && w->restoreMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    lpwndpl->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                       : minimized             ? SW_SHOWMINIMIZED
                       : maximized             ? SW_SHOWMAXIMIZED
                                               : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = minimized ? POINT{w->rect.left, w->rect.top} : POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    // A minimised or maximised window keeps where it goes back to.
    lpwndpl->rcNormalPosition = minimized || maximized ? w->normal : w->rect;
    return TRUE;
}

extern "C" BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl) {
    if (!lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECT& r = lpwndpl->rcNormalPosition;
    bool normalNow = true;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The normal place is kept for a window that is not shown there now, and taken at once
        // by one that is.
        normalNow = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
        w->normal = r;
        w->restoreMaximized = (lpwndpl->flags & WPF_RESTORETOMAXIMIZED) != 0;
    }
    if (normalNow &&
        !SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE))
        return FALSE;
    (void)ShowWindow(hWnd, int(lpwndpl->showCmd));  // the answer is the previous state
    return TRUE;
}

extern "C" int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    UiState& s = state();
    POINT from{0, 0}, to{0, 0};
    {
        std::lock_guard<std::mutex> hold(s.lock);
        for (auto [h, at] : {std::pair{hWndFrom, &from}, std::pair{hWndTo, &to}}) {
            if (!h) continue;  // the screen
            Window* w = findWindow(s, h);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            *at = originLocked(s, w);
        }
    }
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);  // an answer of 0 is offsets of 0, not a failure
    return MAKELONG(dx, dy);
}

extern "C" BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    if (!lpPoint || !IsWindow(hWnd)) {
        SetLastError(lpPoint ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    (void)MapWindowPoints(hWnd, nullptr, lpPoint, 1);  // a window that went meanwhile moves nothing
    return TRUE;
}

extern "C" BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    if (!lpPoint || !IsWindow(hWnd)) {
        SetLastError(lpPoint ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    (void)MapWindowPoints(nullptr, hWnd, lpPoint, 1);  // a window that went meanwhile moves nothing
    return TRUE;
}

extern "C" HWND WINAPI WindowFromPoint(POINT Point) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    for (HWND h : s.topLevels) {
        Window* w = findWindow(s, h);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) || !contains(w->rect, Point)) continue;
        return deepestAt(s, *w, POINT{Point.x - w->rect.left, Point.y - w->rect.top});
    }
    return nullptr;
}

extern "C" HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!contains(clientSize(*w), pt)) return nullptr;
    for (HWND c : w->children) {
        Window* cw = findWindow(s, c);
        if (!cw || !contains(cw->rect, pt)) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->exStyle & WS_EX_TRANSPARENT)) continue;
        return c;
    }
    return hwnd;
}

extern "C" HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

extern "C" HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (uCmd == GW_OWNER) return w->owner;
    std::vector<HWND>* list = siblingsOf(s, *w);
    if (!list || list->empty()) return nullptr;
    auto it = std::find(list->begin(), list->end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST: return list->front();
    case GW_HWNDLAST: return list->back();
    case GW_HWNDNEXT: return it == list->end() || std::next(it) == list->end() ? nullptr : *std::next(it);
    case GW_HWNDPREV: return it == list->begin() || it == list->end() ? nullptr : *std::prev(it);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

namespace {

bool matches(const std::u16string& cls, ATOM atom, const std::u16string& title, LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    if (lpClassName) {
        if (IS_INTRESOURCE(lpClassName) ? atom != ATOM(reinterpret_cast<ULONG_PTR>(lpClassName)) : !sameNoCase(cls, lpClassName))
            return false;
    }
    return !lpWindowName || sameNoCase(title, lpWindowName);
}

// The top-level windows of the host root in order: this process's by z-order, then those of the
// others (whose class atoms mean nothing here, so a class is named by its name).
std::vector<HWND> topLevelsAfter(HWND after, LPCWSTR lpClassName, LPCWSTR lpWindowName, bool all) {
    std::vector<HWND> out;
    bool passed = after == nullptr;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        for (HWND h : s.topLevels) {
            Window* w = findWindow(s, h);
            if (!w || w->destroying) continue;
            if (!passed) {
                passed = h == after;
                continue;
            }
            if (!matches(w->cls->name, w->cls->atom, w->text, lpClassName, lpWindowName)) continue;
            out.push_back(h);
            if (!all) return out;
        }
    }
    const bool byAtom = lpClassName && IS_INTRESOURCE(lpClassName);
    for (const PublishedWindow& w : otherProcessesWindows()) {
        if (!passed) {
            passed = w.handle == after;
            continue;
        }
        if (byAtom || !matches(w.className, 0, w.title, lpClassName, lpWindowName)) continue;
        out.push_back(w.handle);
        if (!all) return out;
    }
    return out;
}

}  // namespace

extern "C" HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    const std::vector<HWND> found = topLevelsAfter(nullptr, lpClassName, lpWindowName, false);
    if (found.empty()) SetLastError(ERROR_FILE_NOT_FOUND);  // as Windows answers a search that finds nothing
    return found.empty() ? nullptr : found.front();
}

extern "C" HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
    if (!hWndParent) {
        const std::vector<HWND> found = topLevelsAfter(hWndChildAfter, lpszClass, lpszWindow, false);
        if (found.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
        return found.empty() ? nullptr : found.front();
    }
    // The parent's own children, in z-order, after the one named.
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* p = findWindow(s, hWndParent);
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    bool passed = hWndChildAfter == nullptr;
    for (HWND c : p->children) {
        Window* w = findWindow(s, c);
        if (!w) continue;
        if (!passed) {
            passed = c == hWndChildAfter;
            continue;
        }
        if (matches(w->cls->name, w->cls->atom, w->text, lpszClass, lpszWindow)) return c;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The list is taken first: the callback may make and destroy windows as it likes.
    for (HWND h : topLevelsAfter(nullptr, nullptr, nullptr, true))
        if (!lpEnumFunc(h, lParam)) return TRUE;
    return TRUE;
}

extern "C" HWND WINAPI GetForegroundWindow() {
    // The host root's foreground window, which may be another process's.
    if (HWND recorded = recordedForeground()) return recorded;
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.foreground;
}

extern "C" HWND WINAPI GetActiveWindow() {
    // The thread's active window: the activated top-level window when this thread made it (a
    // window of another thread is active for that thread, not for this one).
    UiState* made = madeState();
    if (!made) return nullptr;
    UiState& s = *made;
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, s.foreground);
    return w && w->thread == GetCurrentThreadId() && !w->destroying ? w->handle : nullptr;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    UiState& s = state();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        if (w) {
            while (Window* up = findWindow(s, w->parent)) w = up;
            s.foreground = w->handle;
            reorderLocked(s, *w, HWND_TOP);  // activated, it comes to the top
        }
    }
    if (HWND root = GetAncestor(hWnd, GA_ROOT); root && isLocalWindow(hWnd)) {
        recordForeground(root);  // the host root's one foreground window is this one now
        return TRUE;
    }
    PublishedWindow remote;
    LRESULT done = 0;
    const RemoteStatus st = findPublished(hWnd, remote)
                                ? remoteRequest(remote, RemoteKind::foreground, 0, 0, 0, INFINITE, false, false, done)
                                : RemoteStatus::noWindow;
    if (st != RemoteStatus::done) SetLastError(remoteError(st));
    return st == RemoteStatus::done && done ? TRUE : FALSE;
}

extern "C" LONG WINAPI GetMessageTime() { return LONG(t_messageTime); }
