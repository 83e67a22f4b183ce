// The windows the processes of a host root share, in owner-only files under <host root>/ui:
//   handles         the number of handle blocks handed out so far, taken under flock
//   messages        one registered window message a line: its number in hex and its name
//   foreground      the foreground window: handle, process id and the process's start time
//   windows/<pid>   a process's top-level windows, rewritten whole (beside, then renamed)
// A process's entry names its start time, so an entry of a process that died (or of one whose
// id another process has since been given) is told apart and ignored; a reader removes it.
#include "host_windows.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "ui_state.h"
#include "win/plat.h"

namespace plat::ui::detail {

namespace {

constexpr char kTableHeader[] = "m714e-windows 1";
constexpr uintptr_t kLastHandle = 0xFFFF0000;
constexpr uint64_t kBlockCount = (kLastHandle - kFirstHandleBase) / kHandleBlockSpan;
constexpr UINT kFirstMessage = 0xC000, kLastMessage = 0xFFFF;

std::string uiFolder() {
    const std::filesystem::path folder = plat::hostRoot() / "ui";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    return folder.string();
}

// A file of ours: a regular file (not a link) that this user owns and nobody else may read.
bool trusted(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The file opened for reading and writing under an exclusive lock, made owner-only when it is
// missing; -1 when it is not a file of ours.
int openLocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !trusted(st) || ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readAll(int fd) {
    std::string out;
    char chunk[4096];
    off_t at = 0;
    for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, at)) > 0; at += n) out.append(chunk, size_t(n));
    return out;
}

bool writeAll(int fd, const std::string& text, off_t at) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, at + off_t(done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A file read whole when it is one of ours; false otherwise.
bool readTrusted(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && trusted(st);
    if (ok) out = readAll(fd);
    ::close(fd);
    return ok;
}

// The file replaced whole: written beside it and renamed over it, owner-only. Nothing is
// flushed to the disk: the table means nothing once the machine has stopped.
bool replaceWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".writing";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text, 0);
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        (void)::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Text as one field of a line: UTF-8, every byte but letters, digits and .-_ as %XX.
std::string field(const std::u16string& text) {
    std::string out;
    for (unsigned char c : plat::toUtf8(text)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(c));
            out += hex;
        }
    }
    return out.empty() ? "%" : out;  // a lone % stands for the empty text
}

// A field back to text; false for one no writer of ours makes.
bool unfield(const std::string& f, std::u16string& out) {
    if (f == "%") return out.clear(), true;
    std::string bytes;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            bytes += f[i];
            continue;
        }
        if (i + 2 >= f.size()) return false;
        const std::string two = f.substr(i + 1, 2);
        if (two.size() != 2 || !std::isxdigit(static_cast<unsigned char>(two[0])) ||
            !std::isxdigit(static_cast<unsigned char>(two[1])))
            return false;
        bytes += char(std::stoi(two, nullptr, 16));
        i += 2;
    }
    out = plat::fromUtf8(bytes);
    return true;
}

std::mutex& blocksLock() {
    static std::mutex l;
    return l;
}
// Every block this process ever took, and those it took of each host root.
std::set<uintptr_t>& ownBlocks() {
    static auto* s = new std::set<uintptr_t>;
    return *s;
}
std::map<std::string, std::set<uintptr_t>>& blocksByRoot() {
    static auto* m = new std::map<std::string, std::set<uintptr_t>>;
    return *m;
}

uintptr_t blockOf(uintptr_t h) { return h < kFirstHandleBase ? UINTPTR_MAX : (h - kFirstHandleBase) / kHandleBlockSpan; }

uint64_t myStart() {
    static const uint64_t start = processStart(DWORD(::getpid()));
    return start;
}

// What this process wrote last, so an unchanged table is not written again.
struct Published {
    std::string root;
    std::string table;
    bool cleanupSet = false;
    std::string file, socket;
};
std::mutex& publishLock() {
    static std::mutex l;
    return l;
}
Published& published() {
    static auto* p = new Published;
    return *p;
}

void removeOwnEntry() {
    Published& p = published();
    if (!p.file.empty()) (void)::unlink(p.file.c_str());
}

bool parseHeader(const std::string& line, DWORD& pid, uint64_t& started) {
    std::istringstream in(line);
    std::string magic, version;
    unsigned long long p = 0, s = 0;
    if (!(in >> magic >> version >> p >> s)) return false;
    if (magic + " " + version != kTableHeader || p == 0 || p > 0x7FFFFFFF) return false;
    pid = DWORD(p);
    started = s;
    return true;
}

