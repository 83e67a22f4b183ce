// Sent and posted messages and the per-thread queues behind them. A message sent to a window of
// the calling thread is a plain call of its procedure; one sent to another thread's window waits
// in that thread's queue until the thread takes messages (GetMessageW, PeekMessageW, or a send
// of its own), while the sender answers what is sent to it meanwhile, so two threads sending to
// each other do not lock up. Waits go through the platform's events, so a manual clock drives
// them as it drives every other wait.
#include <windows.h>
#include <winuser.h>

#include <algorithm>

#include "driver_hook.h"
#include "host_windows.h"
#include "menu_items.h"
#include "remote_messages.h"
#include "ui_state.h"
#include "win/plat.h"
#include "win/plat_clock.h"

namespace plat::ui::detail {

ThreadQueue::ThreadQueue(DWORD id) : thread(id), wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), lastLookMs(nowMs()) {}

ThreadQueue::~ThreadQueue() {
    if (wake) (void)CloseHandle(wake);  // nothing waits on it any more
}

uint64_t nowMs() { return GetTickCount64(); }

namespace {

void wakeUp(const std::shared_ptr<ThreadQueue>& q) {
    if (q && q->wake) (void)SetEvent(q->wake);  // a live event of ours cannot fail to be set
}

// Answers the sends still waiting when a thread ends, and drops its windows without calling
// their procedures (the thread is gone that would run them), as Windows does at thread exit.
void endQueue(std::shared_ptr<ThreadQueue> queue) {
    UiState& s = state();
    std::vector<std::shared_ptr<ThreadQueue>> senders;
    std::vector<HMENU> menus;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        queue->alive = false;
        s.queues.erase(queue->thread);
        for (auto& m : queue->sent) {
            m->done = true;
            senders.push_back(m->sender);
        }
        queue->sent.clear();
        std::vector<HWND> mine;
        for (const auto& [k, w] : s.windows)
            if (w->thread == queue->thread) mine.push_back(w->handle);
        for (HWND h : mine) {
            Window* w = findWindow(s, h);
            if (!w) continue;
            if (Window* p = findWindow(s, w->parent)) {
                auto& kids = p->children;
                kids.erase(std::remove(kids.begin(), kids.end(), h), kids.end());
            }
            for (HWND c : w->children)
                if (Window* cw = findWindow(s, c)) cw->parent = nullptr;
            for (auto& [k2, other] : s.windows)
                if (other->owner == h) other->owner = nullptr;
            if (w->cls->windows) --w->cls->windows;
            for (HMENU m : {w->menu, w->systemMenu})
                if (m) menus.push_back(m);
            forgetWindowMessages(s, h);
            forgetPlace(s, h);
            s.windows.erase(key(h));
        }
    }
    for (HMENU m : menus) destroyMenuTree(m);
    for (auto& q : senders) wakeUp(q);
}

// The thread's queue; ended by the platform's thread-end hook for threads of CreateThread (before
// their handle is signalled) and otherwise when the thread's storage goes.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (queue) endQueue(std::move(queue));
    }
};

thread_local QueueHolder t_holder;

bool passes(const MSG& m, HWND filter, UINT low, UINT high) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter) {
        return false;
    }
    if (low == 0 && high == 0) return true;
    return m.message >= low && m.message <= high;
}

bool rangePasses(UINT msg, UINT low, UINT high) { return (low == 0 && high == 0) || (msg >= low && msg <= high); }

// Calls the procedure of a window of this thread; 0 for a dead window.
LRESULT callDirect(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, h);
        if (!w) return 0;
        proc = w->proc;
    }
    return CallWindowProcW(proc, h, msg, wParam, lParam);
}

// Answers every message other threads have sent to the calling thread; true when there was one.
bool answerSent(const std::shared_ptr<ThreadQueue>& q) {
    bool any = false;
    UiState& s = state();
    for (;;) {
        std::shared_ptr<SentMessage> m;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            if (q->sent.empty()) return any;
            m = q->sent.front();
            q->sent.pop_front();
        }
        any = true;
        const LRESULT r = callDirect(m->hwnd, m->msg, m->wParam, m->lParam);
        {
            std::lock_guard<std::mutex> hold(s.lock);
            m->result = r;
            m->done = true;
        }
        wakeUp(m->sender);
    }
}

