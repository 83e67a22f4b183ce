// The mouse without a display: where the test API's mouse was put last, which window has the
// capture, which window asked to be told when the mouse leaves it or rests on it, and the
// cursor shown. The test API's moves come through mouseMovedTo, which sends what Windows sends
// before a mouse message: WM_SETCURSOR to the window under the mouse (unless one has the
// capture), then the leave and hover notices of TrackMouseEvent.
#include "mouse.h"

#include <windows.h>
#include <winuser.h>

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <mutex>

#include "icon_shared.h"
#include "icon_testing.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr UINT kDefaultHoverMs = 400;  // HOVER_DEFAULT, SPI_GETMOUSEHOVERTIME's default
// The hover timer is the tracked window's own, under an id a program's timers do not take.
constexpr UINT_PTR kHoverTimer = 0x4D484F56;

struct Mouse {
    std::mutex lock;
    POINT at{0, 0};  // on the screen
    HWND capture = nullptr;
    HWND leaveTracked = nullptr;
    HWND hoverTracked = nullptr;
    UINT hoverMs = kDefaultHoverMs;
    HCURSOR cursor = nullptr;
};

Mouse& mouse() {
    static auto* m = new Mouse;  // threads still ending after exit() reach it
    return *m;
}

bool insideClient(HWND h, POINT screen) {
    RECT client{};
    POINT p = screen;
    if (!GetClientRect(h, &client) || !ScreenToClient(h, &p)) return false;
    return p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
}

LPARAM clientPoint(HWND h, POINT screen) {
    (void)ScreenToClient(h, &screen);  // a window gone meanwhile gets the screen's point
    return MAKELPARAM(screen.x, screen.y);
}

VOID CALLBACK hoverDue(HWND h, UINT, UINT_PTR, DWORD) {
    (void)KillTimer(h, kHoverTimer);  // told once
    POINT at;
    {
        Mouse& m = mouse();
        std::lock_guard<std::mutex> hold(m.lock);
        if (m.hoverTracked != h) return;
        m.hoverTracked = nullptr;
        at = m.at;
    }
    if (insideClient(h, at)) (void)PostMessageW(h, WM_MOUSEHOVER, 0, clientPoint(h, at));  // a live window's queue
}

void startHover(HWND h, UINT ms) { (void)SetTimer(h, kHoverTimer, ms, hoverDue); }  // restarts a running one

}  // namespace

HWND mouseMovedTo(HWND h, POINT client, UINT message, LPARAM& at) {
    POINT screen = client;
    if (!ClientToScreen(h, &screen)) return nullptr;
    Mouse& m = mouse();
    HWND target, leave = nullptr, hover = nullptr;
    UINT hoverMs;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        m.at = screen;
        target = m.capture ? m.capture : h;  // a window that has gone has let go (forgetMouseWindow)
        // The window under the mouse is h: a tracked window that is not h has been left.
        if (m.leaveTracked && m.leaveTracked != h) {
            leave = m.leaveTracked;
            m.leaveTracked = nullptr;
            if (m.hoverTracked == leave) m.hoverTracked = nullptr;
        }
        if (m.hoverTracked == h && message == WM_MOUSEMOVE) hover = h;
        hoverMs = m.hoverMs;
    }
    if (leave && IsWindow(leave)) {
        (void)KillTimer(leave, kHoverTimer);  // there may be none
        (void)PostMessageW(leave, WM_MOUSELEAVE, 0, 0);  // a live window's queue
    }
    if (hover) startHover(hover, hoverMs);  // the rest starts again where the mouse stopped
    if (target == h) {
        const LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        (void)SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(WORD(hit), WORD(message)));  // its answer is its own
    }
    if (!IsWindow(target)) return nullptr;
    at = clientPoint(target, screen);
    return target;
}

void putMouseOnScreen(POINT screen) {
    Mouse& m = mouse();
    std::lock_guard<std::mutex> hold(m.lock);
    m.at = screen;
}

void forgetMouseWindow(HWND h) {
    Mouse& m = mouse();
    std::lock_guard<std::mutex> hold(m.lock);
    if (m.capture == h) m.capture = nullptr;
    if (m.leaveTracked == h) m.leaveTracked = nullptr;
    if (m.hoverTracked == h) m.hoverTracked = nullptr;
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Mouse& m = mouse();
    std::lock_guard<std::mutex> hold(m.lock);
    *lpPoint = m.at;
    return TRUE;
}

extern "C" HWND WINAPI SetCapture(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Mouse& m = mouse();
    HWND old;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        old = m.capture;
        m.capture = hWnd;
    }
    if (old && old != hWnd && IsWindow(old))
        (void)SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));  // a notice
    return old;
}

extern "C" BOOL WINAPI ReleaseCapture() {
    Mouse& m = mouse();
    HWND old;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        old = m.capture;
        m.capture = nullptr;
    }
    if (old && IsWindow(old)) (void)SendMessageW(old, WM_CAPTURECHANGED, 0, 0);  // a notice
    return TRUE;
}

extern "C" HWND WINAPI GetCapture() {
    Mouse& m = mouse();
    HWND capture;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        capture = m.capture;
    }
    // Capture belongs to the thread whose window has it.
    return capture && GetWindowThreadProcessId(capture, nullptr) == GetCurrentThreadId() ? capture : nullptr;
}

