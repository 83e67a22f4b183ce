// Named events, mutexes and semaphores: one small shared file per name under
// <host root>/objects, mapped by every process that opens the name.
//
// A file becomes visible only fully initialised (it is built under a private name and then
// hard-linked into place, which fails if the name is taken), so an opener never sees a half
// made object. Each file records which processes hold it; the last close in any process
// unlinks it, and holders that died without closing are dropped whenever someone opens or
// closes the object.
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "sync_internal.h"

namespace plat::sync {

namespace {

constexpr uint32_t kMagic = 0x4A424F4D;  // "MOBJ"
constexpr int kHolders = 64;
constexpr int kSlots = 4;  // files per name hash, for the rare hash collision

struct Holder {
    int32_t pid;
    uint32_t handles;
    uint64_t start;
};

struct SharedFile {
    uint32_t magic;
    uint32_t layout;
    uint32_t dead;  // set, under the guard, just before the file is unlinked
    uint32_t nameLen;
    pthread_mutex_t guard;
    pthread_cond_t cond;
    char16_t name[MAX_PATH + 1];
    Holder holders[kHolders];
    ObjState st;
};
constexpr uint32_t kLayout = sizeof(SharedFile);

uint64_t readStartTime(int32_t pid, char* state) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line)) return 0;
    size_t close = line.rfind(')');  // the command name may itself hold spaces and parentheses
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    uint64_t start = 0;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
        if (i == 3 && state) *state = field.empty() ? '?' : field[0];
        if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
    }
    return start;
}

void lockGuard(SharedFile* f) {
    if (pthread_mutex_lock(&f->guard) == EOWNERDEAD) pthread_mutex_consistent(&f->guard);
}

void purgeDeadHolders(SharedFile* f, int32_t selfPid) {
    for (Holder& h : f->holders)
        if (h.pid && h.pid != selfPid && !processAlive(h.pid, h.start)) h = Holder{};
}

bool addHolder(SharedFile* f, const Me& who) {
    purgeDeadHolders(f, who.pid);
    Holder* freeSlot = nullptr;
    for (Holder& h : f->holders) {
        if (h.pid == who.pid) {
            ++h.handles;
            return true;
        }
        if (!h.pid && !freeSlot) freeSlot = &h;
    }
    if (!freeSlot) return false;
    *freeSlot = Holder{who.pid, 1, who.start};
    return true;
}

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
    NamedObject(Kind kind, SharedFile* file, std::string path, std::string key)
        : SyncObject(kind), file_(file), path_(std::move(path)) {
        state_ = &file_->st;
        domainKey_ = std::move(key);
    }
    ~NamedObject() override {
        Me who = me();
        lockGuard(file_);
        for (Holder& h : file_->holders)
            if (h.pid == who.pid && h.handles && --h.handles == 0) h = Holder{};
        purgeDeadHolders(file_, who.pid);
        bool anyone = false;
        for (const Holder& h : file_->holders) anyone = anyone || h.pid != 0;
        if (!anyone) {
            file_->dead = 1;
            ::unlink(path_.c_str());
        }
        pthread_mutex_unlock(&file_->guard);
        ::munmap(file_, sizeof(SharedFile));
    }
    void lock() override { lockGuard(file_); }
    void unlock() override { pthread_mutex_unlock(&file_->guard); }
    void notify() override { pthread_cond_broadcast(&file_->cond); }
    void blockOn(unsigned realMs) override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ns = static_cast<uint64_t>(ts.tv_nsec) + static_cast<uint64_t>(realMs) * 1000000ULL;
        ts.tv_sec += static_cast<time_t>(ns / 1000000000ULL);
        ts.tv_nsec = static_cast<long>(ns % 1000000000ULL);
        if (pthread_cond_timedwait(&file_->cond, &file_->guard, &ts) == EOWNERDEAD)
            pthread_mutex_consistent(&file_->guard);
    }

private:
    SharedFile* file_;
    std::string path_;
};