// Under the lock: the earliest due time of a timer that passes the filters, or UINT64_MAX.
uint64_t nextTimerDue(const ThreadQueue& q, HWND filter, UINT low, UINT high) {
    if (!rangePasses(WM_TIMER, low, high)) return UINT64_MAX;
    uint64_t due = UINT64_MAX;
    for (const Timer& t : q.timers) {
        MSG probe{};
        probe.hwnd = t.hwnd;
        probe.message = WM_TIMER;
        if (passes(probe, filter, low, high)) due = std::min(due, t.dueMs);
    }
    return due;
}

// Under the lock: the message to take now, if any, in Windows' order: posted, quit, paint, timer.
// A WM_PAINT is never taken off: it is owed until the window is painted.
bool takeQueued(UiState& s, ThreadQueue& q, HWND filter, UINT low, UINT high, bool remove, MSG& out) {
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!passes(*it, filter, low, high)) continue;
        out = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    if (q.quit && rangePasses(WM_QUIT, low, high)) {
        out = MSG{};
        out.message = WM_QUIT;
        out.wParam = WPARAM(q.quitCode);
        out.time = DWORD(nowMs());
        if (remove) q.quit = false;
        return true;
    }
    if (rangePasses(WM_PAINT, low, high) && owedPaint(s, q.thread, filter, out)) return true;
    if (!rangePasses(WM_TIMER, low, high)) return false;
    const uint64_t now = nowMs();
    Timer* first = nullptr;
    for (Timer& t : q.timers) {
        MSG probe{};
        probe.hwnd = t.hwnd;
        probe.message = WM_TIMER;
        if (t.dueMs <= now && passes(probe, filter, low, high) && (!first || t.dueMs < first->dueMs)) first = &t;
    }
    if (!first) return false;
    out = MSG{};
    out.hwnd = first->hwnd;
    out.message = WM_TIMER;
    out.wParam = first->id;
    out.lParam = reinterpret_cast<LPARAM>(first->proc);
    out.time = DWORD(now);
    // However late the thread comes, one WM_TIMER stands for every period that passed.
    if (remove) first->dueMs = now + first->period;
    return true;
}

bool filterAlive(HWND filter) { return !filter || filter == reinterpret_cast<HWND>(-1) || IsWindow(filter); }

}  // namespace

namespace {

void endThisThreadsQueue() {
    if (t_holder.queue) endQueue(std::move(t_holder.queue));
    t_holder.queue.reset();
}

}  // namespace

std::shared_ptr<ThreadQueue> currentQueue(UiState& s) {
    if (!t_holder.queue) {
        static const bool hooked = (plat::addThreadEndHook(endThisThreadsQueue), true);
        (void)hooked;
        t_holder.queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        s.queues[t_holder.queue->thread] = t_holder.queue;
    }
    return t_holder.queue;
}

bool waitForThreadMessage(DWORD ms) {
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        q = currentQueue(s);
    }
    return WaitForSingleObject(q->wake, ms) == WAIT_OBJECT_0;
}

bool waitForThreadTimer() {
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    DWORD wait = 0;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        q = currentQueue(s);
        const uint64_t due = nextTimerDue(*q, nullptr, 0, 0);
        if (due == UINT64_MAX) return false;
        const uint64_t now = nowMs();
        wait = due <= now ? 0 : DWORD(std::min<uint64_t>(due - now, 0x7FFFFFFF));
    }
    (void)WaitForSingleObject(q->wake, wait);  // timing out is how the timer comes due
    return true;
}

std::shared_ptr<ThreadQueue> queueOf(UiState& s, DWORD thread) {
    auto it = s.queues.find(thread);
    return it == s.queues.end() ? nullptr : it->second;
}

bool answerSentToCallingThread() {
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        q = currentQueue(s);
    }
    return answerSent(q);
}

void wakeWindowThreads() {
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        for (HWND h : s.topLevels)
            if (Window* w = findWindow(s, h))
                if (auto q = queueOf(s, w->thread)) queues.push_back(q);
    }
    for (auto& q : queues) wakeUp(q);
}

