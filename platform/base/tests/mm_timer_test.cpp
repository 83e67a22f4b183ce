// One-shot multimedia timers on a manual clock: when they fire, what they pass, cancelling,
// and a callback that sets the next timer from the timer thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "win/plat_clock.h"
#include <windows.h>
#include <mmsystem.h>

namespace {

// The calls the timer thread made, waited for in real time.
struct Fired {
    UINT id;
    UINT msg;
    DWORD_PTR user;
    uint64_t atMs;
};

struct Recorder {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<Fired> calls;
    // A further timer each call sets, of this delay (0: none), and its id.
    UINT chainDelay = 0;
    std::vector<UINT> chained;

    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= n; });
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
};

void CALLBACK record(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* r = reinterpret_cast<Recorder*>(user);
    UINT next = 0;
    if (r->chainDelay) next = timeSetEvent(r->chainDelay, 10, record, user, TIME_ONESHOT);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->calls.push_back({id, msg, user, GetTickCount64()});
    if (next) r->chained.push_back(next);
    r->cond.notify_all();
}

struct MmTimerTest : ::testing::Test {
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    Recorder recorder;
    std::vector<UINT> ids;
    void SetUp() override { plat::setClock(clock); }
    void TearDown() override {
        recorder.chainDelay = 0;
        for (UINT id : ids) timeKillEvent(id);
        std::lock_guard<std::mutex> lock(recorder.mutex);
        for (UINT id : recorder.chained) timeKillEvent(id);
        plat::setClock(nullptr);
    }
    UINT set(UINT delay) {
        UINT id = timeSetEvent(delay, 10, record, reinterpret_cast<DWORD_PTR>(&recorder), TIME_ONESHOT);
        if (id) ids.push_back(id);
        return id;
    }
    // Moves virtual time once the timer thread has taken its deadline.
    void advance(uint64_t ms) {
        ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
        clock->advance(ms);
    }
};

TEST_F(MmTimerTest, OneShotFiresOnceAtItsDelayWithItsIdAndData) {
    const uint64_t start = GetTickCount64();
    const UINT id = set(100);
    ASSERT_NE(id, 0u);
    advance(99);
    EXPECT_EQ(recorder.count(), 0u);
    advance(1);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.calls[0].id, id);
    EXPECT_EQ(recorder.calls[0].msg, 0u);
    EXPECT_EQ(recorder.calls[0].user, reinterpret_cast<DWORD_PTR>(&recorder));
    EXPECT_EQ(recorder.calls[0].atMs - start, 100u);
    // A fired one-shot is gone: nothing more comes, and it cannot be cancelled.
    clock->advance(1000);
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_EQ(timeKillEvent(id), MMRESULT(MMSYSERR_INVALPARAM));
}

TEST_F(MmTimerTest, TimersFireInTheOrderOfTheirDeadlines) {
    const UINT late = set(300), early = set(50);
    ASSERT_NE(late, early);
    advance(50);
    ASSERT_TRUE(recorder.waitFor(1));
    advance(250);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.calls[0].id, early);
    EXPECT_EQ(recorder.calls[1].id, late);
}

TEST_F(MmTimerTest, AKilledTimerNeverFires) {
    const UINT id = set(100);
    const UINT other = set(200);
    EXPECT_EQ(timeKillEvent(id), MMRESULT(TIMERR_NOERROR));
    EXPECT_EQ(timeKillEvent(id), MMRESULT(MMSYSERR_INVALPARAM));
    advance(200);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].id, other);
}

TEST_F(MmTimerTest, ACallbackSetsTheNextTimerFromTheTimerThread) {
    recorder.chainDelay = 500;
    const uint64_t start = GetTickCount64();
    ASSERT_NE(set(100), 0u);
    advance(100);
    ASSERT_TRUE(recorder.waitFor(1));
    advance(499);
    EXPECT_EQ(recorder.count(), 1u);
    advance(1);
    ASSERT_TRUE(recorder.waitFor(2));
    advance(500);
    ASSERT_TRUE(recorder.waitFor(3));
    std::lock_guard<std::mutex> lock(recorder.mutex);
    EXPECT_EQ(recorder.calls[1].atMs - start, 600u);
    EXPECT_EQ(recorder.calls[2].atMs - start, 1100u);
    EXPECT_EQ(recorder.calls[1].id, recorder.chained[0]);
}

TEST_F(MmTimerTest, RefusesWhatItCannotCall) {
    struct Case {
        LPTIMECALLBACK callback;
        UINT kind;
    } cases[] = {{nullptr, TIME_ONESHOT}, {record, TIME_PERIODIC}};
    for (const Case& c : cases) {
        EXPECT_EQ(timeSetEvent(10, 10, c.callback, 0, c.kind), 0u);
    }
    EXPECT_EQ(timeKillEvent(0), MMRESULT(MMSYSERR_INVALPARAM));
}

TEST(MmTimerRealClock, FiresOnTheRealClockToo) {
    Recorder recorder;
    ASSERT_NE(timeSetEvent(20, 10, record, reinterpret_cast<DWORD_PTR>(&recorder), TIME_ONESHOT), 0u);
    EXPECT_TRUE(recorder.waitFor(1));
}

}  // namespace
