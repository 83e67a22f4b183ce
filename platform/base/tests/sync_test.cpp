// Threads, critical sections, events, mutexes, semaphores and waits, in one process and across
// two (the test binary re-runs itself for the child's part).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "win/plat.h"
#include "win/plat_clock.h"
#include <windows.h>
#include "named_object_files.h"
#include "test_child.h"


namespace {

// Waits long enough for anything that works, short enough that a fault fails fast.
constexpr DWORD kBound = 10000;

struct ManualClockTest : ::testing::Test {
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    void SetUp() override { plat::setClock(clock); }
    void TearDown() override { plat::setClock(nullptr); }
};

// A thread running f, joined (bounded) by join().
struct Thread {
    HANDLE h = nullptr;
    std::function<DWORD()> body;
    explicit Thread(std::function<DWORD()> f) : body(std::move(f)) {
        h = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD { return static_cast<Thread*>(p)->body(); }, this, 0,
                         nullptr);
    }
    DWORD join() {
        EXPECT_EQ(WaitForSingleObject(h, kBound), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(h, &code));
        return code;
    }
    ~Thread() {
        if (h) {
            WaitForSingleObject(h, kBound);
            CloseHandle(h);
        }
    }
};

// --- Critical sections ---

TEST(CriticalSection, SerialisesThreadsAndIsRecursive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    long counter = 0;  // deliberately not atomic: the critical section must protect it
    std::vector<std::unique_ptr<Thread>> threads;
    for (int t = 0; t < 4; ++t)
        threads.push_back(std::make_unique<Thread>([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&cs);
                EnterCriticalSection(&cs);
                long v = counter;
                counter = v + 1;
                LeaveCriticalSection(&cs);
                LeaveCriticalSection(&cs);
            }
            return DWORD(0);
        }));
    for (auto& t : threads) t->join();
    EXPECT_EQ(counter, 80000);

    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may enter again
    Thread other([&] { return DWORD(TryEnterCriticalSection(&cs)); });
    EXPECT_EQ(other.join(), DWORD(FALSE));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    Thread after([&] {
        BOOL ok = TryEnterCriticalSection(&cs);
        if (ok) LeaveCriticalSection(&cs);
        return DWORD(ok);
    });
    EXPECT_EQ(after.join(), DWORD(TRUE));
    DeleteCriticalSection(&cs);
}

// --- Events ---

TEST(Event, AutoResetReleasesOneWaitManualResetStaysSet) {
    HANDLE autoEv = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE manualEv = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(autoEv && manualEv);
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(manualEv, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEv, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manualEv));
    EXPECT_EQ(WaitForSingleObject(manualEv, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(autoEv));
    EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
    HANDLE ex = CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET, EVENT_ALL_ACCESS);
    EXPECT_EQ(WaitForSingleObject(ex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ex, 0), WAIT_OBJECT_0);
    for (HANDLE h : {autoEv, manualEv, ex}) CloseHandle(h);
}

TEST(Event, SetEventWakesABlockedWaiter) {
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Thread waiter([&] { return WaitForSingleObject(ev, INFINITE); });
    SetEvent(ev);
    EXPECT_EQ(waiter.join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), DWORD(WAIT_TIMEOUT));  // the waiter took the signal
    CloseHandle(ev);
}

TEST_F(ManualClockTest, PulseEventReleasesCurrentWaitersOnly) {
    struct Case {
        BOOL manual;
        int waiters;
        int released;
    };
    for (Case c : {Case{TRUE, 3, 3}, Case{FALSE, 2, 1}}) {
        SCOPED_TRACE(c.manual ? "manual reset" : "auto reset");
        HANDLE ev = CreateEventW(nullptr, c.manual, FALSE, nullptr);
        std::atomic<int> released{0};
        std::vector<std::unique_ptr<Thread>> threads;
        for (int i = 0; i < c.waiters; ++i)
            threads.push_back(std::make_unique<Thread>([&] {
                DWORD r = WaitForSingleObject(ev, 1000);
                if (r == WAIT_OBJECT_0) ++released;
                return r;
            }));
        ASSERT_TRUE(plat::waitForBlockedTimedWaits(c.waiters));
        EXPECT_TRUE(PulseEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), DWORD(WAIT_TIMEOUT));  // left reset, a newcomer gets nothing
        clock->advance(1000);  // whoever was not released times out now
        for (auto& t : threads) t->join();
        EXPECT_EQ(released.load(), c.released);
        EXPECT_TRUE(PulseEvent(ev));  // nobody waiting: only resets
        EXPECT_EQ(WaitForSingleObject(ev, 0), DWORD(WAIT_TIMEOUT));
        CloseHandle(ev);
    }
}