// The entries of one process's table file; false when the file is no table of a live process.
bool readTable(const std::string& path, DWORD expectedPid, std::vector<PublishedWindow>& out, bool& dead) {
    dead = false;
    std::string text;
    if (!readTrusted(path, text)) return false;
    std::istringstream in(text);
    std::string line;
    DWORD pid = 0;
    uint64_t started = 0;
    if (!std::getline(in, line) || !parseHeader(line, pid, started) || pid != expectedPid) return false;
    if (!processLives(pid, started)) {
        dead = true;
        return false;
    }
    while (std::getline(in, line)) {
        std::istringstream entry(line);
        std::string handle, cls, title;
        unsigned long thread = 0;
        int visible = 0, iconic = 0;
        if (!(entry >> handle >> thread >> visible >> iconic >> cls >> title)) continue;
        PublishedWindow w;
        char* end = nullptr;
        const unsigned long long h = std::strtoull(handle.c_str(), &end, 16);
        if (*end || blockOf(uintptr_t(h)) >= kBlockCount) continue;
        if (!unfield(cls, w.className) || !unfield(title, w.title)) continue;
        w.handle = handleOf(uintptr_t(h));
        w.process = pid;
        w.thread = DWORD(thread);
        w.visible = visible != 0;
        w.iconic = iconic != 0;
        out.push_back(std::move(w));
    }
    return true;
}

}  // namespace

std::string windowsFolder() {
    const std::string folder = uiFolder() + "/windows";
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    return folder;
}

uint64_t processStart(DWORD pid) {
    std::string stat;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    char chunk[1024];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) stat.append(chunk, n);
    std::fclose(f);
    // The name in parentheses may hold anything; the fields after its closing one are plain.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream in(stat.substr(close + 1));
    std::string state;
    if (!(in >> state) || state == "Z" || state == "X") return 0;  // ended, if not yet reaped
    std::string skip;
    for (int i = 0; i < 18; ++i) in >> skip;  // fields 4 to 21
    unsigned long long start = 0;
    return (in >> start) ? start : 0;
}

bool processLives(DWORD pid, uint64_t started) { return started != 0 && processStart(pid) == started; }

uintptr_t takeHandleBlock() {
    const DWORD pid = DWORD(::getpid());
    std::lock_guard<std::mutex> hold(blocksLock());
    // A block this process had before (of another host root, a test's earlier one) is not taken
    // again: a handle is never given to two windows of a process.
    for (uint64_t attempt = 0; attempt < kBlockCount; ++attempt) {
        uint64_t index = (pid + attempt) % kBlockCount;  // when the host root's counter cannot be used
        const int fd = openLocked(uiFolder() + "/handles");
        if (fd >= 0) {
            const std::string text = readAll(fd);
            const uint64_t taken = std::strtoull(text.c_str(), nullptr, 10);
            const std::string next = std::to_string(taken + 1) + "\n";
            if (::ftruncate(fd, 0) == 0 && writeAll(fd, next, 0)) index = taken % kBlockCount;
            ::close(fd);  // the lock goes with it
        }
        if (ownBlocks().insert(uintptr_t(index)).second) {
            blocksByRoot()[plat::hostRoot().string()].insert(uintptr_t(index));
            return kFirstHandleBase + uintptr_t(index) * kHandleBlockSpan;
        }
    }
    return kFirstHandleBase;  // every block taken: not reached by any process's lifetime of windows
}

bool ownHandle(uintptr_t h) {
    const std::string root = plat::hostRoot().string();
    std::lock_guard<std::mutex> hold(blocksLock());
    auto it = blocksByRoot().find(root);
    return it != blocksByRoot().end() && it->second.count(blockOf(h)) != 0;
}

void publishTopLevels() {
    std::vector<PublishedWindow> mine;
    {
        UiState& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        for (HWND h : s.topLevels) {
            const Window* w = findWindow(s, h);
            if (!w || w->destroying) continue;
            mine.push_back(PublishedWindow{h, DWORD(::getpid()), w->thread, (w->style & WS_VISIBLE) != 0,
                                           (w->style & WS_MINIMIZE) != 0, w->cls->name, w->text});
        }
    }
    std::string table = std::string(kTableHeader) + " " + std::to_string(::getpid()) + " " + std::to_string(myStart()) + "\n";
    for (const PublishedWindow& w : mine) {
        char handle[32];
        std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(key(w.handle)));
        table += std::string(handle) + " " + std::to_string(w.thread) + " " + (w.visible ? "1" : "0") + " " +
                 (w.iconic ? "1" : "0") + " " + field(w.className) + " " + field(w.title) + "\n";
    }
    const std::string root = plat::hostRoot().string();
    std::lock_guard<std::mutex> hold(publishLock());
    Published& p = published();
    const bool sameRoot = p.root == root;
    if (!sameRoot) {
        p = Published{root, {}, p.cleanupSet, {}, {}};
        p.file = windowsFolder() + "/" + std::to_string(::getpid());
    }
    if (!p.cleanupSet) {
        p.cleanupSet = true;
        (void)std::atexit(removeOwnEntry);
    }
    if (p.table != table && replaceWhole(p.file, table)) p.table = table;
}

