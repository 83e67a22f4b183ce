// Threads (host threads behind waitable thread handles), thread and process ids, and
// thread-local storage slots.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "sync_internal.h"
#include "win/module.h"
#include "win/plat.h"

using namespace plat::sync;

namespace {

// A thread's handle object; its fields are guarded by the dispatch lock.
class ThreadObject final : public SyncObject {
public:
    ThreadObject() : SyncObject(Kind::Thread) {}
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID param = nullptr;
    DWORD tid = 0;
    bool tidKnown = false;
    DWORD suspendCount = 0;
    DWORD result = 0;
    DWORD exitCode = STILL_ACTIVE;
    int priority = 0;
    HMODULE freeAtEnd = nullptr;  // FreeLibraryAndExitThread's module, freed once the routine is left
};

thread_local ThreadObject* t_self = nullptr;

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Runs when the thread ends, by return or by ExitThread's unwinding: mutexes it still owns are
// abandoned before its handle is signalled, so that whoever waited for the thread sees them so.
struct EndHooks {
    std::mutex lock;
    std::vector<void (*)()> hooks;
};
EndHooks& endHooks() {
    static auto* h = new EndHooks;
    return *h;
}

struct ThreadEnd {
    ThreadObject* t;
    ~ThreadEnd() {
        std::vector<void (*)()> hooks;
        {
            std::lock_guard g(endHooks().lock);
            hooks = endHooks().hooks;
        }
        for (auto hook : hooks) hook();
        // Every frame of the thread's routine has been unwound by now: the module's code is no
        // longer on this stack, so unloading it here cannot return into unmapped code.
        if (t->freeAtEnd) FreeLibrary(t->freeAtEnd);
        abandonOwnedByThisThread();
        std::lock_guard g(dispatchMutex());
        t->exitCode = t->result;
        t->state().signalled = 1;
        dispatchCond().notify_all();
        t_self = nullptr;
    }
};

void* threadMain(void* arg) {
    auto* boxed = static_cast<std::shared_ptr<ThreadObject>*>(arg);
    std::shared_ptr<ThreadObject> self = std::move(*boxed);
    delete boxed;
    t_self = self.get();
    {
        std::unique_lock lk(dispatchMutex());
        self->tid = GetCurrentThreadId();
        self->tidKnown = true;
        dispatchCond().notify_all();
        dispatchCond().wait(lk, [&] { return self->suspendCount == 0; });
    }
    ThreadEnd end{self.get()};
    self->result = self->start(self->param);
    return nullptr;
}

std::shared_ptr<ThreadObject> threadFor(HANDLE h) {
    auto t = plat::lookupHandleAs<ThreadObject>(h);
    if (!t) SetLastError(ERROR_INVALID_HANDLE);
    return t;
}

struct CrtStart {
    unsigned(__stdcall* fn)(void*);
    void* arg;
};

DWORD WINAPI crtThreadMain(LPVOID p) {
    CrtStart c = *static_cast<CrtStart*>(p);
    delete static_cast<CrtStart*>(p);
    return c.fn(c.arg);
}

// --- Thread-local storage ---
constexpr DWORD kTlsSlots = 1088;
struct TlsSlots {
    std::mutex lock;
    std::atomic<bool> used[kTlsSlots] = {};
    std::atomic<uint64_t> generation[kTlsSlots] = {};  // bumped by TlsAlloc so a reused slot reads NULL
};
TlsSlots& tlsSlots() {
    static auto* s = new TlsSlots;
    return *s;
}
struct TlsValue {
    void* value;
    uint64_t generation;
};
thread_local std::vector<TlsValue> t_tls;

bool tlsValid(DWORD index) { return index < kTlsSlots && tlsSlots().used[index].load(); }

}  // namespace

extern "C" {

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_shared<ThreadObject>();
    t->start = lpStartAddress;
    t->param = lpParameter;
    t->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    size_t defaultStack = 0;
    pthread_attr_getstacksize(&attr, &defaultStack);
    if (dwStackSize > defaultStack) pthread_attr_setstacksize(&attr, dwStackSize);
    auto* boxed = new std::shared_ptr<ThreadObject>(t);
    pthread_t pt;
    int rc = pthread_create(&pt, &attr, threadMain, boxed);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete boxed;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        // The id is the host thread's, known only once it runs; callers expect it on return.
        std::unique_lock lk(dispatchMutex());
        dispatchCond().wait(lk, [&] { return t->tidKnown; });
    }
    if (lpThreadId) *lpThreadId = t->tid;
    SetLastError(ERROR_SUCCESS);
    return plat::registerHandle(t);
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
    if (hThread == kCurrentThread) return 0;
    DWORD previous = 0;
    if (resumeProcess(hThread, &previous)) return previous;
    auto t = threadFor(hThread);
    if (!t) return static_cast<DWORD>(-1);
    std::lock_guard g(dispatchMutex());
    previous = t->suspendCount;
    if (previous > 0 && --t->suspendCount == 0) dispatchCond().notify_all();
    return previous;
}

