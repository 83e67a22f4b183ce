// Named objects under fire: processes share a named mutex, events and semaphores while killer
// processes kill one of them every few milliseconds, at whatever instruction it is on, and
// start a new one. Measured and printed: kills, mutex acquisitions, WAIT_ABANDONED handovers,
// moments with two owners inside the mutex, increments lost under it, objects found made twice,
// signals that never arrived and processes that stopped making progress. And an object made
// while another process looks at its file in the moment it appears.
// M714E_STRESS_SECONDS sets the length of the run (default 8 s, so that CI stays quick).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "named_object_files.h"
#include "test_child.h"
#include "win/plat.h"
#include "windows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 8;
constexpr int kKillers = 4;
const char16_t kMutex[] = u"Global\\m714e-stress-mutex";
const char16_t kGate[] = u"m714e-stress-gate";  // manual-reset, set for the whole run
const char16_t kTokens[] = u"m714e-stress-tokens";
const char16_t kPing[] = u"m714e-stress-ping";
const char16_t kPingTokens[] = u"m714e-stress-ping-tokens";
const char16_t kPong[] = u"m714e-stress-pong";
constexpr LONG kTokenCount = 1000000;  // far more than kills can take away

struct Slot {
    std::atomic<uint64_t> heartbeat;
    std::atomic<uint64_t> done;  // increments made under the mutex
};

// Shared by the supervisor and every process it forks.
struct Board {
    std::atomic<int32_t> inside;  // pid of the process inside the mutex, 0 for none
    uint64_t counter;             // bumped without atomics, under the mutex only
    std::atomic<uint64_t> acquired, abandoned, twoOwners, duplicates, lostSignals, blocked, probeRounds;
    std::atomic<int32_t> stop;   // the probes end
    std::atomic<int32_t> phase;  // 0 killing, 1 calm, 2 the killers end their workers and themselves
    std::atomic<uint64_t> kills;
    Slot slots[kWorkers];
};

Board* newBoard() {
    void* p = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) Board{};
}

// Opens a name the supervisor holds: made anew would mean a second object of that name.
HANDLE openShared(Board* b, HANDLE h) {
    if (!h || GetLastError() != ERROR_ALREADY_EXISTS) ++b->duplicates;
    return h;
}

struct Handles {
    HANDLE mutex, gate, tokens, ping, pingTokens, pong;
    void open(Board* b) {
        mutex = openShared(b, CreateMutexW(nullptr, FALSE, kMutex));
        gate = openShared(b, CreateEventW(nullptr, TRUE, FALSE, kGate));
        tokens = openShared(b, CreateSemaphoreW(nullptr, 0, kTokenCount, kTokens));
        ping = openShared(b, CreateEventW(nullptr, FALSE, FALSE, kPing));
        pingTokens = openShared(b, CreateSemaphoreW(nullptr, 0, 1000, kPingTokens));
        pong = openShared(b, CreateEventW(nullptr, FALSE, FALSE, kPong));
    }
    void close() {
        for (HANDLE h : {mutex, gate, tokens, ping, pingTokens, pong}) CloseHandle(h);
    }
};