void recordForeground(HWND h) {
    char line[96];
    std::snprintf(line, sizeof line, "%llx %d %llu\n", static_cast<unsigned long long>(key(h)), int(::getpid()),
                  static_cast<unsigned long long>(myStart()));
    (void)replaceWhole(uiFolder() + "/foreground", line);  // a record that cannot be written leaves the last one
}

std::vector<PublishedWindow> otherProcessesWindows() {
    std::vector<PublishedWindow> out;
    const std::string folder = windowsFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    const DWORD me = DWORD(::getpid());
    for (const std::string& name : names) {
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 10) continue;
        const DWORD pid = DWORD(std::strtoul(name.c_str(), nullptr, 10));
        if (pid == me) continue;
        bool dead = false;
        const std::string path = folder + "/" + name;
        if (!readTable(path, pid, out, dead) && dead) {
            // A process that died left its entry (and its socket): nobody will read them again.
            (void)::unlink(path.c_str());
            (void)::unlink((path + ".socket").c_str());
        }
    }
    return out;
}

bool findPublished(HWND h, PublishedWindow& out) {
    if (ownHandle(key(h))) return false;
    for (PublishedWindow& w : otherProcessesWindows())
        if (w.handle == h) return out = std::move(w), true;
    return false;
}

bool findOwner(HWND h, PublishedWindow& out) {
    // The process that owns a handle stays its owner for the handle's life: once found, its
    // entry is taken again while that process lives, without reading every table.
    struct Known {
        PublishedWindow w;
        uint64_t started;
        std::string root;
    };
    static std::mutex lock;
    static std::map<HWND, Known> known;
    const std::string root = plat::hostRoot().string();
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = known.find(h);
        if (it != known.end() && it->second.root == root && processLives(it->second.w.process, it->second.started))
            return out = it->second.w, true;
        if (it != known.end()) known.erase(it);
    }
    if (!findPublished(h, out)) return false;
    const uint64_t started = processStart(out.process);
    std::lock_guard<std::mutex> hold(lock);
    if (known.size() > 256) known.clear();  // a cache, not a record
    known[h] = Known{out, started, root};
    return true;
}

HWND recordedForeground() {
    std::string text;
    if (!readTrusted(uiFolder() + "/foreground", text)) return nullptr;
    unsigned long long handle = 0, started = 0;
    int pid = 0;
    if (std::sscanf(text.c_str(), "%llx %d %llu", &handle, &pid, &started) != 3 || pid <= 0) return nullptr;
    if (!processLives(DWORD(pid), started)) return nullptr;
    const HWND h = handleOf(uintptr_t(handle));
    if (DWORD(pid) == DWORD(::getpid())) return IsWindow(h) ? h : nullptr;
    PublishedWindow w;
    return findPublished(h, w) && w.process == DWORD(pid) ? h : nullptr;
}

UINT hostRegisteredMessage(const std::u16string& name) {
    static std::mutex lock;
    static std::map<std::pair<std::string, std::u16string>, UINT> known;
    std::u16string folded;
    for (char16_t c : name) folded += (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
    const std::string root = plat::hostRoot().string();
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = known.find({root, folded}); it != known.end()) return it->second;
    const int fd = openLocked(uiFolder() + "/messages");
    if (fd < 0) return 0;
    const std::string text = readAll(fd);
    std::istringstream in(text);
    std::string line;
    UINT found = 0, last = kFirstMessage - 1;
    while (std::getline(in, line)) {
        std::istringstream entry(line);
        std::string number, f;
        std::u16string entryName;
        if (!(entry >> number >> f) || !unfield(f, entryName)) continue;
        char* end = nullptr;
        const unsigned long n = std::strtoul(number.c_str(), &end, 16);
        if (*end || n < kFirstMessage || n > kLastMessage) continue;
        last = std::max(last, UINT(n));
        if (compareNoCase(entryName, name) == 0 && !found) found = UINT(n);
    }
    if (!found && last < kLastMessage) {
        char number[16];
        std::snprintf(number, sizeof number, "%04X", last + 1);
        // Whatever a killed writer left half-written stays on a line of its own.
        const std::string entry = (text.empty() || text.back() == '\n' ? "" : "\n") + std::string(number) + " " + field(name) + "\n";
        if (writeAll(fd, entry, off_t(text.size()))) found = last + 1;
    }
    ::close(fd);
    if (found) known[{root, folded}] = found;
    return found;
}

}  // namespace plat::ui::detail