extern "C" BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TRACKMOUSEEVENT& t = *lpEventTrack;
    Mouse& m = mouse();
    if (t.dwFlags & TME_QUERY) {
        std::lock_guard<std::mutex> hold(m.lock);
        const HWND tracked = m.leaveTracked ? m.leaveTracked : m.hoverTracked;
        t.dwFlags = (m.leaveTracked ? TME_LEAVE : 0) | (m.hoverTracked ? TME_HOVER : 0);
        t.hwndTrack = tracked;
        t.dwHoverTime = m.hoverMs;
        return TRUE;
    }
    if (!IsWindow(t.hwndTrack)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const UINT hoverMs = t.dwHoverTime == HOVER_DEFAULT ? kDefaultHoverMs : t.dwHoverTime;
    if (t.dwFlags & TME_CANCEL) {
        bool stopHover = false;
        {
            std::lock_guard<std::mutex> hold(m.lock);
            if ((t.dwFlags & TME_LEAVE) && m.leaveTracked == t.hwndTrack) m.leaveTracked = nullptr;
            if ((t.dwFlags & TME_HOVER) && m.hoverTracked == t.hwndTrack) {
                m.hoverTracked = nullptr;
                stopHover = true;
            }
        }
        if (stopHover) (void)KillTimer(t.hwndTrack, kHoverTimer);  // it was running
        return TRUE;
    }
    POINT at;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        at = m.at;
    }
    // The mouse already outside the window: the leave is told at once, as Windows does.
    const bool outside = !insideClient(t.hwndTrack, at);
    {
        std::lock_guard<std::mutex> hold(m.lock);
        if (t.dwFlags & TME_LEAVE) m.leaveTracked = outside ? nullptr : t.hwndTrack;
        if (t.dwFlags & TME_HOVER) {
            m.hoverTracked = outside ? nullptr : t.hwndTrack;
            m.hoverMs = hoverMs;
        }
    }
    if ((t.dwFlags & TME_LEAVE) && outside) (void)PostMessageW(t.hwndTrack, WM_MOUSELEAVE, 0, 0);  // a live window
    if ((t.dwFlags & TME_HOVER) && !outside) startHover(t.hwndTrack, hoverMs);
    return TRUE;
}

namespace {

// The system cursors: one record each, shared and never destroyed; a handle is a record's
// address.
struct SystemCursor {
    WORD id;
};
constexpr std::array<WORD, 12> kSystemCursorIds = {32512, 32513, 32514, 32515, 32642, 32643,
                                                    32644, 32645, 32646, 32648, 32649, 32650};
std::array<SystemCursor, kSystemCursorIds.size()> g_systemCursors = [] {
    std::array<SystemCursor, kSystemCursorIds.size()> all{};
    for (size_t i = 0; i < all.size(); ++i) all[i].id = kSystemCursorIds[i];
    return all;
}();

// The module cursors loaded so far, one handle for each module and name.
struct SharedCursors {
    using Key = std::tuple<HINSTANCE, WORD, std::u16string>;
    std::mutex lock;
    std::map<Key, HCURSOR> byName;
};
SharedCursors& sharedCursors() {
    static auto* shared = new SharedCursors;  // lives as long as the handles it hands out
    return *shared;
}

bool isSystemCursor(HCURSOR c) {
    for (const SystemCursor& s : g_systemCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&s)) == c) return true;
    return false;
}

}  // namespace

extern "C" HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    if (!hInstance) {
        if (IS_INTRESOURCE(lpCursorName))
            for (SystemCursor& s : g_systemCursors)
                if (s.id == WORD(reinterpret_cast<ULONG_PTR>(lpCursorName))) return reinterpret_cast<HCURSOR>(&s);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // A module's cursor at the system cursor size, shared as Windows shares it: the same handle
    // for the same name, which DestroyCursor leaves.
    if (!lpCursorName) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    SharedCursors::Key key{hInstance, 0, {}};
    if (IS_INTRESOURCE(lpCursorName)) {
        std::get<1>(key) = WORD(reinterpret_cast<ULONG_PTR>(lpCursorName));
    } else {
        for (const WCHAR* c = lpCursorName; *c; ++c)
            std::get<2>(key) += (*c >= u'a' && *c <= u'z') ? char16_t(*c - u'a' + u'A') : char16_t(*c);
    }
    SharedCursors& shared = sharedCursors();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (auto it = shared.byName.find(key); it != shared.byName.end()) return it->second;
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(hInstance, lpCursorName, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!cursor) return nullptr;
    plat::ui::detail::shareIcon(static_cast<HICON>(cursor));
    shared.byName.emplace(key, cursor);
    return cursor;
}

namespace plat::ui::detail {

WORD cursorResourceId(HCURSOR cursor) {
    if (!cursor) return 0;
    for (const SystemCursor& c : g_systemCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c)) == cursor) return c.id;
    SharedCursors& shared = sharedCursors();
    std::lock_guard<std::mutex> hold(shared.lock);
    for (const auto& [key, handle] : shared.byName)
        if (handle == cursor) return std::get<1>(key);
    return 0;
}

}  // namespace plat::ui::detail

extern "C" HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    Mouse& m = mouse();
    std::lock_guard<std::mutex> hold(m.lock);
    HCURSOR old = m.cursor;
    m.cursor = hCursor;
    return old;
}

extern "C" HCURSOR WINAPI GetCursor() {
    Mouse& m = mouse();
    std::lock_guard<std::mutex> hold(m.lock);
    return m.cursor;
}

extern "C" BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
    if (isSystemCursor(hCursor)) return TRUE;  // shared: it stays
    if (plat::ui::iconFacts(static_cast<HICON>(hCursor))) return DestroyIcon(static_cast<HICON>(hCursor));
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