// --- Mutexes ---

TEST(Mutex, OwnerRecursesOthersCannotRelease) {
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursion: count 2
    Thread other([&] {
        DWORD wait = WaitForSingleObject(m, 0);
        BOOL released = ReleaseMutex(m);
        return wait == DWORD(WAIT_TIMEOUT) && !released && GetLastError() == ERROR_NOT_OWNER ? 1u : 0u;
    });
    EXPECT_EQ(other.join(), 1u);
    EXPECT_TRUE(ReleaseMutex(m));
    Thread stillOwned([&] { return WaitForSingleObject(m, 0); });
    EXPECT_EQ(stillOwned.join(), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(m));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    Thread freeNow([&] {
        DWORD r = WaitForSingleObject(m, 0);
        if (r == WAIT_OBJECT_0) ReleaseMutex(m);
        return r;
    });
    EXPECT_EQ(freeNow.join(), WAIT_OBJECT_0);
    CloseHandle(m);
}

TEST(Mutex, ThreadThatEndsHoldingItAbandonsIt) {
    struct Case {
        const char* how;
        bool exitThread;
        bool waitMultiple;
    };
    for (Case c : {Case{"return", false, false}, Case{"ExitThread", true, false}, Case{"return, multiple", false, true}}) {
        SCOPED_TRACE(c.how);
        HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Thread holder([&]() -> DWORD {
            WaitForSingleObject(m, 0);
            WaitForSingleObject(m, 0);  // twice: abandonment clears the whole count
            if (c.exitThread) ExitThread(5);
            return 4;
        });
        EXPECT_EQ(holder.join(), c.exitThread ? 5u : 4u);
        HANDLE both[] = {never, m};
        DWORD r = c.waitMultiple ? WaitForMultipleObjects(2, both, FALSE, 0) : WaitForSingleObject(m, 0);
        EXPECT_EQ(r, c.waitMultiple ? WAIT_ABANDONED_0 + 1 : DWORD(WAIT_ABANDONED));
        EXPECT_TRUE(ReleaseMutex(m));  // the waiter owns it now
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // and abandonment is reported once
        EXPECT_TRUE(ReleaseMutex(m));
        CloseHandle(m);
        CloseHandle(never);
    }
}

// --- Semaphores ---

TEST(Semaphore, CountsAndRefusesTooManyPosts) {
    HANDLE s = CreateSemaphoreW(nullptr, 2, 3, nullptr);
    ASSERT_TRUE(s);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), DWORD(WAIT_TIMEOUT));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TOO_MANY_POSTS));
    EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 2);  // the refused post changed nothing
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    CloseHandle(s);
}

TEST(Semaphore, RejectsBadCounts) {
    struct Case {
        LONG initial, maximum;
    };
    for (Case c : {Case{0, 0}, Case{-1, 3}, Case{4, 3}, Case{0, -2}}) {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

// --- Waiting on several objects ---

TEST(WaitMultiple, AnyReturnsLowestSignalledAllTakesAllAtOnce) {
    HANDLE a = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    HANDLE c = CreateSemaphoreW(nullptr, 1, 5, nullptr);
    HANDLE hs[] = {a, b, c};
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), DWORD(WAIT_TIMEOUT));

    SetEvent(b);
    ReleaseSemaphore(c, 1, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 0), DWORD(WAIT_TIMEOUT));  // a is not set...
    HANDLE bc[] = {b, c};
    EXPECT_EQ(WaitForMultipleObjects(2, bc, FALSE, 0), WAIT_OBJECT_0);  // ...so b was not consumed
    SetEvent(b);
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), DWORD(WAIT_TIMEOUT));  // all three consumed
    for (HANDLE h : hs) CloseHandle(h);
}

