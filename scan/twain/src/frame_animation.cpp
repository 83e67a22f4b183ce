// The pending timer's id is read and written only under the semaphore, Start's test included, so
// that a Start and a tick that reschedules cannot both leave a timer, and a tick draws only as
// the pending timer's; a wait that times out is a failure like any other: nothing drawn, no
// timer left.
#include "frame_animation.h"

#include <mmsystem.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>

#include "dialog_helpers.h"
#include "preview_control.h"

namespace twainsource {

namespace {

struct Animation {
    HWND window = nullptr;
    const RECT* scanArea = nullptr;
    LONG counter = 0;
    const SHORT* zoom = nullptr;
    LONG source = 0;
};
Animation g_animation;
UINT g_pending = 0;

constexpr COLORREF kFrameBlue = RGB(0, 0, 255), kDashYellow = RGB(255, 255, 0);
constexpr int kDash = 5;

bool take() { return WaitForSingleObject(AnimationSemaphore(), kAnimationWaitMs) == WAIT_OBJECT_0; }
void give() { ReleaseSemaphore(AnimationSemaphore(), 1, nullptr); }

// Yellow dashes along one edge from `start` to `end` (exclusive) at the fixed coordinate `at`.
void dashes(HDC dc, bool vertical, LONG at, LONG start, LONG end, LONG counter) {
    const LONG p = counter % 5 + 1;
    LONG first = start, length = kDash;
    if (counter % 10 >= 5) length = p;
    else first = start + p;
    for (LONG a = first, l = length; a < end; a += l + kDash, l = kDash) {
        const LONG b = std::min(a + l, end);
        MoveToEx(dc, vertical ? at : a, vertical ? a : at, nullptr);
        LineTo(dc, vertical ? at : b, vertical ? b : at);
    }
}

}  // namespace

HANDLE& AnimationSemaphore() {
    static HANDLE semaphore = nullptr;
    return semaphore;
}

bool DrawDashedFrame(HDC dc, const RECT& frame, LONG counter) {
    OutlineRect(dc, frame, 1, kFrameBlue);
    HPEN pen = CreatePen(PS_SOLID, 1, kDashYellow);
    if (!pen) return false;
    HGDIOBJ old = SelectObject(dc, pen);
    const LONG right = frame.right - 1, bottom = frame.bottom - 1;
    dashes(dc, true, frame.left, frame.top, frame.bottom, counter);
    dashes(dc, false, frame.top, frame.left, frame.right, counter);
    dashes(dc, true, right, frame.top, frame.bottom, counter);
    dashes(dc, false, bottom, frame.left, frame.right, counter);
    SelectObject(dc, old);
    DeleteObject(pen);
    return true;
}

bool StartFrameAnimation(HWND preview, ScanSettings& s) {
    if (!take()) return false;
    bool started = false;
    if (!g_pending) {
        g_animation = Animation{preview, &s.scanArea, 0, &s.previewZoom, s.scanSource};
        g_pending = timeSetEvent(kFirstTickMs, kTickResolutionMs, MovieDashedLineTimer,
                                 reinterpret_cast<DWORD_PTR>(&g_animation), TIME_ONESHOT);
        started = g_pending != 0;
    }
    give();
    return started;
}

bool StopFrameAnimation() {
    if (!take()) {
        g_pending = 0;
        return false;
    }
    // A timer that has fired can no longer be cancelled, but its tick, waiting for the
    // semaphore, finds its timer no longer pending and gives up: forgetting it stops it as well.
    if (g_pending) (void)timeKillEvent(g_pending);
    g_pending = 0;
    give();
    return true;
}

LONG FrameAnimationCounter() {
    if (!take()) return -1;
    const LONG n = g_animation.counter;
    give();
    return n;
}

void CALLBACK MovieDashedLineTimer(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    if (!take()) return;
    auto* a = reinterpret_cast<Animation*>(user);
    // Only the pending timer's tick draws: one that Stop forgot, or that a Start after it
    // replaced, ends here.
    if (!g_pending || g_pending != id || !a || !IsWindow(a->window)) {
        give();
        return;
    }
    RECT frame{}, image{};
    bool drawn = PreviewFrameRect(a->window, *a->scanArea, *a->zoom, a->source, frame, image);
    HDC dc = drawn ? GetDC(a->window) : nullptr;
    if (dc) {
        const int saved = SaveDC(dc);
        drawn = saved && IntersectClipRect(dc, image.left, image.top, image.right, image.bottom) != ERROR &&
                DrawDashedFrame(dc, frame, a->counter);
        if (saved) RestoreDC(dc, saved);
        ReleaseDC(a->window, dc);
    }
    g_pending = 0;
    if (dc && drawn) {
        ++a->counter;
        g_pending = timeSetEvent(kTickMs, kTickResolutionMs, MovieDashedLineTimer, user, TIME_ONESHOT);
    }
    give();
}

}  // namespace twainsource
