// The waits: one loop for every mix of objects. It takes the guards of all the objects in one
// fixed order, checks and acquires under them, and otherwise blocks: on the local condition
// when only this process's objects are involved (signals and a manual clock's advance wake it),
// on the futex word of a single named object (in slices, to notice an owner process that
// died or a new virtual time), or in short polling slices when several guards are involved.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "sync_internal.h"
#include "win/plat_clock.h"

namespace plat {

namespace {
std::atomic<size_t> g_blockedTimed{0};
constexpr unsigned kNamedSliceMs = 10;
constexpr unsigned kPollSliceMs = 2;
}  // namespace

size_t blockedTimedWaits() { return g_blockedTimed.load(); }
BlockedTimedWait::BlockedTimedWait() { ++g_blockedTimed; }
BlockedTimedWait::~BlockedTimedWait() { --g_blockedTimed; }

bool waitForBlockedTimedWaits(size_t n, unsigned realMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (g_blockedTimed.load() < n) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void detail::wakeTimedWaiters() {
    { std::lock_guard g(sync::dispatchMutex()); }
    sync::dispatchCond().notify_all();
}

}  // namespace plat

namespace plat::sync {
namespace {

constexpr DWORD kNothing = 0xFFFFFFFE;

class WaitSet {
public:
    explicit WaitSet(std::vector<ObjectPtr> objs) : objs_(std::move(objs)) {
        for (const ObjectPtr& o : objs_) {
            auto same = [&](SyncObject* d) { return d->domainKey() == o->domainKey(); };
            if (std::none_of(domains_.begin(), domains_.end(), same)) domains_.push_back(o.get());
        }
        std::sort(domains_.begin(), domains_.end(),
                  [](SyncObject* a, SyncObject* b) { return a->domainKey() < b->domainKey(); });
        snaps_.resize(objs_.size());
    }

    // The same object twice cannot be acquired "all at once".
    bool hasDuplicates() const {
        for (size_t i = 0; i < objs_.size(); ++i)
            for (size_t j = i + 1; j < objs_.size(); ++j)
                if (objs_[i] == objs_[j] || (objs_[i]->isNamed() && objs_[i]->domainKey() == objs_[j]->domainKey()))
                    return true;
        return false;
    }

    void lockAll() {
        for (SyncObject* d : domains_) d->lock();
    }
    void unlockAll() {
        for (auto it = domains_.rbegin(); it != domains_.rend(); ++it) (*it)->unlock();
    }

    // Guards held from here to leave().
    void enter() {
        for (size_t i = 0; i < objs_.size(); ++i) {
            snaps_[i] = objs_[i]->state().pulseGen;
            ++objs_[i]->state().waiters;
        }
    }
    void leave() {
        for (const ObjectPtr& o : objs_) {
            ObjState& s = o->state();
            --s.waiters;
            s.pulseTokens = std::min(s.pulseTokens, std::max(s.waiters, 0));
        }
    }