TEST(WaitMultiple, WaitAllBlocksUntilTheLastIsSignalled) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hs[] = {a, b};
    Thread waiter([&] { return WaitForMultipleObjects(2, hs, TRUE, INFINITE); });
    SetEvent(a);
    SetEvent(b);
    EXPECT_EQ(waiter.join(), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(WaitMultiple, SixtyFourHandlesAndBadArguments) {
    std::vector<HANDLE> hs;
    for (int i = 0; i < 65; ++i) hs.push_back(CreateEventW(nullptr, TRUE, i == 63, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(64, hs.data(), FALSE, 0), WAIT_OBJECT_0 + 63);

    struct Case {
        DWORD count;
        BOOL all;
        std::vector<HANDLE> handles;
        DWORD error;
    };
    HANDLE dup[] = {hs[0], hs[0]};
    const Case cases[] = {
        {0, FALSE, {hs[0]}, ERROR_INVALID_PARAMETER},
        {65, FALSE, hs, ERROR_INVALID_PARAMETER},
        {2, TRUE, {dup[0], dup[1]}, ERROR_INVALID_PARAMETER},
        {2, FALSE, {hs[0], reinterpret_cast<HANDLE>(0x7777770)}, ERROR_INVALID_HANDLE},
        {1, FALSE, {GetCurrentProcess()}, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles.data(), c.all, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    for (HANDLE h : hs) CloseHandle(h);
}

TEST_F(ManualClockTest, TimedWaitEndsExactlyAtItsDeadline) {
    struct Case {
        const char* what;
        bool multiple;
        bool bySleep;
    };
    for (Case c : {Case{"single", false, false}, Case{"all of two", true, false}, Case{"Sleep", false, true}}) {
        SCOPED_TRACE(c.what);
        HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE b = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        HANDLE hs[] = {a, b};
        std::atomic<bool> done{false};
        Thread waiter([&] {
            DWORD r = c.multiple ? WaitForMultipleObjects(2, hs, TRUE, 100) : WaitForSingleObject(a, 100);
            done = true;
            return r;
        });
        ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
        if (c.bySleep)
            Sleep(99);  // another thread's Sleep moves virtual time too
        else
            clock->advance(99);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done.load()) << "returned before its deadline";
        clock->advance(1);
        EXPECT_EQ(waiter.join(), DWORD(WAIT_TIMEOUT));
        CloseHandle(a);
        CloseHandle(b);
    }
}

TEST_F(ManualClockTest, ZeroTimeoutNeverBlocksAndSleepIsInstant) {
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(ev, 0), DWORD(WAIT_TIMEOUT));
    ULONGLONG before = GetTickCount64();
    auto realBefore = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) Sleep(60000);  // 100 minutes of retries
    EXPECT_EQ(GetTickCount64() - before, 6000000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realBefore, std::chrono::seconds(5));
    CloseHandle(ev);
}

TEST(SignalObjectAndWait, ReleasesThenWaits) {
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Thread taker([&] {
        DWORD r = WaitForSingleObject(m, kBound);
        SetEvent(ev);
        ReleaseMutex(m);
        return r;
    });
    EXPECT_EQ(SignalObjectAndWait(m, ev, kBound, FALSE), WAIT_OBJECT_0);
    EXPECT_EQ(taker.join(), WAIT_OBJECT_0);
    EXPECT_EQ(SignalObjectAndWait(m, ev, 0, FALSE), WAIT_FAILED);  // no longer ours
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    HANDLE s = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    EXPECT_EQ(SignalObjectAndWait(s, s, 0, FALSE), WAIT_OBJECT_0);  // the signal is there to take
    CloseHandle(s);
    CloseHandle(m);
    CloseHandle(ev);
}

// --- Threads ---

DWORD WINAPI returnsParam(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }
DWORD WINAPI exitsWithParam(LPVOID p) { ExitThread(static_cast<DWORD>(reinterpret_cast<uintptr_t>(p))); }
unsigned __stdcall crtReturns(void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
unsigned __stdcall crtEnds(void* p) { _endthreadex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(p))); }