[[noreturn]] void worker(Board* b, int slot) {
    std::minstd_rand rnd(static_cast<unsigned>(getpid()));
    const int32_t self = static_cast<int32_t>(getpid());
    Handles h{};
    h.open(b);
    for (uint64_t round = 1;; ++round) {
        b->slots[slot].heartbeat.fetch_add(1);
        DWORD r = WaitForSingleObject(h.mutex, 3000);
        if (r == WAIT_TIMEOUT) {
            ++b->blocked;
        } else {
            ++b->acquired;
            const int32_t before = b->inside.exchange(self);
            if (r == WAIT_ABANDONED)
                ++b->abandoned;  // a killed owner may have left its mark: no one else is inside
            else if (before != 0)
                ++b->twoOwners;
            const uint64_t v = b->counter;
            // Held for a while, so that many kills find the owner inside.
            ::usleep(200 + rnd() % 800);
            b->counter = v + 1;
            b->slots[slot].done.fetch_add(1);
            if (b->inside.exchange(0) != self) ++b->twoOwners;
            ReleaseMutex(h.mutex);
        }
        // The gate stays set and the tokens never run out unless a second object was made.
        if (WaitForSingleObject(h.gate, 0) != WAIT_OBJECT_0) ++b->lostSignals;
        SetEvent(h.gate);
        if (WaitForSingleObject(h.tokens, 0) == WAIT_OBJECT_0)
            ReleaseSemaphore(h.tokens, 1, nullptr);
        else
            ++b->lostSignals;
        if (round % 8 == 0) {  // let go of every name and open it again
            h.close();
            h.open(b);
        }
    }
}

// The probes are never killed: every ping and token sent must arrive and be answered.
[[noreturn]] void sender(Board* b) {
    Handles h{};
    h.open(b);
    while (!b->stop.load()) {
        SetEvent(h.ping);
        ReleaseSemaphore(h.pingTokens, 1, nullptr);
        if (WaitForSingleObject(h.pong, 5000) != WAIT_OBJECT_0) ++b->lostSignals;
        ++b->probeRounds;
    }
    h.close();
    _exit(0);
}

[[noreturn]] void receiver(Board* b) {
    Handles h{};
    h.open(b);
    for (;;) {
        DWORD r = WaitForSingleObject(h.ping, 100);
        if (r == WAIT_TIMEOUT && b->stop.load()) break;
        if (r != WAIT_OBJECT_0) continue;
        if (WaitForSingleObject(h.pingTokens, 5000) != WAIT_OBJECT_0) ++b->lostSignals;
        SetEvent(h.pong);
    }
    h.close();
    _exit(0);
}

template <class F>
pid_t forkRunning(F&& body) {
    pid_t pid = fork();
    if (pid == 0) body();
    return pid;
}