bool threadOwnsTopLevel() {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    const DWORD me = GetCurrentThreadId();
    for (HWND h : s.topLevels)
        if (Window* w = findWindow(s, h); w && w->thread == me) return true;
    return false;
}

bool isLocalWindow(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return findWindow(s, h) != nullptr;
}

// How long a thread may leave its queue alone before it counts as hung.
constexpr uint64_t kHungMs = 5000;

bool threadHung(HWND h) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    Window* w = findWindow(s, h);
    std::shared_ptr<ThreadQueue> q = w ? queueOf(s, w->thread) : nullptr;
    return q && !q->waiting && nowMs() - q->lastLookMs > kHungMs;
}

void forgetWindowMessages(UiState& s, HWND h) {
    for (auto& [id, q] : s.queues) {
        std::erase_if(q->posted, [h](const MSG& m) { return m.hwnd == h; });
        std::erase_if(q->timers, [h](const Timer& t) { return t.hwnd == h; });
    }
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

namespace {

// How a send waits for its answer.
struct SendWait {
    DWORD timeoutMs = INFINITE;  // on the platform clock
    bool block = false;          // answer nothing sent to the caller meanwhile
    bool abortIfHung = false;
    bool wait = true;            // false: a notice, sent without waiting (SendNotifyMessageW)
};

enum class Sent { done, noWindow, timedOut, refused };

// The message sent to a window of this process or of another of the host root, its answer in
// `result` when it was answered.
Sent sendTo(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, const SendWait& how, LRESULT& result) {
    result = 0;
    UiState& s = state();
    std::shared_ptr<ThreadQueue> mine;
    std::shared_ptr<ThreadQueue> theirs;
    bool local = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, hWnd);
        mine = currentQueue(s);
        if (w) {
            local = true;
            if (w->thread != mine->thread) {
                theirs = queueOf(s, w->thread);
                if (!theirs) return Sent::noWindow;  // its thread has ended
            }
        }
    }
    if (!local) {
        PublishedWindow remote;
        if (!findOwner(hWnd, remote)) return Sent::noWindow;
        const RemoteStatus st = remoteRequest(remote, how.wait ? RemoteKind::send : RemoteKind::notify, Msg, wParam, lParam,
                                              how.timeoutMs, how.block, how.abortIfHung, result);
        if (st == RemoteStatus::done) return Sent::done;
        if (st == RemoteStatus::refused) return Sent::refused;
        return st == RemoteStatus::timedOut || st == RemoteStatus::hung ? Sent::timedOut : Sent::noWindow;
    }
    if (!theirs) {
        result = callDirect(hWnd, Msg, wParam, lParam);
        return Sent::done;
    }
    if (how.abortIfHung && threadHung(hWnd)) return Sent::timedOut;
    auto m = std::make_shared<SentMessage>(SentMessage{hWnd, Msg, wParam, lParam, 0, false, how.wait ? mine : nullptr});
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!theirs->alive) return Sent::noWindow;
        theirs->sent.push_back(m);
    }
    wakeUp(theirs);
    if (!how.wait) return Sent::done;
    plat::Clock& clock = plat::currentClock();
    const uint64_t start = clock.monotonicNs();
    for (;;) {
        if (!how.block) (void)answerSent(mine);  // whether any came does not matter here
        {
            std::lock_guard<std::mutex> hold(s.lock);
            if (m->done) {
                result = m->result;
                return Sent::done;
            }
        }
        DWORD wait = INFINITE;
        if (how.timeoutMs != INFINITE) {
            const uint64_t elapsed = (clock.monotonicNs() - start) / 1000000;
            // The message stays queued; its answer, when it comes, goes to nobody.
            if (elapsed >= how.timeoutMs) return Sent::timedOut;
            wait = DWORD(how.timeoutMs - elapsed);
        }
        (void)WaitForSingleObject(mine->wake, wait);  // our own event, or the time-out's end
    }
}

