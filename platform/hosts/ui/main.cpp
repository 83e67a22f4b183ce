// m714e-ui: runs a program of the suite on the simulated machine and works it from outside, as a
// person at the screen would.
//   m714e-ui run <program> [arguments...] [--script FILE] [--timeout SECONDS]
//       starts the program with CreateProcessW (a name beside this program, or a machine path
//       an install step staged), then runs one step a line of FILE, or of standard input as the
//       lines come; the two options may stand anywhere after run, and -- passes everything after
//       it to the program. The steps are listed in platform/ui/include/plat_ui_driver.h; text and
//       send print their answers, wait-exit the program's exit code.
//   m714e-ui list
//       every top-level window of the host root: handle, process, thread, visible or hidden,
//       minimised, class and title.
// Exit status: 0 every step done, 1 a step failed (its line and why on standard error; nothing
// after it runs), 2 a command line it does not know, 3 the program could not be started. A
// program still running after the last step is ended. The program is told whom to answer through
// M714E_UI_DRIVER; its window layer serves the steps from an owner-only socket under the host
// root, to this process alone.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <windows.h>
#include <winuser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "plat_ui_driver.h"
#include "stage_program.h"
#include "win/plat.h"

namespace {

constexpr char kUsage[] =
    "usage: m714e-ui run <program> [arguments...] [--script FILE] [--timeout SECONDS] [-- arguments...]\n"
    "           start the program on the simulated machine ($M714E_HOST_ROOT, else ~/.m714e/host) and run the\n"
    "           steps of FILE, or of standard input as they are typed, one a line (# starts a comment):\n"
    "           window [<class>|\"title\"], dialog, menu <id>, hover <id>, click|double-click|right-click <id>|\"text\" [item/...|row],\n"
    "           type <id> <text>, key <key> [shift] [ctrl] [alt], choose <id> <index>, check <id> on|off,\n"
    "           row <id> <index> [ctrl|shift], open-row <id> <index>, tree <id> <item/item...>,\n"
    "           drop <id> <machine path>..., drag <list id> <row> <target id> [<row|\"tree item/...\"> [hold <ms>]] [escape],\n"
    "           answer <button id>, pick <id>|dismiss, popup, text <id> [column],\n"
    "           expect <id> <text>, expect-menu <id> enabled|disabled|checked|absent, picture <out.png>,\n"
    "           post|send <message> <wparam> [lparam], wait-idle, close, wait-exit [seconds],\n"
    "           tray <tip> click|double-click|right-click, tray-restart\n"
    "           (each step waits at most --timeout seconds, 30 unless given; an <id> may be a path\n"
    "           <id>/<id>... naming a control inside the control of the ids before it)\n"
    "       m714e-ui list\n"
    "           every top-level window of the host root\n"
    "exit status: 0 done, 1 a step failed (its line and why), 2 a command line it does not know,\n"
    "3 the program could not be started\n";

constexpr int kDefaultTimeoutSeconds = 30;

int usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

std::string hex(uintptr_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(v));
    return text;
}

int list() {
    std::vector<HWND> all;
    (void)EnumWindows([](HWND h, LPARAM l) { return reinterpret_cast<std::vector<HWND>*>(l)->push_back(h), TRUE; },
                      reinterpret_cast<LPARAM>(&all));
    for (HWND h : all) {
        WCHAR cls[256] = {}, title[512] = {};
        (void)GetClassNameW(h, cls, 256);
        (void)GetWindowTextW(h, title, 512);
        DWORD pid = 0;
        const DWORD thread = GetWindowThreadProcessId(h, &pid);
        std::printf("%s  process %lu  thread %lu  %s%s  class \"%s\"  title \"%s\"\n", hex(reinterpret_cast<uintptr_t>(h)).c_str(),
                    static_cast<unsigned long>(pid), static_cast<unsigned long>(thread), IsWindowVisible(h) ? "visible" : "hidden",
                    IsIconic(h) ? ", minimised" : "", plat::toUtf8(cls).c_str(), plat::toUtf8(title).c_str());
    }
    return 0;
}

struct Options {
    std::string program;
    std::vector<std::string> arguments;
    std::string script;  // empty: standard input
    int timeoutSeconds = kDefaultTimeoutSeconds;
};