// The level is kept for the thread (the host runs every thread at one priority); a level
// outside the Windows range and a handle that is no thread are refused.
TEST(Threads, PriorityIsKeptAndCheckedPerThread) {
    HANDLE t = CreateThread(nullptr, 0, returnsParam, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_FALSE(SetThreadPriority(t, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_NORMAL));
    CloseHandle(event);
}

TEST(Threads, ExitCodesHowEverTheyEnd) {
    struct Case {
        const char* how;
        bool crt;
        bool ends;
        DWORD code;
    };
    for (Case c : {Case{"return", false, false, 7}, Case{"ExitThread", false, true, 9},
                   Case{"_beginthreadex return", true, false, 11}, Case{"_endthreadex", true, true, 13}}) {
        SCOPED_TRACE(c.how);
        void* param = reinterpret_cast<void*>(uintptr_t(c.code));
        HANDLE h = c.crt ? reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, c.ends ? crtEnds : crtReturns, param, 0,
                                                                   nullptr))
                         : CreateThread(nullptr, 0, c.ends ? exitsWithParam : returnsParam, param, 0, nullptr);
        ASSERT_TRUE(h);
        EXPECT_EQ(WaitForSingleObject(h, kBound), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(h, &code));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
        CloseHandle(h);
    }
}

TEST(Threads, SuspendedStartIdsAndStillActive) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Shared {
        HANDLE go;
        std::atomic<bool> ran{false};
        std::atomic<DWORD> id{0};
    } shared;
    shared.go = go;
    DWORD tid = 0;
    HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Shared*>(p);
            s->ran = true;
            s->id = GetCurrentThreadId();
            return WaitForSingleObject(s->go, kBound) == WAIT_OBJECT_0 ? 0 : 1;
        },
        &shared, CREATE_SUSPENDED, &tid);
    ASSERT_TRUE(h);
    EXPECT_NE(tid, 0u);
    EXPECT_EQ(GetThreadId(h), tid);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(shared.ran.load());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(ResumeThread(h), 0u);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(h, kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(shared.ran.load());
    EXPECT_EQ(shared.id.load(), tid);
    EXPECT_NE(tid, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
    EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    CloseHandle(h);
    CloseHandle(go);
}

TEST(Tls, ValuesArePerThreadAndAFreedSlotComesBackEmpty) {
    DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    SetLastError(12345);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));  // a stored NULL, not a failure
    int mine = 1;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    Thread other([&] {
        bool emptyFirst = TlsGetValue(slot) == nullptr;
        int theirs = 2;
        TlsSetValue(slot, &theirs);
        return emptyFirst && TlsGetValue(slot) == &theirs ? 1u : 0u;
    });
    EXPECT_EQ(other.join(), 1u);
    EXPECT_EQ(TlsGetValue(slot), &mine);
    EXPECT_TRUE(TlsFree(slot));
    EXPECT_FALSE(TlsFree(slot));
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DWORD again = TlsAlloc();
    ASSERT_EQ(again, slot);
    EXPECT_EQ(TlsGetValue(again), nullptr);  // not the value stored before the slot was freed
    EXPECT_FALSE(TlsSetValue(99999, nullptr));
    TlsFree(again);
}

