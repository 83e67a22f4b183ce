// The port-address resolver stand-in: the spooler stand-in names a network port after its
// address ("IP_192.0.2.10", "IPX_0000000A:00AA00BBCCDD"), so the address is the name's tail.
// A notification thread of its own starts with the first call and runs until
// WaitForRunningThreads; every call notes whether another call was inside at the same time.
#include "portresolver_testing.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#define RESOLVERAPI extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kAnswerBytes = 48;
enum Kind : int { kIpv4 = 0, kIpx = 1, kNoAddress = -1 };

std::atomic<int> g_inside{0};
std::atomic<int> g_overlapped{0};
std::atomic<long> g_calls{0};

struct Threads {
    std::mutex lock;
    std::condition_variable changed;
    std::thread worker;
    bool stop = false;
    bool hold = false;
    // A process may end with the watch running (a call came after the last wait, or nobody
    // waited): the thread ends with it, as a Windows process's threads end at its exit, instead
    // of a running std::thread ending the process with std::terminate.
    ~Threads() {
        {
            std::lock_guard lk(lock);
            stop = true;
            hold = false;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
    }
} g_threads;

// Stands for the resolver's watch on port changes: it only waits to be told to end.
void watch() {
    std::unique_lock lk(g_threads.lock);
    g_threads.changed.wait(lk, [] { return g_threads.stop && !g_threads.hold; });
}

void startWatch() {
    std::lock_guard lk(g_threads.lock);
    if (g_threads.worker.joinable()) return;
    g_threads.stop = false;
    g_threads.worker = std::thread(watch);
}

// Inside one call: long enough that two unserialised callers meet.
struct Inside {
    Inside() {
        ++g_calls;
        if (g_inside.fetch_add(1) != 0) g_overlapped = 1;
        for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    }
    ~Inside() { g_inside.fetch_sub(1); }
};

bool allDigitsOrDots(const char* s) {
    for (; *s; ++s)
        if (!((*s >= '0' && *s <= '9') || *s == '.')) return false;
    return true;
}

int resolve(const char* port, char* answer, bool ipOnly) {
    if (!port || !answer) return kNoAddress;
    startWatch();
    Inside inside;
    std::string tail;
    int kind = kNoAddress;
    if (std::strncmp(port, "IP_", 3) == 0 && allDigitsOrDots(port + 3)) {
        tail = port + 3;
        kind = kIpv4;
    } else if (!ipOnly && std::strncmp(port, "IPX_", 4) == 0) {
        tail = port + 4;
        kind = kIpx;
    }
    if (kind == kNoAddress || tail.empty() || tail.size() >= kAnswerBytes) return kNoAddress;
    std::memcpy(answer, tail.c_str(), tail.size() + 1);
    return kind;
}

}  // namespace

RESOLVERAPI int GetAddressFromPort(const char* port, char* answer) { return resolve(port, answer, false); }
RESOLVERAPI int GetIPAddressFromPort(const char* port, char* answer) { return resolve(port, answer, true); }

RESOLVERAPI void WaitForRunningThreads() {
    Inside inside;
    std::thread worker;
    {
        std::lock_guard lk(g_threads.lock);
        g_threads.stop = true;
        worker = std::move(g_threads.worker);
    }
    g_threads.changed.notify_all();
    if (worker.joinable()) worker.join();
}

RESOLVERAPI long portresolver_testing_calls() { return g_calls; }
RESOLVERAPI int portresolver_testing_overlapped() { return g_overlapped; }
RESOLVERAPI void portresolver_testing_hold_threads(int hold) {
    {
        std::lock_guard lk(g_threads.lock);
        g_threads.hold = hold != 0;
    }
    g_threads.changed.notify_all();
}
RESOLVERAPI void portresolver_testing_reset() {
    g_calls = 0;
    g_overlapped = 0;
}
