// The platform clock (real or manual), tick counts, the performance counter and sleeping.
#include <time.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sync_internal.h"
#include "win/clock.h"
#include "win/plat_clock.h"

namespace plat {

namespace {

constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

class RealClock final : public Clock {
public:
    uint64_t monotonicNs() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<uint64_t>(ts.tv_nsec);
    }
    int64_t wallFileTime() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return kUnixEpochAsFileTime + static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100;
    }
    void sleepMs(DWORD ms) override {
        if (ms == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

struct ClockSlot {
    std::mutex lock;
    std::vector<std::shared_ptr<Clock>> keep;  // every clock ever installed, see setClock
    std::atomic<Clock*> current{nullptr};
};

ClockSlot& slot() {
    static auto* s = [] {
        auto* n = new ClockSlot;
        n->keep.push_back(std::make_shared<RealClock>());
        n->current.store(n->keep.back().get());
        return n;
    }();
    return *s;
}

}  // namespace

Clock::~Clock() = default;

ManualClock::ManualClock(int64_t wallFileTimeStart, uint64_t uptimeMs)
    : monoNs_(uptimeMs * 1000000ULL), wallOffset_(wallFileTimeStart - static_cast<int64_t>(uptimeMs * 10000ULL)) {}

uint64_t ManualClock::monotonicNs() { return monoNs_.load(); }

int64_t ManualClock::wallFileTime() { return wallOffset_.load() + static_cast<int64_t>(monoNs_.load() / 100); }

void ManualClock::advance(uint64_t ms) {
    monoNs_.fetch_add(ms * 1000000ULL);
    detail::wakeTimedWaiters();
}

void ManualClock::setWallFileTime(int64_t ft) { wallOffset_.store(ft - static_cast<int64_t>(monoNs_.load() / 100)); }

void setClock(std::shared_ptr<Clock> clock) {
    ClockSlot& s = slot();
    std::lock_guard g(s.lock);
    if (clock) {
        s.keep.push_back(std::move(clock));
        s.current.store(s.keep.back().get());
    } else {
        s.current.store(s.keep.front().get());
    }
    detail::wakeTimedWaiters();  // waits re-read the clock they block on
}

Clock& currentClock() { return *slot().current.load(); }

}  // namespace plat

extern "C" {

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG WINAPI GetTickCount64(void) { return plat::currentClock().monotonicNs() / 1000000ULL; }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (!lpPerformanceCount) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(plat::currentClock().monotonicNs() / 100);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (!lpFrequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    lpFrequency->QuadPart = 10000000;
    return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    plat::currentClock().sleepMs(dwMilliseconds);
}

DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL) {
    Sleep(dwMilliseconds);
    return 0;
}

}  // extern "C"