    DWORD attempt(bool all, const Me& who) {
        if (all) {
            for (size_t i = 0; i < objs_.size(); ++i)
                if (!ready(objs_[i]->state(), who, snaps_[i])) return kNothing;
            DWORD result = WAIT_OBJECT_0;
            for (size_t i = 0; i < objs_.size(); ++i)
                if (acquire(objs_[i], who, snaps_[i]) && result == WAIT_OBJECT_0)
                    result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
            return result;
        }
        for (size_t i = 0; i < objs_.size(); ++i)
            if (ready(objs_[i]->state(), who, snaps_[i]))
                return (acquire(objs_[i], who, snaps_[i]) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        return kNothing;
    }

    // Blocks (guards held on entry and on return) for at most remainingNs of clock time;
    // UINT64_MAX means no deadline.
    void block(uint64_t remainingNs, bool manual) {
        const bool bounded = remainingNs != UINT64_MAX && !manual;
        if (domains_.size() == 1 && !domains_[0]->isNamed()) {
            std::unique_lock lk(dispatchMutex(), std::adopt_lock);
            if (bounded)
                dispatchCond().wait_for(lk, std::chrono::nanoseconds(remainingNs));
            else
                dispatchCond().wait(lk);
            lk.release();
        } else if (domains_.size() == 1) {
            unsigned slice = kNamedSliceMs;
            if (bounded) slice = static_cast<unsigned>(std::min<uint64_t>(slice, remainingNs / 1000000 + 1));
            domains_[0]->blockOn(slice);
        } else {
            unlockAll();
            {
                std::unique_lock lk(dispatchMutex());
                uint64_t slice = kPollSliceMs * 1000000ULL;
                if (bounded) slice = std::min(slice, remainingNs);
                dispatchCond().wait_for(lk, std::chrono::nanoseconds(slice));
            }
            lockAll();
        }
    }

private:
    std::vector<ObjectPtr> objs_;
    std::vector<SyncObject*> domains_;
    std::vector<uint64_t> snaps_;
};

DWORD fail(DWORD err) {
    SetLastError(err);
    return WAIT_FAILED;
}

// `signalFirst`, when given, runs under the guards before the first check (SignalObjectAndWait).
DWORD waitFor(const HANDLE* handles, DWORD n, bool all, DWORD ms, const std::function<DWORD(const Me&)>& signalFirst) {
    if (n == 0 || n > MAXIMUM_WAIT_OBJECTS || !handles) return fail(ERROR_INVALID_PARAMETER);
    std::vector<ObjectPtr> objs;
    objs.reserve(n);
    for (DWORD i = 0; i < n; ++i) {
        ObjectPtr o = objectFor(handles[i]);
        if (!o) return WAIT_FAILED;
        objs.push_back(std::move(o));
    }
    WaitSet set(std::move(objs));
    if (all && n > 1 && set.hasDuplicates()) return fail(ERROR_INVALID_PARAMETER);

    Me who = me();
    Clock& clk = currentClock();
    const bool manual = clk.isManual();
    const bool finite = ms != INFINITE;
    const uint64_t deadline = finite ? clk.monotonicNs() + static_cast<uint64_t>(ms) * 1000000ULL : UINT64_MAX;

    set.lockAll();
    if (signalFirst) {
        if (DWORD err = signalFirst(who)) {
            set.unlockAll();
            dropReleased();
            return fail(err);
        }
    }
    set.enter();
    DWORD result = WAIT_TIMEOUT;
    bool counted = false;
    for (;;) {
        DWORD r = set.attempt(all, who);
        if (r != kNothing) {
            result = r;
            break;
        }
        if (ms == 0) break;
        uint64_t remaining = UINT64_MAX;
        if (finite) {
            uint64_t now = clk.monotonicNs();
            if (now >= deadline) break;
            remaining = deadline - now;
            if (!counted) {
                ++g_blockedTimed;
                counted = true;
            }
        }
        set.block(remaining, manual);
    }
    set.leave();
    if (counted) --g_blockedTimed;
    set.unlockAll();
    dropReleased();
    return result;
}

}  // namespace
}  // namespace plat::sync

using namespace plat::sync;

extern "C" {

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return waitFor(&hHandle, 1, false, dwMilliseconds, nullptr);
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL) {
    return waitFor(&hHandle, 1, false, dwMilliseconds, nullptr);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return waitFor(lpHandles, nCount, bWaitAll != 0, dwMilliseconds, nullptr);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL) {
    return waitFor(lpHandles, nCount, bWaitAll != 0, dwMilliseconds, nullptr);
}

DWORD WINAPI SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds, BOOL) {
    ObjectPtr sig = objectFor(hObjectToSignal);
    if (!sig) return WAIT_FAILED;
    if (sig->kind() == Kind::Thread) return fail(ERROR_INVALID_HANDLE);
    auto signal = [sig](const Me& who) -> DWORD {
        DWORD err = 0;
        switch (sig->kind()) {
        case Kind::Event:
            err = setEventLocked(sig->state());
            break;
        case Kind::Mutex:
            return releaseMutexLocked(sig, who);  // notifies itself
        case Kind::Semaphore:
            err = releaseSemaphoreLocked(sig->state(), 1, nullptr);
            break;
        case Kind::Thread:
        case Kind::Section:
            err = ERROR_INVALID_HANDLE;
            break;
        }
        if (!err) sig->notify();
        return err;
    };
    // Signalling under the wait's own guards makes signal-and-wait one step, as callers expect
    // when they hand over with PulseEvent; across guards it is signal, then wait.
    ObjectPtr target = objectFor(hObjectToWaitOn);
    if (!target) return WAIT_FAILED;
    if (target->domainKey() == sig->domainKey())
        return waitFor(&hObjectToWaitOn, 1, false, dwMilliseconds, signal);
    sig->lock();
    DWORD err = signal(me());
    sig->unlock();
    dropReleased();
    if (err) return fail(err);
    return waitFor(&hObjectToWaitOn, 1, false, dwMilliseconds, nullptr);
}

}  // extern "C"