bool parseRun(int argc, char** argv, Options& o) {
    bool passing = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (!passing && a == "--") {
            passing = true;
        } else if (!passing && a == "--script") {
            if (++i >= argc) return false;
            o.script = argv[i];
        } else if (!passing && a == "--timeout") {
            if (++i >= argc) return false;
            char* end = nullptr;
            const long t = std::strtol(argv[i], &end, 10);
            if (*end || t <= 0 || t > 86400) return false;
            o.timeoutSeconds = int(t);
        } else if (o.program.empty()) {
            o.program = a;
        } else {
            o.arguments.push_back(a);
        }
    }
    return !o.program.empty();
}

// One line of the script as read, with its number.
struct Line {
    int number;
    std::string text;
    plat::ui::driver::Step step;
};

class Driver {
public:
    Driver(int timeoutSeconds, HANDLE process) : timeoutMs_(timeoutSeconds * 1000), process_(process) {}
    ~Driver() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Connects to the program's channel once it serves it; false when the program ended first
    // or did not serve it in time.
    bool connect(const std::string& path, std::string& why) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (path.size() >= sizeof a.sun_path) return why = "the host root's path is too long for the driver's socket", false;
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        while (std::chrono::steady_clock::now() < deadline) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                ucred cred{};
                socklen_t length = sizeof cred;
                // The program this driver started, as this user, and no other.
                if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid() &&
                    DWORD(cred.pid) == GetProcessId(process_)) {
                    fd_ = fd;
                    return true;
                }
                ::close(fd);
                return why = "the driver's socket is served by another process", false;
            }
            if (fd >= 0) ::close(fd);
            if (WaitForSingleObject(process_, 20) == WAIT_OBJECT_0) return why = "the program ended before it took any step", false;
        }
        return why = "the program did not take steps within the time-out", false;
    }

    // Runs one step in the program: true with its output, false with why.
    bool run(const Line& l, std::string& output, std::string& why) {
        const std::string request = std::to_string(l.number) + "\t" + l.text + "\n";
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return why = "the program is gone", false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                const std::string answer = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                const size_t tab = answer.find('\t');
                const std::string verdict = answer.substr(0, tab), text = tab == std::string::npos ? "" : unescaped(answer.substr(tab + 1));
                if (verdict == "ok") return output = text, true;
                return why = text.empty() ? "the step failed" : text, false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return why = "no answer within " + std::to_string(timeoutMs_ / 1000) + " seconds", false;
            pollfd p{fd_, POLLIN, 0};
            const int n = ::poll(&p, 1, int(std::min<long long>(left, 200)));
            if (n < 0 && errno != EINTR) return why = "the program is gone", false;
            if (n <= 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got <= 0) return why = "the program ended before it answered", false;
            buffer_.append(chunk, size_t(got));
        }
    }

    void hangUp() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    static std::string unescaped(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\\' || i + 1 >= text.size()) {
                out += text[i];
                continue;
            }
            const char c = text[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        return out;
    }

    int timeoutMs_;
    HANDLE process_;
    int fd_ = -1;
    std::string buffer_;
};

int failedAt(int line, const std::string& why) {
    std::fprintf(stderr, "m714e-ui: line %d: %s\n", line, why.c_str());
    return 1;
}

// A step the driver runs itself; false for one the program runs.
bool runsHere(const Line& l) { return l.step.verb == "wait-exit"; }

bool waitExit(const Line& l, HANDLE process, int timeoutSeconds, std::string& why) {
    long long seconds = timeoutSeconds;
    if (!l.step.args.empty()) (void)plat::ui::driver::stepNumber(l.step.args[0], seconds);  // read before: it is one
    if (WaitForSingleObject(process, seconds < 0 ? 0 : DWORD(seconds * 1000)) != WAIT_OBJECT_0)
        return why = "the program did not end within " + std::to_string(seconds) + " seconds", false;
    DWORD code = 0;
    (void)GetExitCodeProcess(process, &code);
    std::printf("exit code %lu\n", static_cast<unsigned long>(code));
    return true;
}

