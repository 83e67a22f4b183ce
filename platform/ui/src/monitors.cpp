// The monitors of the simulated machine: one, the screen M714E_SCREEN gives, whose work area is
// the whole screen (SPI_GETWORKAREA answers the same), so a program that places its windows by
// monitor places them where it would by the work area.
#include <windows.h>
#include <winuser.h>

#include <cstring>

namespace {

// The one monitor's handle: a value no other object of the process has.
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(0x10001));
constexpr char16_t kDeviceName[] = u"\\\\.\\DISPLAY1";

RECT screenRect() {
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

HMONITOR fallback(DWORD flags) { return flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST) ? kMonitor : nullptr; }

}  // namespace

extern "C" HMONITOR WINAPI MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
    if (!lprc) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    const RECT s = screenRect();
    const RECT& r = *lprc;
    // A rectangle is on the monitor when the two share a pixel; an empty one by its corner.
    const bool empty = r.right <= r.left || r.bottom <= r.top;
    const bool on = empty ? r.left >= s.left && r.left < s.right && r.top >= s.top && r.top < s.bottom
                          : r.left < s.right && s.left < r.right && r.top < s.bottom && s.top < r.bottom;
    return on ? kMonitor : fallback(dwFlags);
}

extern "C" HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD dwFlags) {
    const RECT s = screenRect();
    const bool on = pt.x >= s.left && pt.x < s.right && pt.y >= s.top && pt.y < s.bottom;
    return on ? kMonitor : fallback(dwFlags);
}

extern "C" HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
    WINDOWPLACEMENT p{};
    p.length = sizeof p;
    if (!GetWindowPlacement(hwnd, &p)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    // A minimised window is on the monitor of the place it goes back to.
    RECT r{};
    if (IsIconic(hwnd)) r = p.rcNormalPosition;
    else (void)GetWindowRect(hwnd, &r);  // alive: the placement was read
    return MonitorFromRect(&r, dwFlags);
}

extern "C" BOOL WINAPI GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    if (!lpmi || (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXW)) || hMonitor != kMonitor)
        return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    lpmi->rcMonitor = screenRect();
    (void)SystemParametersInfoW(SPI_GETWORKAREA, 0, &lpmi->rcWork, 0);  // always answered
    lpmi->dwFlags = MONITORINFOF_PRIMARY;
    if (lpmi->cbSize == sizeof(MONITORINFOEXW))
        std::memcpy(static_cast<MONITORINFOEXW*>(lpmi)->szDevice, kDeviceName, sizeof kDeviceName);
    return TRUE;
}
