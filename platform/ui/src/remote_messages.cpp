// The socket a process serves for messages to its windows from other processes of the host
// root, and the requests it makes of theirs. A request is one fixed record (what, the window, the
// message and its parameters), its answer another; each connection carries one request, served
// on a thread of its own, so a window whose thread hangs holds up only the requests made of it.
// Both ends check that the other runs as the same user (SO_PEERCRED).
#include "remote_messages.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "ui_state.h"
#include "win/plat.h"
#include "win/plat_clock.h"

namespace plat::ui::detail {

namespace {

constexpr uint32_t kMagic = 0x3431374D;  // "M714"
constexpr uint32_t kAbortIfHung = 0x1;
// How long a wait on a real clock sleeps between looks at its own thread's sent messages.
constexpr int kSliceMs = 10;

struct Request {
    uint32_t magic;
    uint32_t kind;
    uint64_t hwnd;
    uint32_t msg;
    uint32_t flags;
    uint64_t wParam;
    int64_t lParam;
};
static_assert(sizeof(Request) == 40 && offsetof(Request, wParam) == 24);

struct Answer {
    uint32_t magic;
    uint32_t status;
    int64_t result;
};
static_assert(sizeof(Answer) == 16);

std::string socketPath(DWORD pid) { return windowsFolder() + "/" + std::to_string(pid) + ".socket"; }

bool addressOf(const std::string& path, sockaddr_un& a) {
    a = sockaddr_un{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path) return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool readFull(int fd, void* to, size_t n) {
    auto* p = static_cast<char*>(to);
    while (n) {
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool writeFull(int fd, const void* from, size_t n) {
    const auto* p = static_cast<const char*>(from);
    while (n) {
        const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

// The peer of a connection runs as this user (and, when pid is given, is that process).
bool peerIsOurs(int fd, DWORD pid) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    return cred.uid == ::getuid() && (pid == 0 || DWORD(cred.pid) == pid);
}

Answer serve(const Request& r) {
    Answer a{kMagic, uint32_t(RemoteStatus::done), 0};
    const HWND h = handleOf(uintptr_t(r.hwnd));
    const UINT msg = r.msg;
    const WPARAM wParam = WPARAM(r.wParam);
    const LPARAM lParam = LPARAM(r.lParam);
    if (r.magic != kMagic || !isLocalWindow(h)) {
        a.status = uint32_t(RemoteStatus::noWindow);
        return a;
    }
    const bool message = r.kind == uint32_t(RemoteKind::post) || r.kind == uint32_t(RemoteKind::send) ||
                         r.kind == uint32_t(RemoteKind::notify);
    if (message && !crossesProcesses(msg, wParam, lParam)) {
        a.status = uint32_t(RemoteStatus::refused);
        return a;
    }
    switch (RemoteKind(r.kind)) {
    case RemoteKind::post:
        if (!PostMessageW(h, msg, wParam, lParam)) a.status = uint32_t(RemoteStatus::noWindow);
        break;
    case RemoteKind::send:
        if ((r.flags & kAbortIfHung) && threadHung(h)) a.status = uint32_t(RemoteStatus::hung);
        else a.result = SendMessageW(h, msg, wParam, lParam);  // into the owning thread's queue; its answer
        break;
    case RemoteKind::notify:
        if (!SendNotifyMessageW(h, msg, wParam, lParam)) a.status = uint32_t(RemoteStatus::noWindow);
        break;
    case RemoteKind::show: a.result = ShowWindow(h, int(wParam)); break;
    case RemoteKind::foreground: a.result = SetForegroundWindow(h); break;
    default: a.status = uint32_t(RemoteStatus::refused); break;
    }
    return a;
}

void serveConnection(int fd) {
    Request r{};
    if (readFull(fd, &r, sizeof r)) {
        const Answer a = serve(r);
        (void)writeFull(fd, &a, sizeof a);  // a sender that went away needs no answer
    }
    ::close(fd);
}

void acceptLoop(int listener) {
    for (;;) {
        const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // the socket is gone: nothing more comes
        }
        if (!peerIsOurs(c, 0)) {
            ::close(c);  // another user's process has no business with our windows
            continue;
        }
        std::thread(serveConnection, c).detach();
    }
}

std::mutex& servedLock() {
    static std::mutex l;
    return l;
}
std::set<std::string>& servedPaths() {
    static auto* s = new std::set<std::string>;
    return *s;
}

void removeSockets() {
    std::lock_guard<std::mutex> hold(servedLock());
    for (const std::string& p : servedPaths()) (void)::unlink(p.c_str());
}

}  // namespace

bool crossesProcesses(UINT msg, WPARAM, LPARAM lParam) {
    if (msg >= WM_USER) return true;  // WM_USER's and WM_APP's ranges and registered messages: values by contract
    switch (msg) {
    case WM_CLOSE:
    case WM_COMMAND:
    case WM_SYSCOMMAND: return true;
    case WM_SETTINGCHANGE: return lParam == 0;  // its lParam, when there is one, is a text
    default: return false;
    }
}

DWORD remoteError(RemoteStatus status) {
    switch (status) {
    case RemoteStatus::done: return ERROR_SUCCESS;
    case RemoteStatus::refused: return ERROR_INVALID_PARAMETER;
    case RemoteStatus::timedOut:
    case RemoteStatus::hung: return ERROR_TIMEOUT;
    case RemoteStatus::noWindow:
    case RemoteStatus::gone: break;
    }
    return ERROR_INVALID_WINDOW_HANDLE;
}

void serveRemoteMessages() {
    const std::string path = socketPath(DWORD(::getpid()));
    std::lock_guard<std::mutex> hold(servedLock());
    if (servedPaths().count(path)) return;
    sockaddr_un address{};
    if (!addressOf(path, address)) {
        OutputDebugStringW((u"the window layer cannot serve messages from other processes: the path " +
                            plat::fromUtf8(path) + u" is too long for a socket\n").c_str());
        servedPaths().insert(path);
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    (void)::unlink(path.c_str());  // a socket this process id's earlier owner left
    // Owner-only from its creation: the socket's mode before bind is the one its file takes (less
    // the umask), so nobody else may connect between bind and a later narrowing.
    if (::fchmod(fd, 0600) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        return;
    }
    if (servedPaths().empty()) (void)std::atexit(removeSockets);
    servedPaths().insert(path);
    std::thread(acceptLoop, fd).detach();
}

RemoteStatus remoteRequest(const PublishedWindow& w, RemoteKind kind, UINT msg, WPARAM wParam, LPARAM lParam,
                           DWORD timeoutMs, bool block, bool abortIfHung, LRESULT& result) {
    result = 0;
    if (kind == RemoteKind::post || kind == RemoteKind::send || kind == RemoteKind::notify)
        if (!crossesProcesses(msg, wParam, lParam)) return RemoteStatus::refused;
    sockaddr_un address{};
    if (!addressOf(socketPath(w.process), address)) return RemoteStatus::gone;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return RemoteStatus::gone;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peerIsOurs(fd, w.process))
        return RemoteStatus::gone;
    const Request r{kMagic, uint32_t(kind), uint64_t(key(w.handle)), msg, abortIfHung ? kAbortIfHung : 0u,
                    uint64_t(wParam), int64_t(lParam)};
    if (!writeFull(fd, &r, sizeof r)) return RemoteStatus::gone;
    // The answer, on the platform clock; meanwhile what other threads send to this one is
    // answered, as a send between threads answers it.
    plat::Clock& clock = plat::currentClock();
    const uint64_t start = clock.monotonicNs();
    const bool timed = timeoutMs != INFINITE;
    std::unique_ptr<plat::BlockedTimedWait> counted;
    for (;;) {
        if (!block) (void)answerSentToCallingThread();
        pollfd p{fd, POLLIN, 0};
        int slice = kSliceMs;
        if (timed) {
            const uint64_t elapsed = (clock.monotonicNs() - start) / 1000000;
            if (elapsed >= timeoutMs) return RemoteStatus::timedOut;
            slice = clock.isManual() ? 2 : int(std::min<uint64_t>(kSliceMs, timeoutMs - elapsed));
        }
        const int n = ::poll(&p, 1, slice);
        if (n > 0) break;
        if (n < 0 && errno != EINTR) return RemoteStatus::gone;
        if (timed && !counted) counted = std::make_unique<plat::BlockedTimedWait>();
    }
    Answer a{};
    if (!readFull(fd, &a, sizeof a) || a.magic != kMagic) return RemoteStatus::gone;  // it died on the way
    result = LRESULT(a.result);
    return RemoteStatus(a.status);
}

}  // namespace plat::ui::detail