// Maps an open object file; nullptr for a file that is not a complete object of this layout.
SharedFile* mapFile(int fd) {
    struct stat sb{};
    if (fstat(fd, &sb) != 0 || sb.st_size != static_cast<off_t>(sizeof(SharedFile))) return nullptr;
    void* p = mmap(nullptr, sizeof(SharedFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* f = static_cast<SharedFile*>(p);
    if (f->magic != kMagic || f->layout != kLayout) {
        munmap(p, sizeof(SharedFile));
        return nullptr;
    }
    return f;
}

bool initFile(SharedFile* f, Kind kind, std::u16string_view name, const ObjState& init, const Me& who) {
    pthread_mutexattr_t ma;
    pthread_condattr_t ca;
    if (pthread_mutexattr_init(&ma) != 0) return false;
    pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(&f->guard, &ma);
    pthread_mutexattr_destroy(&ma);
    if (rc != 0 || pthread_condattr_init(&ca) != 0) return false;
    pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    rc = pthread_cond_init(&f->cond, &ca);
    pthread_condattr_destroy(&ca);
    if (rc != 0) return false;
    f->nameLen = static_cast<uint32_t>(name.size());
    std::memcpy(f->name, name.data(), name.size() * sizeof(char16_t));
    f->holders[0] = Holder{who.pid, 1, who.start};
    f->st = init;
    f->st.kind = static_cast<uint32_t>(kind);
    f->layout = kLayout;
    std::atomic_thread_fence(std::memory_order_release);
    f->magic = kMagic;
    return true;
}

std::atomic<unsigned> g_tmpCounter{0};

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

ObjectPtr createNamed(Kind kind, std::u16string_view name, const ObjState& init, bool create, bool* existed) {
    std::error_code ec;
    std::filesystem::path dir = hostRoot() / "objects";
    std::filesystem::create_directories(dir, ec);
    char base[17];
    std::snprintf(base, sizeof base, "%016llx", static_cast<unsigned long long>(nameHash(name)));
    Me who = me();

    for (int attempt = 0; attempt < 1000; ++attempt) {
        bool raced = false;
        // Slots seen holding another name. Only these may be passed over when creating: a slot
        // that was free in the scan and is taken now may hold this very name, made by another
        // process in between, and must be looked at.
        bool other[kSlots] = {};
        for (int k = 0; k < kSlots && !raced; ++k) {
            std::string file = std::string(base) + "-" + std::to_string(k);
            std::string path = (dir / file).string();
            int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) {
                if (errno == ENOENT) continue;
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            struct stat opened {};
            const bool known = ::fstat(fd, &opened) == 0;
            SharedFile* f = mapFile(fd);
            ::close(fd);
            if (!f) {
                // Left by another layout or cut short by a crash: no live object can use it.
                ::unlink(path.c_str());
                raced = true;
                break;
            }
            lockGuard(f);
            if (f->dead) {
                pthread_mutex_unlock(&f->guard);
                munmap(f, sizeof(SharedFile));
                // Its last holder unlinks it before letting go of the guard, so the slot is free
                // or already another object's now: look again. Only a holder that died between
                // the two leaves the file in place; that one is passed over like another name's.
                struct stat now {};
                if (known && ::stat(path.c_str(), &now) == 0 && now.st_ino == opened.st_ino &&
                    now.st_dev == opened.st_dev) {
                    other[k] = true;
                    continue;
                }
                raced = true;
                break;
            }
            bool mine = f->nameLen == name.size() &&
                        std::memcmp(f->name, name.data(), name.size() * sizeof(char16_t)) == 0;
            if (!mine) {
                pthread_mutex_unlock(&f->guard);
                munmap(f, sizeof(SharedFile));
                other[k] = true;
                continue;
            }
            if (f->st.kind != static_cast<uint32_t>(kind)) {
                pthread_mutex_unlock(&f->guard);
                munmap(f, sizeof(SharedFile));
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            if (!addHolder(f, who)) {
                pthread_mutex_unlock(&f->guard);
                munmap(f, sizeof(SharedFile));
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            pthread_mutex_unlock(&f->guard);
            *existed = true;
            return std::make_shared<NamedObject>(kind, f, path, file);
        }
        if (raced) continue;
        if (!create) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        for (int k = 0; k < kSlots && !raced; ++k) {
            std::string file = std::string(base) + "-" + std::to_string(k);
            std::string path = (dir / file).string();
            if (::access(path.c_str(), F_OK) == 0) {
                if (other[k]) continue;
                raced = true;  // taken since the scan: perhaps by this name
                break;
            }
            std::string tmp =
                (dir / (".new-" + std::to_string(who.pid) + "-" + std::to_string(g_tmpCounter++))).string();
            int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            void* p = MAP_FAILED;
            if (::ftruncate(fd, sizeof(SharedFile)) == 0)
                p = mmap(nullptr, sizeof(SharedFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ::close(fd);
            auto* f = p == MAP_FAILED ? nullptr : static_cast<SharedFile*>(p);
            if (!f || !initFile(f, kind, name, init, who)) {
                if (f) munmap(f, sizeof(SharedFile));
                ::unlink(tmp.c_str());
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            int rc = ::link(tmp.c_str(), path.c_str());
            int err = errno;
            ::unlink(tmp.c_str());
            if (rc == 0) {
                *existed = false;
                return std::make_shared<NamedObject>(kind, f, path, file);
            }
            pthread_mutex_destroy(&f->guard);
            pthread_cond_destroy(&f->cond);
            munmap(f, sizeof(SharedFile));
            if (err != EEXIST) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            raced = true;  // another process made it first: open theirs
        }
        if (!raced) break;  // every slot holds another name
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

}  // namespace plat::sync