TEST(Interlocked, ReturnValuesAndAtomicity) {
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 1);
    EXPECT_EQ(InterlockedAnd(&v, 0x3), 11);
    EXPECT_EQ(InterlockedOr(&v, 0x8), 3);
    EXPECT_EQ(v, 11);
    volatile LONGLONG w = 1LL << 40;
    EXPECT_EQ(InterlockedIncrement64(&w), (1LL << 40) + 1);
    EXPECT_EQ(InterlockedExchangeAdd64(&w, -1), (1LL << 40) + 1);
    EXPECT_EQ(InterlockedCompareExchange64(&w, 3, 1LL << 40), 1LL << 40);
    EXPECT_EQ(InterlockedOr64(&w, 1LL << 50), 3);
    EXPECT_EQ(InterlockedAnd64(&w, 1LL << 50), (1LL << 50) | 3);
    EXPECT_EQ(InterlockedExchange64(&w, 0), 1LL << 50);
    EXPECT_EQ(InterlockedDecrement64(&w), -1);
    int x = 0, y = 0;
    PVOID volatile p = &x;
    EXPECT_EQ(InterlockedExchangePointer(&p, &y), &x);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, nullptr, &x), &y);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, nullptr, &y), &y);
    EXPECT_EQ(p, nullptr);

    volatile LONG shared = 0;
    std::vector<std::unique_ptr<Thread>> threads;
    for (int t = 0; t < 4; ++t)
        threads.push_back(std::make_unique<Thread>([&] {
            for (int i = 0; i < 50000; ++i) InterlockedIncrement(&shared);
            return DWORD(0);
        }));
    for (auto& t : threads) t->join();
    EXPECT_EQ(shared, 200000);
}

// --- Named objects ---


TEST(Named, SameNameIsSameObjectUnderEitherPrefix) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"Global\\m714e-named");
    ASSERT_TRUE(a);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE b = CreateEventW(nullptr, FALSE, TRUE, u"Local\\m714e-named");  // settings of an existing one are ignored
    ASSERT_TRUE(b);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    HANDLE c = OpenEventA(EVENT_ALL_ACCESS, FALSE, "m714e-named");
    ASSERT_TRUE(c);
    EXPECT_EQ(WaitForSingleObject(c, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(SetEvent(a));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);  // still set: it is manual-reset
    EXPECT_EQ(namedObjectFiles(), 1u);
    for (HANDLE h : {a, b, c}) CloseHandle(h);
    EXPECT_EQ(namedObjectFiles(), 0u) << "the last close removes the object";
    SetLastError(0);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"m714e-named"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Named, NameErrors) {
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, u"m714e-taken");
    ASSERT_TRUE(ev);
    std::u16string tooLong(MAX_PATH + 1, u'x');
    struct Case {
        const char* what;
        std::function<HANDLE()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"mutex over an event", [] { return CreateMutexW(nullptr, FALSE, u"m714e-taken"); }, ERROR_INVALID_HANDLE},
        {"open semaphore of an event", [] { return OpenSemaphoreW(SYNCHRONIZE, FALSE, u"Global\\m714e-taken"); },
         ERROR_INVALID_HANDLE},
        {"open missing mutex", [] { return OpenMutexW(SYNCHRONIZE, FALSE, u"m714e-missing"); }, ERROR_FILE_NOT_FOUND},
        {"unknown namespace", [] { return CreateEventW(nullptr, TRUE, FALSE, u"Other\\x"); }, ERROR_PATH_NOT_FOUND},
        {"too long", [&] { return CreateEventW(nullptr, TRUE, FALSE, tooLong.c_str()); }, ERROR_FILENAME_EXCED_RANGE},
        {"open without name", [] { return OpenEventW(SYNCHRONIZE, FALSE, nullptr); }, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    CloseHandle(ev);
}

TEST(Named, SemaphoreAndMixedWaitAll) {
    HANDLE s1 = CreateSemaphoreW(nullptr, 1, 2, u"m714e-sem");
    HANDLE s2 = OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, u"m714e-sem");
    HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hs[] = {s1, local};
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 0), DWORD(WAIT_TIMEOUT));
    LONG prev = -1;
    EXPECT_TRUE(ReleaseSemaphore(s2, 1, &prev));
    EXPECT_EQ(prev, 1);  // the failed wait-all took nothing
    Thread setter([&] { return DWORD(SetEvent(local)); });
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, kBound), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(s2, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s1, 0), DWORD(WAIT_TIMEOUT));
    HANDLE twice[] = {s1, s2};  // two handles, one object
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    for (HANDLE h : {s1, s2, local}) CloseHandle(h);
}

