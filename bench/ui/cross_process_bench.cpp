// A private message sent to a window of another process of the host root and its answer
// (SendMessageW, through the owner's socket into its window's thread and back), beside a bare
// Unix socketpair request and answer of the same sizes (the request record and the answer
// record) between the same two processes, the two alternating within each iteration so that both
// see the same machine. The counters give each side's round trips per second and the ratio
// ours/peer of their times (what the window layer's delivery costs on top of the bare exchange).
// The other process is this program again (--window), on a fresh host root of its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <windows.h>
#include <winuser.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kAsk = WM_APP + 1;  // answered with wParam + 1
constexpr const char16_t* kClass = u"M714E Bench Window";
constexpr size_t kRequestBytes = 40, kAnswerBytes = 16;  // the window layer's two records

LRESULT CALLBACK answerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kAsk) return LRESULT(w + 1);
    return DefWindowProcW(h, m, w, l);
}

// The other process: a window answering kAsk, and the bare exchange's far end on `fd`.
[[noreturn]] void serveWindow(int fd) {
    std::thread([fd] {
        char request[kRequestBytes], answer[kAnswerBytes] = {};
        while (::read(fd, request, sizeof request) == ssize_t(sizeof request)) {
            std::memcpy(answer, request, sizeof answer);
            if (::write(fd, answer, sizeof answer) != ssize_t(sizeof answer)) break;
        }
        std::_Exit(0);
    }).detach();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = answerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    (void)RegisterClassExW(&wc);
    (void)CreateWindowExW(0, kClass, u"Bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) (void)DispatchMessageW(&m);
    std::_Exit(0);
}

struct Peer {
    pid_t pid = -1;
    int fd = -1;
    HWND window = nullptr;
    std::string root;
    Peer() {
        char folder[] = "/tmp/m714e-bench-XXXXXX";
        if (!::mkdtemp(folder)) return;
        root = folder;
        ::setenv("M714E_HOST_ROOT", folder, 1);
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
        (void)::fcntl(pair[0], F_SETFD, FD_CLOEXEC);  // the far end alone goes to the other process
        std::string exe = "/proc/self/exe", flag = "--window", end = std::to_string(pair[1]);
        char* argv[] = {exe.data(), flag.data(), end.data(), nullptr};
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0) pid = -1;
        ::close(pair[1]);
        fd = pair[0];
        for (int i = 0; i < 500 && pid > 0 && !window; ++i) {
            window = FindWindowW(kClass, nullptr);
            if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Peer() {
        if (fd >= 0) ::close(fd);
        if (pid > 0) {
            (void)::kill(pid, SIGTERM);
            (void)::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

Peer& peer() {
    static Peer p;
    return p;
}

void BM_SendMessageToAnotherProcessBesideASocketpair(benchmark::State& state) {
    Peer& p = peer();
    if (!p.window) {
        state.SkipWithError("the other process's window did not come");
        return;
    }
    char request[kRequestBytes] = {}, answer[kAnswerBytes];
    double oursSeconds = 0, peerSeconds = 0;
    WPARAM n = 0;
    constexpr int kRounds = 64;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r, ++n) {
            const auto t0 = Clock::now();
            const LRESULT got = SendMessageW(p.window, kAsk, n, 0);
            const auto t1 = Clock::now();
            std::memcpy(request, &n, sizeof n);
            if (::write(p.fd, request, sizeof request) != ssize_t(sizeof request) ||
                ::read(p.fd, answer, sizeof answer) != ssize_t(sizeof answer)) {
                state.SkipWithError("the bare exchange broke");
                return;
            }
            const auto t2 = Clock::now();
            if (got != LRESULT(n + 1)) {
                state.SkipWithError("a wrong answer");
                return;
            }
            oursSeconds += std::chrono::duration<double>(t1 - t0).count();
            peerSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
    }
    const double trips = double(state.iterations()) * kRounds;
    state.counters["ours_trips/s"] = trips / oursSeconds;
    state.counters["socketpair_trips/s"] = trips / peerSeconds;
    state.counters["ours/peer"] = oursSeconds / peerSeconds;
}
BENCHMARK(BM_SendMessageToAnotherProcessBesideASocketpair)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--window") serveWindow(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
