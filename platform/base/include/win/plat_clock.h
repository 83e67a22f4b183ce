// The one clock behind every time query, sleep and time-out of the platform layer, and the
// manual clock that tests install to drive time without waiting for it. Platform-internal:
// system code reaches time only through win/clock.h and the waits of win/sync.h.
//
// Under a ManualClock:
//  - virtual time moves only through advance() and Sleep(): Sleep(ms) advances it by ms itself
//    and returns at once, so retry loops with sleeps run instantly;
//  - a timed wait that is not satisfied blocks until an object it waits on is signalled or until
//    virtual time reaches its deadline (through another thread's advance() or Sleep());
//  - a zero time-out never blocks; INFINITE never times out.
// Waits that involve objects shared with other processes notice a new virtual time within a few
// milliseconds of real time (they poll), waits on this process's own objects at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "win/types.h"

namespace plat {

class WINBASEAPI Clock {
public:
    virtual ~Clock();
    // Monotonic time in nanoseconds from an arbitrary origin; never goes back.
    virtual uint64_t monotonicNs() = 0;
    // Wall time in 100-ns ticks since 1601-01-01 UTC (a FILETIME value).
    virtual int64_t wallFileTime() = 0;
    // Blocks the caller for ms of this clock's time (never called with INFINITE).
    virtual void sleepMs(DWORD ms) = 0;
    // True when time moves only when told to; waits then block on virtual deadlines.
    virtual bool isManual() const { return false; }
};

class WINBASEAPI ManualClock final : public Clock {
public:
    // Starts at 2024-01-01 00:00:00 UTC and one hour of uptime unless told otherwise.
    explicit ManualClock(int64_t wallFileTimeStart = 133485408000000000LL, uint64_t uptimeMs = 3600000);
    uint64_t monotonicNs() override;
    int64_t wallFileTime() override;
    void sleepMs(DWORD ms) override { advance(ms); }
    bool isManual() const override { return true; }

    // Moves both monotonic and wall time forward and wakes the waits whose deadline passed.
    void advance(uint64_t ms);
    // Sets the wall time (for instance to test a date); monotonic time is not affected.
    void setWallFileTime(int64_t ft);

private:
    std::atomic<uint64_t> monoNs_;
    std::atomic<int64_t> wallOffset_;  // wall = wallOffset_ + monoNs_/100
};

// Installs the clock for the whole process; nullptr restores the real clock. A clock once
// installed stays alive until the process ends, so threads still reading it stay safe.
WINBASEAPI void setClock(std::shared_ptr<Clock> clock);
// The clock in force.
WINBASEAPI Clock& currentClock();

// Number of waits (WaitFor*, SignalObjectAndWait) now blocked with a finite time-out. Tests use
// it to know that a waiter has taken its deadline before they advance a manual clock.
WINBASEAPI size_t blockedTimedWaits();
// Waits up to realMs of real time until at least n timed waits are blocked; false otherwise.
WINBASEAPI bool waitForBlockedTimedWaits(size_t n, unsigned realMs = 5000);
// Counts a platform wait that is not a WaitFor* (a socket's time-out) among the blocked timed
// waits for as long as it lives.
class WINBASEAPI BlockedTimedWait {
public:
    BlockedTimedWait();
    ~BlockedTimedWait();
    BlockedTimedWait(const BlockedTimedWait&) = delete;
    BlockedTimedWait& operator=(const BlockedTimedWait&) = delete;
};

// While one lives, the multimedia timers (timeSetEvent) fire no callback; those that came due
// meanwhile fire once the last one goes. A picture of the windows is so one moment of them, not
// a mix of before and after a timer drew.
class WINBASEAPI MultimediaTimersHeld {
public:
    MultimediaTimersHeld();
    ~MultimediaTimersHeld();
    MultimediaTimersHeld(const MultimediaTimersHeld&) = delete;
    MultimediaTimersHeld& operator=(const MultimediaTimersHeld&) = delete;
};

}  // namespace plat
