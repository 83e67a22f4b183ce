// Named events, mutexes and semaphores: one small shared file per name under
// <host root>/objects, mapped by every process that opens the name.
//
// Nothing a process leaves behind when it is killed can block another:
// - A process holds an object through a shared flock on the object's file (one per handle,
//   so there is no limit on holders), which the kernel drops with a dead process. The last
//   closer finds itself alone (its lock turns exclusive) and removes the file. A file nobody
//   holds any more was left by processes that died: its object is gone, as on Windows, and
//   the file is removed when next met.
// - Making an object and removing such leftovers take one lock file's flock, so no name is
//   made twice; joining a live object needs no lock (a file in removal refuses new holders).
// - The state is guarded by a robust process-shared mutex, made consistent again when its
//   holder died; waiters sleep on a futex word that every change bumps, never on a condition
//   variable (whose internal lock a killed process would leave held).
// - A mutex whose owner process died is freed by the next waiter that looks (waits sleep in
//   short slices for that), and that waiter gets it as abandoned.
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <cstdlib>

#include "sync_internal.h"

namespace plat::sync {

namespace {

constexpr uint32_t kMagic = 0x4A424F4D;  // "MOBJ"
constexpr int kSlots = 8;                // files per name hash, for the rare hash collision

struct SharedFile {
    uint32_t magic;
    uint32_t layout;
    uint32_t nameLen;
    uint32_t wakeSeq;  // futex word: bumped and woken by every change of the state
    pthread_mutex_t guard;
    char16_t name[MAX_PATH + 1];
    ObjState st;
};
constexpr uint32_t kLayout = sizeof(SharedFile);

// Read with plain calls: waiters look at an owner's liveness often.
uint64_t readStartTime(int32_t pid, char* state) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[1024];
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');  // the command name may itself hold spaces and parentheses
    if (!p) return 0;
    ++p;
    uint64_t start = 0;
    for (int field = 3; field <= 22; ++field) {
        while (*p == ' ') ++p;
        if (!*p) return 0;
        if (field == 3 && state) *state = *p;
        if (field == 22) start = std::strtoull(p, nullptr, 10);
        while (*p && *p != ' ') ++p;
    }
    return start;
}

void lockGuard(SharedFile* f) {
    // The state's fields are each written whole, so a holder that died leaves them usable.
    if (pthread_mutex_lock(&f->guard) == EOWNERDEAD) pthread_mutex_consistent(&f->guard);
}

long futex(uint32_t* word, int op, uint32_t val, const timespec* timeout) {
    return ::syscall(SYS_futex, word, op, val, timeout, nullptr, 0);
}

int flockRetry(int fd, int op) {
    int rc;
    do rc = ::flock(fd, op);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// The lock every open, creation and removal of a name is made under; -1 on failure.
class NamesLock {
public:
    explicit NamesLock(const std::filesystem::path& dir) {
        // A descriptor of its own each time: flock excludes other descriptions, so threads of
        // one process exclude each other as processes do.
        fd_ = ::open((dir / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0 && flockRetry(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~NamesLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

uint64_t nameHash(std::u16string_view name) {
    uint64_t h = 1469598103934665603ULL;
    for (char16_t c : name) {
        h = (h ^ (c & 0xFF)) * 1099511628211ULL;
        h = (h ^ (c >> 8)) * 1099511628211ULL;
    }
    return h;
}

class NamedObject final : public SyncObject {
public:
    NamedObject(Kind kind, SharedFile* file, int fd, std::filesystem::path dir, std::string key)
        : SyncObject(kind), file_(file), fd_(fd), dir_(std::move(dir)) {
        state_ = &file_->st;
        domainKey_ = std::move(key);
    }
    ~NamedObject() override {
        // Alone when no other handle anywhere still holds its shared lock. A failed try may
        // drop this handle's own lock, which is being given up anyway. While the exclusive lock
        // is held no one can join the file, and nobody else removes a file that is locked.
        // Under the names lock, and only while the name still leads to this file: a creator
        // that met this file in the moment the lock conversion let go of it may already have
        // cleared it away and made a new object under the same name, which must stay.
        NamesLock names(dir_);
        if (names.ok() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            const std::string path = (dir_ / domainKey_).string();
            struct stat mine{}, named{};
            if (::fstat(fd_, &mine) == 0 && ::stat(path.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
                mine.st_dev == named.st_dev) {
                ::unlink(path.c_str());
                ::unlink(sideFileOf(path).c_str());
            }
        }
        ::close(fd_);
        ::munmap(file_, sizeof(SharedFile));
    }
    void lock() override { lockGuard(file_); }
    void unlock() override { pthread_mutex_unlock(&file_->guard); }
    void notify() override {
        __atomic_fetch_add(&file_->wakeSeq, 1, __ATOMIC_SEQ_CST);
        futex(&file_->wakeSeq, FUTEX_WAKE, INT_MAX, nullptr);
    }
    void blockOn(unsigned realMs) override {
        // Read under the guard: a change made after it is let go bumps the word, and the futex
        // then returns at once instead of sleeping through it.
        uint32_t seen = __atomic_load_n(&file_->wakeSeq, __ATOMIC_SEQ_CST);
        pthread_mutex_unlock(&file_->guard);
        timespec ts{static_cast<time_t>(realMs / 1000), static_cast<long>(realMs % 1000) * 1000000L};
        futex(&file_->wakeSeq, FUTEX_WAIT, seen, &ts);
        lockGuard(file_);
    }

private:
    SharedFile* file_;
    int fd_;  // holds the shared flock that counts this handle as a holder
    std::filesystem::path dir_;
};

// Maps an open object file; nullptr for a file that is not a complete object of this layout.
SharedFile* mapFile(int fd) {
    struct stat sb{};
    if (fstat(fd, &sb) != 0 || sb.st_size != static_cast<off_t>(sizeof(SharedFile))) return nullptr;
    void* p = mmap(nullptr, sizeof(SharedFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* f = static_cast<SharedFile*>(p);
    if (__atomic_load_n(&f->magic, __ATOMIC_ACQUIRE) != kMagic || f->layout != kLayout) {
        munmap(p, sizeof(SharedFile));
        return nullptr;
    }
    return f;
}

bool initFile(SharedFile* f, Kind kind, std::u16string_view name, const ObjState& init) {
    pthread_mutexattr_t ma;
    if (pthread_mutexattr_init(&ma) != 0) return false;
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(&f->guard, &ma);
    pthread_mutexattr_destroy(&ma);
    if (rc != 0) return false;
    f->nameLen = static_cast<uint32_t>(name.size());
    std::memcpy(f->name, name.data(), name.size() * sizeof(char16_t));
    f->st = init;
    f->st.kind = static_cast<uint32_t>(kind);
    f->layout = kLayout;
    __atomic_store_n(&f->magic, kMagic, __ATOMIC_RELEASE);  // openers without the lock look at it first
    return true;
}

}  // namespace

Me me() {
    thread_local int32_t cachedPid = 0;
    thread_local int32_t cachedTid = 0;
    static std::atomic<int32_t> startPid{0};
    static std::atomic<uint64_t> startTime{0};
    int32_t pid = static_cast<int32_t>(getpid());
    if (cachedPid != pid) {  // also after a fork
        cachedPid = pid;
        cachedTid = static_cast<int32_t>(gettid());
    }
    if (startPid.load() != pid) {
        startTime.store(readStartTime(pid, nullptr));
        startPid.store(pid);
    }
    return Me{pid, cachedTid, startTime.load()};
}

bool processAlive(int32_t pid, uint64_t start) {
    char state = '?';
    uint64_t actual = readStartTime(pid, &state);
    if (actual == 0) return false;
    if (state == 'Z' || state == 'X') return false;  // ended; only not yet reaped
    return start == 0 || actual == start;
}

namespace {

enum class Found { Joined, Missing, Retry, Failed };

// Looks through the name's slots for its live object and joins it (a shared lock on its file).
// Without the names lock (locked false) files being made or removed are not judged: Retry says
// to look again under the lock. Under it, files nobody holds are removed and their slots freed.
Found join(const std::filesystem::path& dir, const char* base, Kind kind, std::u16string_view name, bool locked,
           ObjectPtr* out, int* freeSlot) {
    bool unsure = false;
    for (int k = 0; k < kSlots; ++k) {
        std::string file = std::string(base) + "-" + std::to_string(k);
        std::string path = (dir / file).string();
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (errno != ENOENT) {
                SetLastError(ERROR_ACCESS_DENIED);
                return Found::Failed;
            }
            if (*freeSlot < 0) *freeSlot = k;
            continue;
        }
        if (flockRetry(fd, LOCK_EX | LOCK_NB) == 0) {
            // Held by nobody: every process that had it died, or died making it. It is gone,
            // and only the lock's holder may clear it away.
            if (!locked) {
                ::close(fd);
                return Found::Retry;
            }
            ::unlink(path.c_str());
            ::unlink(sideFileOf(path).c_str());
            ::close(fd);
            if (*freeSlot < 0) *freeSlot = k;
            continue;
        }
        SharedFile* f = mapFile(fd);
        if (!f) {  // being made (which only the names lock's holder does), or another layout's
            ::close(fd);
            unsure = unsure || !locked;
            continue;
        }
        bool mine = f->nameLen == name.size() &&
                    std::memcmp(f->name, name.data(), name.size() * sizeof(char16_t)) == 0;
        if (!mine) {
            munmap(f, sizeof(SharedFile));
            ::close(fd);
            continue;
        }
        if (f->st.kind != static_cast<uint32_t>(kind)) {
            munmap(f, sizeof(SharedFile));
            ::close(fd);
            SetLastError(ERROR_INVALID_HANDLE);
            return Found::Failed;
        }
        // Refused while its last holder is removing it; once taken, no one removes it. A file
        // already unlinked has no links left.
        struct stat sb{};
        if (flockRetry(fd, LOCK_SH | LOCK_NB) != 0 || ::fstat(fd, &sb) != 0 || sb.st_nlink == 0) {
            munmap(f, sizeof(SharedFile));
            ::close(fd);
            return Found::Retry;
        }
        *out = std::make_shared<NamedObject>(kind, f, fd, dir, file);
        return Found::Joined;
    }
    return unsure ? Found::Retry : Found::Missing;
}

// Takes a new file's shared lock, which makes this handle its holder. A lock-free join in
// another process may be trying the file's exclusive lock in the moment after it appeared and
// lets go at once: the shared lock is tried again for a bounded while, first yielding, then in
// slices of a millisecond (about two seconds in all).
bool holdNewFile(int fd) {
    constexpr int kYields = 100, kAttempts = 2100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (flockRetry(fd, LOCK_SH | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        if (attempt < kYields)
            ::sched_yield();
        else
            ::usleep(1000);
    }
    return false;
}

// Makes the object in a free slot (names lock held).
ObjectPtr makeNew(const std::filesystem::path& dir, const char* base, int slot, Kind kind, std::u16string_view name,
                  const ObjState& init) {
    // Made in place: a creator killed half way leaves a file nobody holds, removed when met.
    std::string file = std::string(base) + "-" + std::to_string(slot);
    std::string path = (dir / file).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ::fchmod(fd, 0600);
    void* p = MAP_FAILED;
    if (holdNewFile(fd) && ::ftruncate(fd, sizeof(SharedFile)) == 0)
        p = mmap(nullptr, sizeof(SharedFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    auto* f = p == MAP_FAILED ? nullptr : static_cast<SharedFile*>(p);
    if (!f || !initFile(f, kind, name, init)) {
        if (f) munmap(f, sizeof(SharedFile));
        ::unlink(path.c_str());
        ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return std::make_shared<NamedObject>(kind, f, fd, dir, file);
}

}  // namespace

ObjectPtr createNamed(Kind kind, std::u16string_view name, const ObjState& init, bool create, bool* existed) {
    std::error_code ec;
    std::filesystem::path dir = hostRoot() / "objects";
    createOwnerDirectories(dir, ec);
    char base[17];
    std::snprintf(base, sizeof base, "%016llx", static_cast<unsigned long long>(nameHash(name)));

    // Joining a live object needs no lock, so a process killed while holding the names lock
    // (which the kernel lets go of only once its memory is torn down) holds up only creators.
    ObjectPtr obj;
    int freeSlot = -1;
    Found found = join(dir, base, kind, name, false, &obj, &freeSlot);
    // A Retry under the lock is a last holder between its two steps of removal: a moment.
    for (int round = 0; found != Found::Joined && found != Found::Failed; ++round) {
        if (round > 0) {
            if (round > 20000) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            ::usleep(round < 100 ? 0 : 1000);
        }
        NamesLock names(dir);
        if (!names.ok()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        freeSlot = -1;
        found = join(dir, base, kind, name, true, &obj, &freeSlot);
        if (found != Found::Missing) continue;
        if (!create) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (freeSlot < 0) {  // every slot holds another live name of this hash
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        obj = makeNew(dir, base, freeSlot, kind, name, init);
        if (!obj) return nullptr;
        *existed = false;
        return obj;
    }
    if (found == Found::Failed) return nullptr;
    *existed = true;
    return obj;
}

}  // namespace plat::sync