// Each killer keeps kWorkers / kKillers workers running and kills one at random every few
// milliseconds, starting a new one in its place. Several of them, because starting a process
// (a fork) is slow under the sanitizers.
[[noreturn]] void killer(Board* b, int k) {
    constexpr int kMine = kWorkers / kKillers;
    std::minstd_rand rnd(static_cast<unsigned>(getpid()));
    pid_t mine[kMine];
    for (int j = 0; j < kMine; ++j) mine[j] = forkRunning([&] { worker(b, k * kMine + j); });
    while (b->phase.load() == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rnd() % 4000));
        if (b->phase.load() != 0) break;
        int j = static_cast<int>(rnd() % kMine);
        // Every other kill goes to the mutex's owner when it is one of these, wherever it is
        // inside, so that handovers of an abandoned mutex are many even when starts are slow.
        const int32_t owner = b->inside.load();
        for (int m = 0; m < kMine; ++m)
            if (rnd() % 2 && owner != 0 && mine[m] == owner) j = m;
        kill(mine[j], SIGKILL);
        ++b->kills;
        mine[j] = forkRunning([&] { worker(b, k * kMine + j); });
        while (waitpid(-1, nullptr, WNOHANG) > 0) {  // reaped later: a zombie already counts as dead
        }
    }
    while (b->phase.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (pid_t w : mine) {
        kill(w, SIGKILL);
        waitpid(w, nullptr, 0);
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    _exit(0);
}

unsigned runSeconds() {
    const char* s = std::getenv("M714E_STRESS_SECONDS");
    unsigned n = s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 0;
    return n ? n : 8;
}


TEST(NamedStress, KilledProcessesNeverShareOrBlockAndHandTheMutexOn) {
    Board* b = newBoard();
    ASSERT_TRUE(b);
    // Made here and held open to the end, so every other open must find these objects.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutex);
    HANDLE gate = CreateEventW(nullptr, TRUE, TRUE, kGate);
    HANDLE tokens = CreateSemaphoreW(nullptr, kTokenCount, kTokenCount, kTokens);
    HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, kPing);
    HANDLE pingTokens = CreateSemaphoreW(nullptr, 0, 1000, kPingTokens);
    HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, kPong);
    ASSERT_TRUE(mutex && gate && tokens && ping && pingTokens && pong);

    // Forked before any thread of this process could hold a lock of the platform layer.
    const pid_t probes[] = {forkRunning([&] { sender(b); }), forkRunning([&] { receiver(b); })};

    const auto end = Clock::now() + std::chrono::seconds(runSeconds());
    std::vector<pid_t> killers;
    for (int k = 0; k < kKillers; ++k) killers.push_back(forkRunning([&] { killer(b, k); }));
    std::this_thread::sleep_until(end);
    b->phase = 1;  // no more kills; left alone for a moment, every survivor must still get on
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint64_t beats[kWorkers];
    for (int i = 0; i < kWorkers; ++i) beats[i] = b->slots[i].heartbeat.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    uint64_t stuck = 0;
    for (int i = 0; i < kWorkers; ++i) stuck += b->slots[i].heartbeat.load() == beats[i] ? 1 : 0;
    b->phase = 2;
    for (pid_t k : killers) waitpid(k, nullptr, 0);
    const uint64_t kills = b->kills.load();
    b->stop = 1;
    // Probes that do not end, and a last taker of the mutex that does not get it, were blocked.
    int probeStatus[2];
    for (int i = 0; i < 2; ++i) probeStatus[i] = m714e::test::waitChild(probes[i], 15000);
    // How many kills find the owner inside depends on how the machine schedules the run, so
    // one owner surely dies inside: the last taker must be told the mutex was abandoned.
    const pid_t dier = forkRunning([] {
        HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
        DWORD r = m ? WaitForSingleObject(m, 3000) : WAIT_FAILED;
        _exit(r == WAIT_OBJECT_0 || r == WAIT_ABANDONED ? 0 : 1);  // holding it
    });
    const int dierStatus = m714e::test::waitChild(dier, 10000);
    const pid_t last = forkRunning([] {
        HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
        DWORD r = m ? WaitForSingleObject(m, 3000) : WAIT_FAILED;
        _exit(r == WAIT_ABANDONED ? 0 : r == WAIT_OBJECT_0 ? 2 : 1);
    });
    const int lastStatus = m714e::test::waitChild(last, 10000);
    const uint64_t blockedProcesses = stuck + (dierStatus != 0) + (lastStatus == 1) + (probeStatus[0] != 0) +
                                      (probeStatus[1] != 0);

    uint64_t done = 0;
    for (const Slot& s : b->slots) done += s.done.load();
    const uint64_t lostIncrements = done > b->counter ? done - b->counter : 0;
    std::printf(
        "named-object stress, %u s, %d workers: %llu kills, %llu mutex acquisitions, %llu WAIT_ABANDONED handovers, "
        "%llu two-owner moments, %llu increments lost, %llu objects made twice, %llu probe rounds, %llu lost signals, "
        "%llu timed-out waits, %llu blocked processes\n",
        runSeconds(), kWorkers, (unsigned long long)kills, (unsigned long long)b->acquired.load(),
        (unsigned long long)b->abandoned.load(), (unsigned long long)b->twoOwners.load(),
        (unsigned long long)lostIncrements, (unsigned long long)b->duplicates.load(),
        (unsigned long long)b->probeRounds.load(), (unsigned long long)b->lostSignals.load(),
        (unsigned long long)b->blocked.load(), (unsigned long long)blockedProcesses);

    EXPECT_GT(kills, 100u);
    EXPECT_EQ(lastStatus, 0) << "the mutex its owner died holding comes as WAIT_ABANDONED";
    EXPECT_EQ(b->twoOwners.load(), 0u);
    EXPECT_EQ(lostIncrements, 0u);
    EXPECT_EQ(b->duplicates.load(), 0u);
    EXPECT_GT(b->probeRounds.load(), 100u);
    EXPECT_EQ(b->lostSignals.load(), 0u);
    EXPECT_EQ(b->blocked.load(), 0u);
    EXPECT_EQ(blockedProcesses, 0u) << stuck << " workers stuck, dying taker " << dierStatus << ", last taker " << lastStatus
                                    << ", probes "
                                    << probeStatus[0] << " " << probeStatus[1];

    for (HANDLE h : {mutex, gate, tokens, ping, pingTokens, pong}) CloseHandle(h);
    EXPECT_EQ(namedObjectFiles(), 0u) << "the killed processes' handles keep nothing alive";
    munmap(b, sizeof(Board));
}

