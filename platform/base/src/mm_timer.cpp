// The multimedia timers: one thread for the whole process, started with the first timer,
// sleeping through the platform's own timed wait so that a manual clock's advance() wakes it
// when virtual time reaches the next deadline. A timer leaves the table before its callback
// runs, as a one-shot timer has then fired and can no longer be cancelled. When the process
// ends no timer fires any more, as when Windows ends a process's threads, and the end waits for
// a callback already running: one running on into the static destructors would use what they
// free.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "win/clock.h"
#include "win/plat_clock.h"
#include "win/sync.h"
#include "win/types.h"
#include "mmsystem.h"

namespace {

class TimerThread;
TimerThread& timers();

struct Pending {
    LPTIMECALLBACK callback;
    DWORD_PTR user;
};

class TimerThread {
public:
    MMRESULT set(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) return 0;
        if (!wake_) {
            wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            if (!wake_) return 0;
            std::thread runner([this] { run(); });
            runner_ = runner.get_id();
            runner.detach();
            // Registered after whatever the first callers made, so it runs before their ends.
            (void)std::atexit([] { timers().end(); });
        }
        do nextId_ = nextId_ == 0xFFFFFFFF ? 1 : nextId_ + 1;
        while (byId_.count(nextId_));
        const UINT id = nextId_;
        const uint64_t due = plat::currentClock().monotonicNs() + uint64_t(delay) * 1000000;
        byId_[id] = byDue_.emplace(due, std::make_pair(id, Pending{callback, user}));
        SetEvent(wake_);
        return id;
    }

    // While held the thread fires nothing; what came due meanwhile fires once it is let go. A
    // callback already running is let end first (but not waited for by itself), so that what
    // the holder looks at stands still.
    void hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++held_;
        if (std::this_thread::get_id() != runner_)
            (void)idle_.wait_for(lock, std::chrono::seconds(5), [this] { return !running_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_ && --held_ == 0 && wake_) SetEvent(wake_);
    }

    // No timer fires from now on; a callback running now is waited for, within a bound, since
    // it may wait for what the ending thread holds.
    void end() {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_ = true;
        byDue_.clear();
        byId_.clear();
        if (std::this_thread::get_id() != runner_)
            (void)idle_.wait_for(lock, std::chrono::seconds(5), [this] { return !running_; });
    }

    MMRESULT kill(UINT id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = byId_.find(id);
        if (found == byId_.end()) return MMSYSERR_INVALPARAM;
        byDue_.erase(found->second);
        byId_.erase(found);
        return TIMERR_NOERROR;
    }

private:
    using DueTable = std::multimap<uint64_t, std::pair<UINT, Pending>>;

    [[noreturn]] void run() {
        for (;;) {
            DWORD wait = INFINITE;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                const uint64_t now = plat::currentClock().monotonicNs();
                if (held_ || ended_) {
                    wait = INFINITE;
                } else if (!byDue_.empty() && byDue_.begin()->first <= now) {
                    const auto [id, pending] = byDue_.begin()->second;
                    byId_.erase(id);
                    byDue_.erase(byDue_.begin());
                    running_ = true;
                    lock.unlock();
                    pending.callback(id, 0, pending.user, 0, 0);
                    lock.lock();
                    running_ = false;
                    idle_.notify_all();
                    continue;
                } else if (!byDue_.empty()) {
                    wait = DWORD((byDue_.begin()->first - now + 999999) / 1000000);
                }
            }
            WaitForSingleObject(wake_, wait);
        }
    }

    std::mutex mutex_;
    std::condition_variable idle_;
    bool ended_ = false, running_ = false;
    std::thread::id runner_;
    HANDLE wake_ = nullptr;
    UINT nextId_ = 0;
    int held_ = 0;
    DueTable byDue_;
    std::map<UINT, DueTable::iterator> byId_;
};

// Never destroyed: its thread may be waiting or in a callback when the process ends.
TimerThread& timers() {
    static TimerThread* t = new TimerThread;
    return *t;
}

}  // namespace

namespace plat {

MultimediaTimersHeld::MultimediaTimersHeld() { timers().hold(); }
MultimediaTimersHeld::~MultimediaTimersHeld() { timers().release(); }

}  // namespace plat

extern "C" {

MMRESULT WINAPI timeSetEvent(UINT uDelay, UINT /*uResolution*/, LPTIMECALLBACK fptc, DWORD_PTR dwUser, UINT fuEvent) {
    if (!fptc || fuEvent != (TIME_ONESHOT | TIME_CALLBACK_FUNCTION)) return 0;
    return timers().set(uDelay, fptc, dwUser);
}

MMRESULT WINAPI timeKillEvent(UINT uTimerID) { return timers().kill(uTimerID); }

}  // extern "C"