// Every top-level window of the host root: this process's, then the others'.
std::vector<HWND> broadcastTargets() {
    std::vector<HWND> out;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        for (HWND h : s.topLevels)
            if (Window* w = findWindow(s, h); w && !w->destroying) out.push_back(h);
    }
    for (const PublishedWindow& w : otherProcessesWindows()) out.push_back(w.handle);
    return out;
}

DWORD errorOf(Sent sent) {
    switch (sent) {
    case Sent::done: return ERROR_SUCCESS;
    case Sent::timedOut: return ERROR_TIMEOUT;
    case Sent::refused: return ERROR_INVALID_PARAMETER;
    case Sent::noWindow: break;
    }
    return ERROR_INVALID_WINDOW_HANDLE;
}

}  // namespace

extern "C" LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : broadcastTargets()) (void)sendTo(h, Msg, wParam, lParam, SendWait{}, result);  // each answers its own
        return 0;
    }
    const Sent sent = sendTo(hWnd, Msg, wParam, lParam, SendWait{}, result);
    if (sent != Sent::done) SetLastError(errorOf(sent));
    return result;
}

extern "C" LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                              UINT uTimeout, PDWORD_PTR lpdwResult) {
    SendWait how;
    how.timeoutMs = uTimeout == INFINITE ? INFINITE - 1 : uTimeout;
    how.block = (fuFlags & SMTO_BLOCK) != 0;
    how.abortIfHung = (fuFlags & SMTO_ABORTIFHUNG) != 0;
    LRESULT result = 0;
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : broadcastTargets()) (void)sendTo(h, Msg, wParam, lParam, how, result);  // one at a time, each within its time
        if (lpdwResult) *lpdwResult = 0;
        return TRUE;
    }
    const Sent sent = sendTo(hWnd, Msg, wParam, lParam, how, result);
    if (sent != Sent::done) {
        // A window that went, or whose process died, is as silent as a hung one.
        SetLastError(sent == Sent::refused ? ERROR_INVALID_PARAMETER : ERROR_TIMEOUT);
        return 0;
    }
    if (lpdwResult) *lpdwResult = DWORD_PTR(result);
    return TRUE;
}

extern "C" BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    SendWait how;
    how.wait = false;
    LRESULT result = 0;
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : broadcastTargets()) (void)sendTo(h, Msg, wParam, lParam, how, result);  // a window gone is no matter
        return TRUE;
    }
    const Sent sent = sendTo(hWnd, Msg, wParam, lParam, how, result);
    if (sent != Sent::done) SetLastError(errorOf(sent));
    return sent == Sent::done ? TRUE : FALSE;
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        q = idThread == GetCurrentThreadId() ? currentQueue(s) : queueOf(s, idThread);
        if (!q) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        MSG m{};
        m.message = Msg;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = DWORD(nowMs());
        q->posted.push_back(m);
    }
    wakeUp(q);
    return TRUE;
}

extern "C" BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!hWnd) return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : broadcastTargets()) (void)PostMessageW(h, Msg, wParam, lParam);  // a window gone is no matter
        return TRUE;
    }
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    bool local = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (Window* w = findWindow(s, hWnd)) {
            local = true;
            q = w->thread == GetCurrentThreadId() ? currentQueue(s) : queueOf(s, w->thread);
            if (q) {
                MSG m{};
                m.hwnd = hWnd;
                m.message = Msg;
                m.wParam = wParam;
                m.lParam = lParam;
                m.time = DWORD(nowMs());
                q->posted.push_back(m);
            }
        }
    }
    if (local) {
        if (!q) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wakeUp(q);
        return TRUE;
    }
    // A window of another process of the host root gets it through that process's socket.
    PublishedWindow remote;
    LRESULT ignored = 0;
    const RemoteStatus st = findOwner(hWnd, remote)
                                ? remoteRequest(remote, RemoteKind::post, Msg, wParam, lParam, INFINITE, true, false, ignored)
                                : RemoteStatus::noWindow;
    if (st != RemoteStatus::done) SetLastError(remoteError(st));
    return st == RemoteStatus::done ? TRUE : FALSE;
}

extern "C" void WINAPI PostQuitMessage(int nExitCode) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    std::shared_ptr<ThreadQueue> q = currentQueue(s);
    q->quit = true;
    q->quitCode = nExitCode;
}

