// Timers on the platform clock. A timer is not a queued message: the thread's queue makes its
// WM_TIMER when the thread looks for messages and the timer is due (messages.cpp), so a timer
// killed before then posts nothing, and a thread that comes late gets one WM_TIMER, not many.
#include <windows.h>
#include <winuser.h>

#include <algorithm>

#include "ui_state.h"

using namespace plat::ui::detail;

namespace {

UINT clampPeriod(UINT ms) { return std::clamp<UINT>(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM); }

}  // namespace

extern "C" UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    UINT_PTR id = nIDEvent;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (hWnd) {
            Window* w = findWindow(s, hWnd);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            // The window's thread takes its WM_TIMER, whichever thread set the timer.
            q = w->thread == GetCurrentThreadId() ? currentQueue(s) : queueOf(s, w->thread);
            if (!q) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
        } else {
            q = currentQueue(s);
            const bool mine = std::any_of(q->timers.begin(), q->timers.end(),
                                          [&](const Timer& t) { return !t.hwnd && t.id == nIDEvent && nIDEvent; });
            if (!mine) {
                // A fresh id that no timer of this thread has.
                do {
                    id = s.nextThreadTimer;
                    s.nextThreadTimer = s.nextThreadTimer <= 1 ? 0x7FFF : s.nextThreadTimer - 1;
                } while (std::any_of(q->timers.begin(), q->timers.end(),
                                     [&](const Timer& t) { return !t.hwnd && t.id == id; }));
            }
        }
        std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
        const UINT period = clampPeriod(uElapse);
        q->timers.push_back(Timer{hWnd, id, period, lpTimerFunc, nowMs() + period});
    }
    (void)SetEvent(q->wake);  // a waiting GetMessageW takes the new deadline; a live event is set
    return hWnd && id == 0 ? 1 : id;
}

extern "C" BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    std::shared_ptr<ThreadQueue> q;
    if (hWnd) {
        Window* w = findWindow(s, hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = queueOf(s, w->thread);
    } else {
        q = currentQueue(s);
    }
    if (q && std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; }))
        return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
