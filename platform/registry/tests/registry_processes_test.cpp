// Processes sharing one registry: two writing at once lose nothing and every value ends with
// the content its process wrote last (the child is this test program run again on one test);
// sixteen first opens of a fresh store all succeed; the WAL stays bounded under a load; the
// store's files are owner-only.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "reg_test_util.h"
#include "test_child.h"
#include "win/plat.h"

using namespace regtest;

namespace {

constexpr int kValues = 1500;  // per process, each written twice in the shared key
constexpr int kContested = 200;
constexpr int kKeys = 300;

std::u16string num(int i) {
    std::u16string s;
    do {
        s.insert(s.begin(), char16_t(u'0' + i % 10));
        i /= 10;
    } while (i);
    return s;
}

HKEY createKey(const std::u16string& path, DWORD* disp = nullptr) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, disp),
              ERROR_SUCCESS);
    return h;
}

void setText(HKEY h, const std::u16string& name, const std::u16string& text) {
    Bytes b = wbytes(text);
    ASSERT_EQ(RegSetValueExW(h, name.c_str(), 0, REG_SZ, b.data(), DWORD(b.size())), ERROR_SUCCESS);
}

std::u16string getText(HKEY h, const std::u16string& name) {
    WCHAR buf[64];
    DWORD cb = sizeof(buf);
    if (RegGetValueW(h, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, buf, &cb) != ERROR_SUCCESS) return u"<missing>";
    return buf;
}

// One process's share of the work; returns how many of the common keys it created.
DWORD writeAll(const std::u16string& tag) {
    HKEY shared = createKey(u"Software\\Race\\Shared");
    HKEY own = createKey(u"Software\\Race\\" + tag);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kValues; ++i) {
            setText(shared, tag + num(i), (pass ? u"last-" : u"first-") + tag + num(i));
            if (pass == 0) {
                DWORD v = DWORD(i);
                EXPECT_EQ(RegSetValueExW(own, num(i).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
                          ERROR_SUCCESS);
            }
            if (i < kContested) setText(shared, u"both" + num(i), tag + num(pass));
        }
    DWORD created = 0;
    for (int i = 0; i < kKeys; ++i) {
        DWORD disp = 0;
        HKEY k = createKey(u"Software\\Race\\Keys\\K" + num(i), &disp);
        if (disp == REG_CREATED_NEW_KEY) ++created;
        RegCloseKey(k);
    }
    RegCloseKey(own);
    RegCloseKey(shared);
    return created;
}