TEST(Named, MutexOwnedThroughOneHandleIsReleasedThroughAnother) {
    HANDLE a = CreateMutexW(nullptr, TRUE, u"m714e-two-handles");
    HANDLE b = OpenMutexW(SYNCHRONIZE, FALSE, u"m714e-two-handles");
    ASSERT_TRUE(a && b);
    CloseHandle(a);  // ownership outlives the handle it was taken through
    EXPECT_TRUE(ReleaseMutex(b));
    Thread other([&] {
        DWORD r = WaitForSingleObject(b, 0);
        ReleaseMutex(b);
        return r;
    });
    EXPECT_EQ(other.join(), WAIT_OBJECT_0);
    CloseHandle(b);
    EXPECT_EQ(namedObjectFiles(), 0u);
}

TEST_F(ManualClockTest, NamedWaitTimesOutOnVirtualTime) {
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, u"m714e-virtual");
    Thread waiter([&] { return WaitForSingleObject(ev, 5000); });
    ASSERT_TRUE(plat::waitForBlockedTimedWaits(1));
    clock->advance(5000);
    EXPECT_EQ(waiter.join(), DWORD(WAIT_TIMEOUT));
    CloseHandle(ev);
}

// --- Across processes ---

const char16_t kDeviceMutex[] = u"Global\\{59BD95E4-3980-4eda-A822-2843AC6A4E2A}";

struct Child {
    pid_t pid = -1;
    Child(const char* filter, const std::string& mode) {
        pid = m714e::test::spawnChild(filter, {"M714E_SYNC_MODE=" + mode});
        EXPECT_GT(pid, 0);
    }
    // The child's exit status, or -1 if it did not end in time (it is then killed).
    int wait() { return m714e::test::waitChild(pid, 10000); }
};

bool isChild() { return m714e::test::isChild(); }
std::string childMode() {
    const char* m = std::getenv("M714E_SYNC_MODE");
    return m ? m : "";
}

TEST(CrossProcess, NamedMutexAndEventsHandOver) {
    HANDLE m = CreateMutexW(nullptr, TRUE, kDeviceMutex);
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, u"Local\\m714e-ready");
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, u"Local\\m714e-done");
    ASSERT_TRUE(m && ready && done);
    Child child("CrossProcessChild.UsesTheDeviceMutex", "handover");
    ASSERT_EQ(WaitForSingleObject(ready, kBound), WAIT_OBJECT_0);  // the child found the mutex taken
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(done, kBound), WAIT_OBJECT_0);  // it took the mutex and gave it back
    EXPECT_EQ(WaitForSingleObject(m, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_TRUE(ReleaseMutex(m));
    for (HANDLE h : {m, ready, done}) CloseHandle(h);
    EXPECT_EQ(namedObjectFiles(), 0u);
}

TEST(CrossProcessChild, UsesTheDeviceMutex) {
    if (!isChild()) GTEST_SKIP() << "runs only as the child of CrossProcess.NamedMutexAndEventsHandOver";
    HANDLE m = CreateMutexW(nullptr, FALSE, kDeviceMutex);
    ASSERT_TRUE(m);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(m, 0), DWORD(WAIT_TIMEOUT));
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Global\\m714e-ready");
    HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"m714e-done");
    ASSERT_TRUE(ready && done);
    SetEvent(ready);
    ASSERT_EQ(WaitForSingleObject(m, kBound), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    SetEvent(done);
    for (HANDLE h : {m, ready, done}) CloseHandle(h);
}

// Processes that open and close one name all the time (so its object is made anew again and
// again) still share one mutex: a counter kept in a file under it loses no increment.
const char16_t kChurnMutex[] = u"m714e-churn";
constexpr int kChurnRounds = 400;

int churnCounter(int add) {
    const std::filesystem::path file = plat::hostRoot() / "churn-counter";
    int value = 0;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        if (std::fread(&value, sizeof value, 1, in) != 1) value = 0;
        std::fclose(in);
    }
    value += add;
    if (add) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out) return -1;
        std::fwrite(&value, sizeof value, 1, out);
        std::fclose(out);
    }
    return value;
}