void WINAPI ExitThread(DWORD dwExitCode) {
    if (t_self) t_self->result = dwExitCode;
    // Unwinds the stack (running destructors and ThreadEnd) like a return from the routine.
    pthread_exit(nullptr);
}

void WINAPI FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode) {
    // A thread this layer did not start has no end hook: free at once, as before its exit.
    if (!t_self) {
        FreeLibrary(hLibModule);
        ExitThread(dwExitCode);
    }
    t_self->freeAtEnd = hLibModule;
    ExitThread(dwExitCode);
}

BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
    if (nPriority < -2 || nPriority > 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hThread == kCurrentThread) {
        if (t_self) t_self->priority = nPriority;
        return TRUE;
    }
    auto t = threadFor(hThread);
    if (!t) return FALSE;
    std::lock_guard g(dispatchMutex());
    t->priority = nPriority;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
    if (hThread == kCurrentThread) return t_self ? t_self->priority : 0;
    auto t = threadFor(hThread);
    if (!t) return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
    std::lock_guard g(dispatchMutex());
    return t->priority;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hThread == kCurrentThread) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto t = threadFor(hThread);
    if (!t) return FALSE;
    std::lock_guard g(dispatchMutex());
    *lpExitCode = t->exitCode;
    return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE Thread) {
    if (Thread == kCurrentThread) return GetCurrentThreadId();
    auto t = threadFor(Thread);
    return t ? t->tid : 0;
}

DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(me().tid); }
DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }
HANDLE WINAPI GetCurrentProcess(void) { return kCurrentProcess; }

uintptr_t __cdecl _beginthreadex(void*, unsigned stack_size, unsigned(__stdcall* start_address)(void*), void* arglist,
                                 unsigned initflag, unsigned* thrdaddr) {
    if (!start_address) {
        errno = EINVAL;
        return 0;
    }
    auto* c = new CrtStart{start_address, arglist};
    DWORD tid = 0;
    HANDLE h = CreateThread(nullptr, stack_size, crtThreadMain, c, initflag & CREATE_SUSPENDED, &tid);
    if (!h) {
        delete c;
        errno = EAGAIN;
        return 0;
    }
    if (thrdaddr) *thrdaddr = tid;
    return reinterpret_cast<uintptr_t>(h);
}

void __cdecl _endthreadex(unsigned retval) { ExitThread(retval); }

DWORD WINAPI TlsAlloc(void) {
    TlsSlots& s = tlsSlots();
    std::lock_guard g(s.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        if (!s.used[i].load()) {
            s.generation[i].fetch_add(1);
            s.used[i].store(true);
            return i;
        }
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return TLS_OUT_OF_INDEXES;
}

BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
    TlsSlots& s = tlsSlots();
    std::lock_guard g(s.lock);
    if (dwTlsIndex >= kTlsSlots || !s.used[dwTlsIndex].load()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.used[dwTlsIndex].store(false);
    return TRUE;
}

LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
    if (!tlsValid(dwTlsIndex)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    if (dwTlsIndex >= t_tls.size()) return nullptr;
    const TlsValue& v = t_tls[dwTlsIndex];
    return v.generation == tlsSlots().generation[dwTlsIndex].load() ? v.value : nullptr;
}

BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
    if (!tlsValid(dwTlsIndex)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dwTlsIndex >= t_tls.size()) t_tls.resize(dwTlsIndex + 1, TlsValue{nullptr, 0});
    t_tls[dwTlsIndex] = TlsValue{lpTlsValue, tlsSlots().generation[dwTlsIndex].load()};
    return TRUE;
}

}  // extern "C"

void plat::addThreadEndHook(void (*hook)()) {
    std::lock_guard g(endHooks().lock);
    endHooks().hooks.push_back(hook);
}