void checkAll(const std::u16string& tag) {
    HKEY shared = createKey(u"Software\\Race\\Shared");
    HKEY own = createKey(u"Software\\Race\\" + tag);
    int wrong = 0;
    for (int i = 0; i < kValues; ++i) {
        if (getText(shared, tag + num(i)) != u"last-" + tag + num(i)) ++wrong;
        DWORD v = 0, cb = 4;
        if (RegQueryValueExW(own, num(i).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb) !=
                ERROR_SUCCESS ||
            v != DWORD(i))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "values of " << std::string(tag.begin(), tag.end());
    RegCloseKey(own);
    RegCloseKey(shared);
}

TEST(RegTwoProcesses, ConcurrentWritersLoseNothing) {
    pid_t child = m714e::test::spawnChild("RegTwoProcesses.ChildWriter", {"M714E_REG_RACE_CHILD=1"});
    ASSERT_GT(child, 0);

    // Start together: the child says when it is about to write.
    HKEY race = createKey(u"Software\\Race");
    bool ready = false;
    for (int i = 0; i < 20000 && !ready; ++i) {
        DWORD cb = 0;
        ready = RegQueryValueExW(race, u"ChildReady", nullptr, nullptr, nullptr, &cb) == ERROR_SUCCESS;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ready);
    DWORD mine = writeAll(u"P");

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    checkAll(u"P");
    checkAll(u"C");
    HKEY shared = createKey(u"Software\\Race\\Shared");
    for (int i = 0; i < kContested; ++i) {
        auto v = getText(shared, u"both" + num(i));
        EXPECT_TRUE(v == u"P1" || v == u"C1") << i;
    }
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, DWORD(2 * kValues + kContested));
    RegCloseKey(shared);

    // Each common key was created by exactly one of the two.
    DWORD theirs = 0, cb = 4;
    ASSERT_EQ(RegQueryValueExW(race, u"ChildCreated", nullptr, nullptr, reinterpret_cast<BYTE*>(&theirs), &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(mine + theirs, DWORD(kKeys));
    RegCloseKey(race);
}

// Runs only as the child of the test above.
TEST(RegTwoProcesses, ChildWriter) {
    if (!std::getenv("M714E_REG_RACE_CHILD") || !std::getenv("M714E_TEST_CHILD"))
        GTEST_SKIP() << "runs as the child of ConcurrentWritersLoseNothing";
    HKEY race = createKey(u"Software\\Race");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(race, u"ChildReady", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    DWORD created = writeAll(u"C");
    ASSERT_EQ(RegSetValueExW(race, u"ChildCreated", 0, REG_DWORD, reinterpret_cast<BYTE*>(&created), 4),
              ERROR_SUCCESS);
    RegCloseKey(race);
}


// --- Many processes on a store at once, forked so that they start together ---

// Runs `body` in `n` forked processes released together; their exit statuses (-1 for one that
// did not end within two minutes). `tick` runs in this process now and then meanwhile: no
// thread of this process may run while it forks, as a child could inherit a lock held.
template <class F>
std::vector<int> runTogether(int n, F&& body, const std::function<void()>& tick = {}) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> kids;
    for (int i = 0; i < n; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {  // released at end of file
            }
            _exit(body(i));
        }
        kids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> status(kids.size(), -1);
    std::vector<bool> ended(kids.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (size_t left = kids.size(); left && std::chrono::steady_clock::now() < deadline;) {
        for (size_t i = 0; i < kids.size(); ++i) {
            int st = 0;
            if (!ended[i] && waitpid(kids[i], &st, WNOHANG) == kids[i]) {
                ended[i] = true;
                status[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
                --left;
            }
        }
        if (tick) tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (size_t i = 0; i < kids.size(); ++i)
        if (!ended[i]) {
            kill(kids[i], SIGKILL);
            waitpid(kids[i], nullptr, 0);
        }
    return status;
}

// Points this process at another host root for the life of the object.
class OtherRoot {
public:
    explicit OtherRoot(const std::filesystem::path& root) : old_(std::getenv("M714E_HOST_ROOT")) {
        setenv("M714E_HOST_ROOT", root.c_str(), 1);
    }
    ~OtherRoot() { setenv("M714E_HOST_ROOT", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(RegManyProcesses, SixteenFirstOpensOfAFreshStoreAllSucceed) {
    const std::filesystem::path base = plat::hostRoot();
    for (int round = 0; round < 3; ++round) {
        const std::filesystem::path root = base / ("fresh-" + std::to_string(round));
        std::vector<int> status = runTogether(16, [&](int i) {
            setenv("M714E_HOST_ROOT", root.c_str(), 1);
            HKEY k = nullptr;
            std::u16string path = u"Software\\Fresh\\P" + num(i);
            LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                      nullptr);
            DWORD v = DWORD(i);
            if (rc == ERROR_SUCCESS) rc = RegSetValueExW(k, u"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
            return rc == ERROR_SUCCESS ? 0 : int(rc & 0x7f) | 0x80;  // ERROR_BUSY shows as 170
        });
        int good = 0;
        for (int s : status) good += s == 0;
        EXPECT_EQ(good, 16) << "round " << round;
        OtherRoot there(root);
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Fresh", 0, KEY_READ, &k), ERROR_SUCCESS);
        DWORD subkeys = 0;
        EXPECT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(subkeys, 16u);
        RegCloseKey(k);
    }
}

uintmax_t fileSize(const std::filesystem::path& p) {
    std::error_code ec;
    uintmax_t n = std::filesystem::file_size(p, ec);
    return ec ? 0 : n;
}

// Writers and readers that never all let go at once: the WAL is still checkpointed back to
// its bound instead of growing with every commit.
TEST(RegManyProcesses, WalStaysBoundedUnderALoad) {
    constexpr int kWriters = 4, kCommits = 800;
    const std::filesystem::path wal = plat::hostRoot() / "registry.db-wal";
    uintmax_t largest = 0;
    auto sample = [&] { largest = std::max(largest, fileSize(wal)); };
    std::vector<int> status = runTogether(kWriters, [&](int i) {
        HKEY k = nullptr;
        std::u16string path = u"Software\\Load\\W" + num(i);
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
            return 1;
        std::vector<BYTE> blob(16384, BYTE(i));
        for (int n = 0; n < kCommits; ++n) {
            blob[0] = BYTE(n);
            if (RegSetValueExW(k, num(n % 64).c_str(), 0, REG_BINARY, blob.data(), DWORD(blob.size())))
                return 2;
            DWORD cb = DWORD(blob.size());
            if (RegQueryValueExW(k, num((n * 7) % 64).c_str(), nullptr, nullptr, blob.data(), &cb) &&
                n >= 64)
                return 3;
        }
        return 0;
    }, sample);
    for (int s : status) EXPECT_EQ(s, 0);
    const uintmax_t written = uintmax_t(kWriters) * kCommits * 16384;
    std::printf("registry load: %d processes, %ju MB written, largest WAL %ju KB, WAL at the end %ju KB, store %ju KB\n",
                kWriters, written >> 20, largest >> 10, fileSize(wal) >> 10,
                fileSize(plat::hostRoot() / "registry.db") >> 10);
    // The store's bound: 4000 frames (a 4 KB page and a 24-byte header each, after the
    // file's 32-byte header), and per process the one write it began before the file got
    // there; one of these writes (a 16 KB value: its row, overflow pages, index and the key's
    // time) changes well under 32 pages. Load slows the run, never moves the bound.
    const uintmax_t bound = (4000 + uintmax_t(kWriters) * 32) * (4096 + 24) + 32;
    EXPECT_LE(largest, bound) << "frames past the bound: " << (largest - std::min(largest, bound)) / (4096 + 24);
    struct stat st {};
    ASSERT_EQ(::stat((plat::hostRoot() / "registry.db.wal-lock").c_str(), &st), 0)
        << "the checkpoints' turns are taken under this file";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A reader that holds its snapshot keeps every checkpoint from copying past it. It lets go
// only when a checkpoint past the threshold waits for it (another process holds the lock the
// checkpoints take turns under while the file is past the threshold), or when the file went
// past the bound, which the writers must never get it to, however long it holds on.
TEST(RegManyProcesses, WalStaysBoundedWhileAReaderHoldsOn) {
    constexpr int kWriters = 3, kCommits = 700;
    constexpr uintmax_t kFrame = 4096 + 24;
    const uintmax_t threshold = 4000 * kFrame + 32, bound = (4000 + uintmax_t(kWriters) * 32) * kFrame + 32;
    const std::filesystem::path db = plat::hostRoot() / "registry.db";
    const std::filesystem::path wal = plat::hostRoot() / "registry.db-wal";
    const std::filesystem::path turns = plat::hostRoot() / "registry.db.wal-lock";
    {
        HKEY k = createKey(u"Software\\Held");  // the store exists before the reader opens it
        RegCloseKey(k);
    }
    auto* finished = static_cast<std::atomic<int>*>(
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(finished, MAP_FAILED);
    new (finished) std::atomic<int>(0);
    auto checkpointWaiting = [&] {
        int fd = ::open(turns.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held && fileSize(wal) >= threshold;
    };
    uintmax_t largest = 0;
    auto sample = [&] { largest = std::max(largest, fileSize(wal)); };
    std::vector<int> status = runTogether(kWriters + 1, [&](int i) {
        if (i == kWriters) {
            // It holds on from before the writers' first commits: none of them can be copied back.
            sqlite3* conn = nullptr;
            if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 4;
            if (sqlite3_exec(conn, "BEGIN; SELECT count(*) FROM vals", nullptr, nullptr, nullptr) != SQLITE_OK)
                return 5;
            int result = 0;
            for (;; ::usleep(500)) {
                if (fileSize(wal) > bound) {
                    result = 7;
                    break;
                }
                if (checkpointWaiting()) break;
                if (finished->load() == kWriters) {
                    result = 6;
                    break;
                }
            }
            sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(conn);
            return result;
        }
        HKEY k = nullptr;
        std::u16string path = u"Software\\Held\\W" + num(i);
        int result = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
            result = 1;
        std::vector<BYTE> blob(16384, BYTE(i));
        for (int n = 0; n < kCommits && !result; ++n) {
            blob[0] = BYTE(n);
            if (RegSetValueExW(k, num(n % 64).c_str(), 0, REG_BINARY, blob.data(), DWORD(blob.size()))) result = 2;
        }
        finished->fetch_add(1);
        return result;
    }, sample);
    ::munmap(finished, sizeof(std::atomic<int>));
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(status[w], 0) << "writer " << w;
    EXPECT_NE(status[kWriters], 7) << "the file went past its bound while the reader held on";
    EXPECT_EQ(status[kWriters], 0) << "the reader was let go by a checkpoint waiting for it";
    std::printf("registry with a reader holding on: largest WAL %ju KB\n", largest >> 10);
    EXPECT_LE(largest, bound) << "frames past the bound: " << (largest - std::min(largest, bound)) / kFrame;
}

TEST(RegManyProcesses, StoreFilesAreOwnerOnlyWhateverTheUmask) {
    const std::filesystem::path base = plat::hostRoot();
    for (mode_t mask : {mode_t(0), mode_t(077)}) {
        const std::filesystem::path root = base / ("umask-" + std::to_string(mask));
        std::vector<int> status = runTogether(1, [&](int) {
            ::umask(mask);
            setenv("M714E_HOST_ROOT", root.c_str(), 1);
            HKEY k = nullptr;
            return RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Modes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                   nullptr) == ERROR_SUCCESS
                       ? 0
                       : 1;
        });
        ASSERT_EQ(status, std::vector<int>{0});
        for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm", "registry.db.lock"}) {
            struct stat st {};
            ASSERT_EQ(::stat((root / name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, 0600u) << name << " under umask " << mask;
        }
        struct stat st {};
        ASSERT_EQ(::stat(root.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << "the host root under umask " << mask;
    }
}

}  // namespace