bool churn() {
    for (int i = 0; i < kChurnRounds; ++i) {
        HANDLE m = CreateMutexW(nullptr, FALSE, kChurnMutex);
        if (!m || WaitForSingleObject(m, kBound) != WAIT_OBJECT_0) return false;
        const bool ok = churnCounter(1) > 0;
        ReleaseMutex(m);
        CloseHandle(m);
        if (!ok) return false;
    }
    return true;
}

TEST(CrossProcess, ANameOpenedAndClosedByManyIsStillOneMutex) {
    std::vector<Child> children;
    for (int i = 0; i < 3; ++i) children.emplace_back("CrossProcessChild.ChurnsTheMutex", "churn");
    EXPECT_TRUE(churn());
    for (Child& c : children) EXPECT_EQ(c.wait(), 0);
    EXPECT_EQ(churnCounter(0), 4 * kChurnRounds);
    EXPECT_EQ(namedObjectFiles(), 0u);
}

TEST(CrossProcessChild, ChurnsTheMutex) {
    if (!isChild()) GTEST_SKIP() << "runs only as a child of CrossProcess.ANameOpenedAndClosedByManyIsStillOneMutex";
    EXPECT_TRUE(churn());
}

class CrossProcessAbandon : public ::testing::TestWithParam<const char*> {};

TEST_P(CrossProcessAbandon, ChildEndingWithTheMutexAbandonsIt) {
    HANDLE m = CreateMutexW(nullptr, FALSE, kDeviceMutex);
    HANDLE owned = CreateEventW(nullptr, FALSE, FALSE, u"m714e-owned");
    ASSERT_TRUE(m && owned);
    Child child("CrossProcessChild.TakesTheMutexAndEnds", GetParam());
    ASSERT_EQ(WaitForSingleObject(owned, kBound), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, kBound), DWORD(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(child.wait(), 0);
    CloseHandle(m);
    CloseHandle(owned);
    EXPECT_EQ(namedObjectFiles(), 0u) << "a dead process's handles do not keep the objects";
}
INSTANTIATE_TEST_SUITE_P(Modes, CrossProcessAbandon, ::testing::Values("exit", "crash"));

TEST(CrossProcessChild, TakesTheMutexAndEnds) {
    if (!isChild()) GTEST_SKIP() << "runs only as the child of CrossProcessAbandon";
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, kDeviceMutex);
    HANDLE owned = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"m714e-owned");
    ASSERT_TRUE(m && owned);
    ASSERT_EQ(WaitForSingleObject(m, kBound), WAIT_OBJECT_0);
    SetEvent(owned);
    if (childMode() == "crash") _exit(0);  // no cleanup at all, as if killed
    // "exit": the process ends normally with the mutex owned and its handles open.
}

// Once every process holding a name has died, the object is gone as on Windows: the next
// creator makes a new one with its own state, and the dead one's file is cleared away.
TEST(CrossProcess, ANameWhoseHoldersAllDiedIsMadeAnew) {
    pid_t pid = fork();
    if (pid == 0) {
        bool ok = CreateMutexW(nullptr, TRUE, u"m714e-orphan-mutex") &&
                  CreateEventW(nullptr, TRUE, TRUE, u"m714e-orphan-event");
        _exit(ok ? 0 : 1);  // no cleanup at all, as if killed
    }
    ASSERT_EQ(m714e::test::waitChild(pid), 0);
    EXPECT_EQ(namedObjectFiles(), 2u);
    HANDLE m = CreateMutexW(nullptr, FALSE, u"m714e-orphan-mutex");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "a new mutex, not the dead owner's abandoned one";
    ReleaseMutex(m);
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, u"m714e-orphan-event");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(e, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(namedObjectFiles(), 2u);
    CloseHandle(m);
    CloseHandle(e);
    EXPECT_EQ(namedObjectFiles(), 0u);
}

}  // namespace
