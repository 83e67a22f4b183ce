// The waitable objects behind event, mutex, semaphore and thread handles, shared by the sync,
// wait and thread sources.
//
// Every object keeps its state in an ObjState. An unnamed object's state lives in this process
// and is guarded by one process-wide dispatch lock whose condition variable wakes every local
// waiter; a named object's state lives in a shared mapping (sync_named.cpp) with its own
// process-shared robust lock and a futex word its waiters sleep on. A wait locks the guards of all the objects
// it involves in one fixed order (the local lock first, then named ones by file name, the same
// in every process), checks and acquires, and otherwise blocks.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "win/errors.h"
#include "win/plat.h"
#include "win/sync.h"

namespace plat::sync {

// A section is a named file mapping's name: held like the others, never waited on; its mapping
// lies in a side file beside the object's (files_mapping.cpp).
enum class Kind : uint32_t { Event = 1, Mutex = 2, Semaphore = 3, Thread = 4, Section = 5 };

// The side file of a named object's file, which goes with it.
inline std::string sideFileOf(const std::string& objectFile) { return objectFile + ".side"; }

// The identity of a calling thread, as mutex ownership records it across processes.
struct Me {
    int32_t pid;
    int32_t tid;
    uint64_t start;  // the process's start time, so that a reused pid is not taken for its owner
};
Me me();

// Plain data only: it is also laid out in shared memory.
struct ObjState {
    uint32_t kind;
    int32_t manualReset;  // event
    int32_t signalled;    // event; a thread that has ended
    int32_t waiters;      // threads blocked on the object now (for PulseEvent)
    uint64_t pulseGen;    // bumped by every PulseEvent
    int32_t pulseTokens;  // auto-reset pulses not yet taken by a waiter that was there
    int32_t count;        // semaphore
    int32_t maximum;
    int32_t ownerPid;  // mutex: 0 when free
    int32_t ownerTid;
    uint32_t recursion;
    uint64_t ownerStart;
    uint32_t abandoned;  // the last owner ended holding it; the next acquirer is told
};

// The process-wide dispatch lock of unnamed objects and its condition variable.
std::mutex& dispatchMutex();
std::condition_variable& dispatchCond();

class SyncObject : public KernelObject {
public:
    explicit SyncObject(Kind kind) : kind_(kind) { local_.kind = static_cast<uint32_t>(kind); }
    Kind kind() const { return kind_; }
    ObjState& state() { return *state_; }
    bool isNamed() const { return !domainKey_.empty(); }
    // Orders the guards a wait takes: "" for the local lock, else the shared file's name.
    const std::string& domainKey() const { return domainKey_; }

    // Guard of the state; lock() recovers a guard whose holder died.
    virtual void lock() { dispatchMutex().lock(); }
    virtual void unlock() { dispatchMutex().unlock(); }
    // Wakes the waiters of the state (guard held).
    virtual void notify() { dispatchCond().notify_all(); }
    // Lets go of the guard and sleeps until the state changes, for at most realMs of real
    // time; holds the guard again on return (named only).
    virtual void blockOn(unsigned /*realMs*/) {}

protected:
    Kind kind_;
    ObjState* state_ = &local_;
    std::string domainKey_;

private:
    ObjState local_{};
};

using ObjectPtr = std::shared_ptr<SyncObject>;

// A new named object, or the existing one of that name; kind mismatch → ERROR_INVALID_HANDLE.
// `init` fills in a newly created state. `existed` tells which happened. nullptr with the last
// error set on failure.
ObjectPtr createNamed(Kind kind, std::u16string_view name, const ObjState& init, bool create, bool* existed);

// With the object's guard held:
// true when a wait by `who` on the object would be satisfied now (`snap` from snapshot()).
bool ready(ObjState& s, const Me& who, uint64_t snap);
// Takes what ready() found; true when the caller acquired an abandoned mutex.
bool acquire(const ObjectPtr& obj, const Me& who, uint64_t snap);
// Sets an event / releases a mutex / adds to a semaphore: an error code or 0.
DWORD setEventLocked(ObjState& s);
DWORD releaseMutexLocked(const ObjectPtr& obj, const Me& who);
DWORD releaseSemaphoreLocked(ObjState& s, LONG n, LONG* previous);

// Mutex ownership held by the calling thread, handed on as abandoned when the thread ends.
void noteOwned(const ObjectPtr& obj);
void noteReleased(const ObjectPtr& obj);
// Drops the references noteReleased set aside. Called with no guard held: the last reference
// to a named mapping unmaps it, which takes that object's guard.
void dropReleased();
void abandonOwnedByThisThread();

// Liveness of another process, telling a zombie or a reused pid from the original.
bool processAlive(int32_t pid, uint64_t start);
// A new close-on-exec process file descriptor of the process behind a process handle (the
// current process's pseudo handle included); -1 with the last error set.
int processFdCopy(HANDLE h);
// ResumeThread of a process's main-thread handle: lets a process started suspended run. false
// when the handle is not a process's; *previous is the suspend count it had (1 or 0).
bool resumeProcess(HANDLE h, DWORD* previous);

// The object behind a handle; nullptr (ERROR_INVALID_HANDLE set) for others.
ObjectPtr objectFor(HANDLE h);

}  // namespace plat::sync

namespace plat::detail {
// Wakes local waits so that they see a new virtual time.
void wakeTimedWaiters();
}  // namespace plat::detail