// The steps' paths in the driver's folder: the program may run elsewhere.
void absolutePaths(Line& l) {
    if (l.step.verb != "picture" || l.step.args.empty()) return;
    const std::filesystem::path p(l.step.args[0]);
    if (p.is_relative()) {
        const std::string full = std::filesystem::absolute(p).string();
        l.text = "picture \"" + full + "\"";
        l.step.args[0] = full;
    }
}

bool readLine(std::istream& in, int& number, Line& out, std::string& why) {
    std::string text;
    while (std::getline(in, text)) {
        ++number;
        out = Line{number, text, {}};
        if (!plat::ui::driver::parseStep(text, out.step, why)) return false;
        if (!out.step.verb.empty()) {
            absolutePaths(out);
            return true;
        }
    }
    out.step.verb.clear();
    return true;
}

int run(const Options& o) {
    // A script is read whole first: a step that cannot be read stops the run before anything
    // starts. Steps typed on standard input run as they come.
    std::vector<Line> script;
    std::ifstream file;
    if (!o.script.empty()) {
        file.open(o.script);
        if (!file) {
            std::fprintf(stderr, "m714e-ui: the script %s cannot be read\n", o.script.c_str());
            return 2;
        }
        int number = 0;
        for (;;) {
            Line l;
            std::string why;
            if (!readLine(file, number, l, why)) return failedAt(l.number, why);
            if (l.step.verb.empty()) break;
            script.push_back(l);
        }
    }
    (void)m714e::hosts::stageFonts();  // the machine's fonts, as Windows has them, for what the program draws
    std::u16string line = plat::quotedCommandWord(plat::fromUtf8(o.program));
    for (const std::string& a : o.arguments) line += u" " + plat::quotedCommandWord(plat::fromUtf8(a));
    const std::string channel = "ui-" + std::to_string(::getpid());
    (void)::setenv(plat::ui::driver::kDriverVariable, channel.c_str(), 1);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string writable = line;
    const BOOL started = CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    (void)::unsetenv(plat::ui::driver::kDriverVariable);
    if (!started) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "m714e-ui: %s could not be started: %s (error %lu)\n", o.program.c_str(),
                     error == ERROR_FILE_NOT_FOUND ? "no such program" : error == ERROR_ACCESS_DENIED ? "not a program one may run" : "the system refused",
                     static_cast<unsigned long>(error));
        return 3;
    }
    (void)CloseHandle(pi.hThread);
    Driver driver(o.timeoutSeconds, pi.hProcess);
    const std::string path = (plat::hostRoot() / "ui" / "driver" / channel).string();
    int result = 0;
    std::string why;
    bool connected = false;
    auto step = [&](const Line& l) {
        std::string output;
        if (runsHere(l)) {
            if (!waitExit(l, pi.hProcess, o.timeoutSeconds, why)) return failedAt(l.number, why);
            std::fflush(stdout);
            return 0;
        }
        if (!connected && !(connected = driver.connect(path, why))) return failedAt(l.number, why);
        if (!driver.run(l, output, why)) {
            // A step that waits for the program says what did not come.
            if (why.rfind("no answer within", 0) == 0 && (l.step.verb == "window" || l.step.verb == "dialog"))
                why = "no such " + std::string(l.step.verb == "dialog" ? "dialog" : "window") + " came within " +
                      std::to_string(o.timeoutSeconds) + " seconds";
            return failedAt(l.number, why);
        }
        if (!output.empty()) std::printf("%s\n", output.c_str());
        std::fflush(stdout);
        return 0;
    };
    if (!o.script.empty()) {
        for (const Line& l : script)
            if ((result = step(l)) != 0) break;
    } else {
        int number = 0;
        for (;;) {
            Line l;
            if (!readLine(std::cin, number, l, why)) {
                result = failedAt(l.number, why);
                break;
            }
            if (l.step.verb.empty() || (result = step(l)) != 0) break;
        }
    }
    driver.hangUp();
    // What the steps left running is ended: nobody drives it any more.
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "m714e-ui: the program was still running after the last step; it was ended\n");
        (void)TerminateProcess(pi.hProcess, 1);
        (void)WaitForSingleObject(pi.hProcess, 5000);
    }
    (void)CloseHandle(pi.hProcess);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") return usage(true);
    if (command == "list" && argc == 2) return list();
    Options o;
    if (command != "run" || !parseRun(argc, argv, o)) return usage(false);
    return run(o);
}