extern "C" BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!filterAlive(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        q = currentQueue(s);
    }
    (void)answerSent(q);  // sent messages are answered, never returned
    std::lock_guard<std::mutex> hold(s.lock);
    q->lastLookMs = nowMs();
    if (!takeQueued(s, *q, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, *lpMsg)) return FALSE;
    noteMessageTime(lpMsg->time);
    if (wRemoveMsg & PM_REMOVE) noteKeyMessage(*lpMsg);
    return TRUE;
}

extern "C" BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) {
        SetLastError(ERROR_NOACCESS);
        return -1;
    }
    UiState& s = state();
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        q = currentQueue(s);
    }
    for (;;) {
        if (!filterAlive(hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        (void)answerSent(q);  // sent messages are answered, never returned
        DWORD wait = INFINITE;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            if (takeQueued(s, *q, hWnd, wMsgFilterMin, wMsgFilterMax, true, *lpMsg)) {
                noteMessageTime(lpMsg->time);
                noteKeyMessage(*lpMsg);
                return lpMsg->message == WM_QUIT ? FALSE : TRUE;
            }
            const uint64_t due = nextTimerDue(*q, hWnd, wMsgFilterMin, wMsgFilterMax);
            if (due != UINT64_MAX) {
                const uint64_t now = nowMs();
                wait = due <= now ? 0 : DWORD(std::min<uint64_t>(due - now, 0x7FFFFFFF));
            }
        }
        // Nothing to take: the thread would wait for its user, who may be the program driver.
        if (runDriverSteps()) continue;
        // A post, a send or a new timer sets the event; a due timer ends the wait on the clock.
        {
            std::lock_guard<std::mutex> hold(s.lock);
            q->waiting = true;
        }
        (void)WaitForSingleObject(q->wake, wait);  // timing out is how a timer comes due
        std::lock_guard<std::mutex> hold(s.lock);
        q->waiting = false;
        q->lastLookMs = nowMs();
    }
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    const UINT m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
    if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
    // A key gives its character on a US layout: a letter in upper case with Shift, its control
    // character with Ctrl (and no character with Ctrl for the rest).
    const WPARAM vk = lpMsg->wParam;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    WCHAR c = 0;
    if (vk >= 'A' && vk <= 'Z')
        c = ctrl ? WCHAR(vk - 'A' + 1) : WCHAR(shift ? vk : vk - 'A' + 'a');
    else if (ctrl)
        c = 0;
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN ||
             vk == VK_ESCAPE)
        c = WCHAR(vk);
    if (c)
        (void)PostMessageW(lpMsg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, c,
                           lpMsg->lParam);  // a dead window has no one to read the character
    return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    UiState& s = state();
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a live timer's own procedure is called, never an address a posted message names.
        bool live = false;
        {
            std::lock_guard<std::mutex> hold(s.lock);
            std::shared_ptr<ThreadQueue> q = currentQueue(s);
            for (const Timer& t : q->timers)
                if (t.hwnd == lpMsg->hwnd && t.id == lpMsg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == lpMsg->lParam)
                    live = true;
        }
        if (!live) return 0;
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, DWORD(nowMs()));
        return 0;
    }
    if (!lpMsg->hwnd) return 0;  // a thread message has no procedure to go to
    {
        std::lock_guard<std::mutex> hold(s.lock);
        Window* w = findWindow(s, lpMsg->hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
    }
    return callDirect(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

extern "C" DWORD WINAPI GetQueueStatus(UINT flags) {
    UiState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    std::shared_ptr<ThreadQueue> q = currentQueue(s);
    DWORD have = 0;
    if (!q->posted.empty() || q->quit) have |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!q->sent.empty()) have |= QS_SENDMESSAGE;
    MSG paint;
    if (owedPaint(s, q->thread, nullptr, paint)) have |= QS_PAINT;
    const uint64_t now = nowMs();
    for (const Timer& t : q->timers)
        if (t.dueMs <= now) have |= QS_TIMER;
    have &= flags;
    return (have << 16) | have;
}
