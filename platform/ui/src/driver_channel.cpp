// The program side of the program driver's channel. When M714E_UI_DRIVER names a channel as the
// process starts, the layer serves an owner-only Unix socket of that name under
// <host root>/ui/driver/ and takes one connection from the process that started it (its
// parent, the same user). Steps come one a line ("<line>\t<step>"); a thread of the program
// that would wait for input (GetMessageW with nothing queued, a modal loop with no scripted step,
// a popup menu with no pick) runs the next one and answers "ok\t<output>" or "fail\t<why>". A
// step whose action opens a modal loop is answered once that loop goes idle, so the driver can
// act in it. When the driver goes, the program carries on as if it had never been driven.
#include "driver_hook.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "driver_steps.h"
#include "plat_ui_driver.h"
#include "ui_state.h"
#include "win/plat.h"

namespace plat::ui::detail {

namespace {

// How long the program waits for its driver to connect before it runs undriven.
constexpr int kConnectWaitMs = 30000;
// How often a thread waiting for a step looks at its own queue meanwhile.
constexpr DWORD kStepWaitMs = 100;

struct Request {
    std::string line;  // the script's line number, for nobody but the driver
    std::string step;
};

struct Channel {
    std::mutex lock;
    bool configured = false;  // a driver was named when the process started
    bool closed = false;      // it has gone (or never came)
    int fd = -1;
    std::deque<Request> pending;
    std::deque<int> answers;  // for the next message boxes
    std::deque<UINT> picks;   // for the next popup menus
};

Channel& channel() {
    static auto* c = new Channel;
    return *c;
}

// The step a thread runs now, and whether it has been answered (by a modal loop it opened).
struct Running {
    bool answered = false;
    Running* outer = nullptr;
};
thread_local Running* t_running = nullptr;

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

void answer(bool ok, const std::string& text) {
    Channel& c = channel();
    const std::string line = std::string(ok ? "ok" : "fail") + "\t" + escaped(text) + "\n";
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.fd < 0) return;
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::send(c.fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the driver went; the reader sees it
        done += size_t(n);
    }
}

void markClosed() {
    Channel& c = channel();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.closed = true;
        c.pending.clear();
    }
    wakeWindowThreads();  // the loops waiting for steps carry on without
}

// The driver's steps, read as they come.
void readSteps(int listener, std::string path) {
    Channel& c = channel();
    pollfd p{listener, POLLIN, 0};
    const int ready = ::poll(&p, 1, kConnectWaitMs);
    const int fd = ready > 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    (void)::unlink(path.c_str());
    ucred cred{};
    socklen_t length = sizeof cred;
    // Only the process that started this one, as this user, drives it.
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != ::getuid() ||
        cred.pid != ::getppid()) {
        if (fd >= 0) ::close(fd);
        markClosed();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.fd = fd;
    }
    std::string buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, size_t(n));
        bool any = false;
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            const std::string line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            const size_t tab = line.find('\t');
            std::lock_guard<std::mutex> hold(c.lock);
            c.pending.push_back(Request{line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
            any = true;
        }
        if (any) wakeWindowThreads();
    }
    markClosed();
}

// As the process starts: a driver named, its channel served.
struct Start {
    Start() {
        // The layer holds the process's windows and the channel's reader thread, and takes the
        // driver's name from the environment once: like the system's own window library it stays
        // loaded once loaded. A program that reaches it only through a module it frees again (a
        // driver's configuration module asked for a size, then for its sheet) would otherwise
        // serve the channel from unloaded code and be undriven after the next load.
        Dl_info self{};
        if (::dladdr(reinterpret_cast<const void*>(&channel), &self) && self.dli_fname)
            (void)::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        const char* named = std::getenv(plat::ui::driver::kDriverVariable);
        if (!named) return;
        const std::string name = named;
        // Not inherited: a program this one starts is not the driver's.
        (void)::unsetenv(plat::ui::driver::kDriverVariable);
        Channel& c = channel();
        c.configured = true;
        const std::filesystem::path folder = plat::hostRoot() / "ui" / "driver";
        std::error_code ec;
        plat::createOwnerDirectories(folder, ec);
        const std::string path = (folder / name).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int fd = validName(name) && path.size() < sizeof address.sun_path && !ec
                           ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)
                           : -1;
        if (fd >= 0) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        (void)::unlink(path.c_str());
        // Owner-only from its creation: the socket's mode before bind is the one its file takes.
        if (fd < 0 || ::fchmod(fd, 0600) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
            if (fd >= 0) ::close(fd);
            c.closed = true;
            OutputDebugStringW(u"the program driver's channel could not be served; the program runs undriven\n");
            return;
        }
        std::thread(readSteps, fd, path).detach();
    }
};
const Start g_start;

}  // namespace

bool driverAttached() {
    Channel& c = channel();
    std::lock_guard<std::mutex> hold(c.lock);
    return c.configured && !c.closed;
}

bool runDriverSteps() {
    Channel& c = channel();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        if (!c.configured || c.closed) return false;
    }
    // The step this thread was running opened a loop that is idle now: it is done as far as
    // the driver can tell, and its next steps may act in that loop.
    if (t_running && !t_running->answered) {
        t_running->answered = true;
        answer(true, "");
    }
    Request r;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        if (c.closed || c.pending.empty() || !threadOwnsTopLevel()) return false;
        r = c.pending.front();
        c.pending.pop_front();
    }
    Running mine;
    mine.outer = t_running;
    t_running = &mine;
    std::string output, why;
    const StepOutcome outcome = runStep(r.step, output, why);
    t_running = mine.outer;
    if (outcome == StepOutcome::notYet) {
        // Waiting for what the program has not done yet (a window, a dialog): tried again at
        // the next idle moment.
        std::lock_guard<std::mutex> hold(c.lock);
        if (!c.closed) c.pending.push_front(r);
        return false;
    }
    if (!mine.answered) answer(outcome == StepOutcome::done, outcome == StepOutcome::done ? output : why);
    return true;
}

bool waitForDriverStep() {
    for (;;) {
        if (!driverAttached()) return false;
        if (runDriverSteps()) return true;
        // Something else for the loop to take first.
        if (GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE | QS_TIMER | QS_PAINT)) return true;
        (void)waitForThreadMessage(kStepWaitMs);  // a post, a send or the driver's next step
    }
}

bool takeDriverAnswer(int& out) {
    Channel& c = channel();
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.answers.empty()) return false;
    out = c.answers.front();
    c.answers.pop_front();
    return true;
}

void queueDriverAnswer(int button) {
    Channel& c = channel();
    std::lock_guard<std::mutex> hold(c.lock);
    c.answers.push_back(button);
}

void queueDriverPick(UINT pick) {
    Channel& c = channel();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        c.picks.push_back(pick);
    }
    wakeWindowThreads();
}

bool waitForDriverPick(HWND, UINT& pick) {
    Channel& c = channel();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(c.lock);
            if (!c.picks.empty()) {
                pick = c.picks.front();
                c.picks.pop_front();
                return true;
            }
            if (!c.configured || c.closed) return false;
        }
        // The menu holds the thread: what is posted meanwhile waits until it has closed.
        if (!runDriverSteps()) (void)waitForThreadMessage(kStepWaitMs);
    }
}

}  // namespace plat::ui::detail

namespace plat::ui::driver {

bool driven() { return detail::driverAttached(); }

}  // namespace plat::ui::driver
