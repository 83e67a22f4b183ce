// Timers on the platform clock: due exactly at their period, one WM_TIMER however late the
// thread looks, killed timers silent, timer procedures, and GetMessageW waking on the clock.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <memory>
#include <vector>

#include "ui_fixture.h"
#include "win/plat_clock.h"

using uitest::TestClass;

namespace {

struct ManualClockTest : ::testing::Test {
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    void SetUp() override { plat::setClock(clock); }
    void TearDown() override { plat::setClock(nullptr); }
};

// The WM_TIMER messages waiting now, taken.
std::vector<MSG> takeTimers() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) out.push_back(m);
    return out;
}

std::vector<UINT_PTR> g_procTimers;

void CALLBACK timerProc(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) g_procTimers.push_back(id);
}

}  // namespace

TEST_F(ManualClockTest, TimerOf500MsPostsNothingAt499AndOneAt500) {
    TestClass cls(u"Ticking", uitest::recordingProc);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SetTimer(h, 7, 500, nullptr), UINT_PTR(7));
    clock->advance(499);
    EXPECT_TRUE(takeTimers().empty());
    EXPECT_EQ(GetQueueStatus(QS_TIMER), 0u);
    clock->advance(1);
    EXPECT_EQ(GetQueueStatus(QS_TIMER), DWORD(QS_TIMER << 16 | QS_TIMER));
    std::vector<MSG> got = takeTimers();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, h);
    EXPECT_EQ(got[0].wParam, UINT_PTR(7));
    EXPECT_EQ(got[0].lParam, 0);
    EXPECT_EQ(DispatchMessageW(&got[0]), 0);
    EXPECT_EQ(uitest::log().of({WM_TIMER}).size(), 1u);

    // The next period counts from when it fired; a late look still finds one.
    clock->advance(499);
    EXPECT_TRUE(takeTimers().empty());
    clock->advance(2000);
    EXPECT_EQ(takeTimers().size(), 1u);
    EXPECT_TRUE(takeTimers().empty());

    // Setting it again restarts the period; killing it ends it.
    clock->advance(300);
    EXPECT_EQ(SetTimer(h, 7, 500, nullptr), UINT_PTR(7));
    clock->advance(300);
    EXPECT_TRUE(takeTimers().empty());
    clock->advance(200);
    EXPECT_EQ(takeTimers().size(), 1u);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));
    clock->advance(5000);
    EXPECT_TRUE(takeTimers().empty());
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(ManualClockTest, ShortPeriodsAreRaisedToTheMinimum) {
    TestClass cls(u"Fast", uitest::recordingProc);
    HWND h = cls.create();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(SetTimer(h, 1, 0, nullptr), 0u);
    clock->advance(USER_TIMER_MINIMUM - 1);
    EXPECT_TRUE(takeTimers().empty());
    clock->advance(1);
    EXPECT_EQ(takeTimers().size(), 1u);
    EXPECT_TRUE(DestroyWindow(h));  // its timers go with it
    clock->advance(100);
    EXPECT_TRUE(takeTimers().empty());
}

TEST_F(ManualClockTest, ThreadTimersCallTheirProcedureThroughDispatch) {
    g_procTimers.clear();
    const UINT_PTR a = SetTimer(nullptr, 0, 100, timerProc);
    const UINT_PTR b = SetTimer(nullptr, 0, 250, timerProc);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(SetTimer(nullptr, a, 100, timerProc), a);  // names its own timer: kept
    clock->advance(250);
    std::vector<MSG> got = takeTimers();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wParam, a);  // the one due first comes first
    for (const MSG& m : got) {
        EXPECT_EQ(m.hwnd, nullptr);
        EXPECT_EQ(DispatchMessageW(&m), 0);
    }
    EXPECT_EQ(g_procTimers, (std::vector<UINT_PTR>{a, b}));
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_TRUE(KillTimer(nullptr, b));
}

namespace {

struct Waiter {
    UINT message = 0;
    UINT_PTR id = 0;
    BOOL result = -2;
};

DWORD WINAPI waitForATimer(LPVOID p) {
    auto* w = static_cast<Waiter*>(p);
    if (!SetTimer(nullptr, 0, 500, nullptr)) return 1;
    MSG m{};
    w->result = GetMessageW(&m, nullptr, 0, 0);
    w->message = m.message;
    w->id = m.wParam;
    (void)KillTimer(nullptr, m.wParam);  // its thread is about to end anyway
    return 0;
}

}  // namespace

TEST_F(ManualClockTest, GetMessageWaitsOnTheClockForATimer) {
    Waiter w;
    HANDLE t = CreateThread(nullptr, 0, waitForATimer, &w, 0, nullptr);
    ASSERT_NE(t, nullptr);
    // The thread waits with its timer's deadline; time reaches it only when the test says.
    ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
    clock->advance(499);
    EXPECT_EQ(WaitForSingleObject(t, 0), DWORD(WAIT_TIMEOUT));
    clock->advance(1);
    ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(w.result, TRUE);
    EXPECT_EQ(w.message, UINT(WM_TIMER));
    EXPECT_NE(w.id, 0u);
}