TEST(NamedStress, AHundredProcessesOpenOneObject) {
    constexpr int kOpeners = 100;
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, u"m714e-hundred-go");
    HANDLE opened = CreateSemaphoreW(nullptr, 0, kOpeners, u"m714e-hundred-opened");
    ASSERT_TRUE(go && opened);
    std::vector<pid_t> kids;
    for (int i = 0; i < kOpeners; ++i)
        kids.push_back(forkRunning([] {
            HANDLE g = CreateEventW(nullptr, TRUE, FALSE, u"m714e-hundred-go");
            bool ok = g && GetLastError() == ERROR_ALREADY_EXISTS;
            HANDLE o = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, u"m714e-hundred-opened");
            ok = ok && o && ReleaseSemaphore(o, 1, nullptr);
            ok = ok && WaitForSingleObject(g, 30000) == WAIT_OBJECT_0;  // all hold it open together
            CloseHandle(g);
            CloseHandle(o);
            _exit(ok ? 0 : 1);
        }));
    int count = 0;
    while (count < kOpeners && WaitForSingleObject(opened, 30000) == WAIT_OBJECT_0) ++count;
    EXPECT_EQ(count, kOpeners);
    SetEvent(go);
    int good = 0;
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        good += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    EXPECT_EQ(good, kOpeners);
    CloseHandle(go);
    CloseHandle(opened);
    EXPECT_EQ(namedObjectFiles(), 0u);
}

// A process that looks at every object file the moment it appears, as a lock-free join of
// another process does (an exclusive try-lock on the file), and holds its look a little longer
// than a join would: the process making the object waits for the look to end and never fails.
TEST(NamedStress, AnObjectLookedAtAsItIsMadeIsStillMade) {
    constexpr int kNames = 400;
    const std::filesystem::path objects = plat::hostRoot() / "objects";
    std::error_code ec;
    plat::createOwnerDirectories(objects, ec);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t looker = forkRunning([&] {
        const int in = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(in, objects.c_str(), IN_CREATE);
        ::close(ready[0]);
        (void)::write(ready[1], "r", 1);
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n <= 0) _exit(1);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (!e->len || e->name[0] == '.') continue;
                const int fd = ::open((objects / e->name).c_str(), O_RDWR | O_CLOEXEC);
                if (fd < 0) continue;
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                ::close(fd);
            }
        }
    });
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    ::close(ready[0]);
    int failed = 0;
    DWORD lastError = 0;
    for (int i = 0; i < kNames; ++i) {
        const std::u16string name = u"m714e-looked-at-" + plat::fromUtf8(std::to_string(i));
        HANDLE h = i % 2 ? CreateMutexW(nullptr, FALSE, name.c_str()) : CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        if (!h) {
            ++failed;
            lastError = GetLastError();
        }
        if (h) CloseHandle(h);
    }
    ::kill(looker, SIGKILL);
    ::waitpid(looker, nullptr, 0);
    EXPECT_EQ(failed, 0) << "of " << kNames << ", the last with error " << lastError;
    EXPECT_EQ(namedObjectFiles(), 0u);
}

}  // namespace
