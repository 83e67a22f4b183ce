// Test helper: starts the simulated device program for one test and stops it at the end, and
// puts the device command library where bookport looks for it. A device started with its SNMP
// agent keeps its folder and port; changing its agent state has the running agent reread it.
#pragma once

#include "agent_state.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include "win/plat.h"
#include "wtext.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace m714e::test {

inline std::filesystem::path binDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// One control line to the running device program (`m714e-device ctl WORDS`) and its answer.
inline std::string deviceCtl(const std::string& words) {
    std::string out;
    if (FILE* p = popen(((binDir() / "m714e-device").string() + " ctl " + words + " 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// The library in the model's folder under the simulated Windows directory.
inline std::filesystem::path devtunnelFolder() {
    return plat::hostPath(WTEXT("C:\\Windows")) / "twain_32" / "Corvane M714e";
}
inline void removeDevtunnel() { std::filesystem::remove_all(devtunnelFolder()); }
inline void installDevtunnel() {
    const auto dir = devtunnelFolder();
    std::error_code ec;
    plat::createOwnerDirectories(dir, ec);
    std::filesystem::create_symlink(binDir() / "devtunnel64.so", dir / "devtunnel64.so", ec);
}

// A UDP port of 127.0.0.1 that nothing holds now.
inline uint16_t freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// The scanner side of a two-process test, run in the test's child: opens the device through the
// device command library as the scanner driver loads it, takes the scan lock, makes `locked` and
// keeps the lock until `release` exists (ten seconds at most), then lets it go and closes.
inline void holdScanLockUntil(const std::filesystem::path& locked, const std::filesystem::path& release) {
    const HMODULE lib = LoadLibraryW(WTEXT("C:\\Windows\\twain_32\\Corvane M714e\\devtunnel64.dll"));
    ASSERT_NE(lib, nullptr);
    auto command = reinterpret_cast<DWORD(WINAPI*)(DWORD, void*)>(GetProcAddress(lib, "StiCommand"));
    ASSERT_NE(command, nullptr);
    enum : DWORD { kOpen = 1, kClose = 2, kScanLock = 4, kScanUnlock = 5 };
    char name[] = "Corvane M714e Scanner";
    ASSERT_EQ(command(kOpen, name), 0u);
    ASSERT_EQ(command(kScanLock, nullptr), 0u);
    std::ofstream(locked).put('1');
    for (int i = 0; i < 2000 && !std::filesystem::exists(release); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(std::filesystem::exists(release));
    EXPECT_EQ(command(kScanUnlock, nullptr), 0u);
    EXPECT_EQ(command(kClose, nullptr), 0u);
}

class SimDevice {
public:
    SimDevice() = default;
    SimDevice(const SimDevice&) = delete;
    ~SimDevice() { stop(); }

    // Starts the program in `folder` with `state` as its agent state and its agent on a free
    // port of 127.0.0.1, with `more` options besides.
    void startWithAgent(const std::filesystem::path& folder, const device::AgentState& state,
                        const std::vector<std::string>& more = {}) {
        folder_ = folder;
        std::error_code ec;
        plat::createOwnerDirectories(folder, ec);
        ASSERT_TRUE(state.save(folder / "agent-state"));
        // Another program may take the free port before the agent binds it: then another one.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = freeUdpPort();
            ASSERT_NE(port_, 0);
            std::vector<std::string> args{"--folder", folder.string(), "--snmp-port", std::to_string(port_)};
            args.insert(args.end(), more.begin(), more.end());
            if (tryStart(args)) return;
        }
        FAIL() << "the device's agent did not start";
    }
    uint16_t agentPort() const { return port_; }
    // The running program's process id, -1 when none runs.
    pid_t processId() const { return pid; }
    const std::filesystem::path& folder() const { return folder_; }
    device::AgentState agentState() const {
        device::AgentState s;
        EXPECT_TRUE(s.load(folder_ / "agent-state"));
        return s;
    }
    // Writes the agent state and waits until the running agent answers from it.
    void changeAgentState(const device::AgentState& state) {
        ASSERT_TRUE(state.save(folder_ / "agent-state"));
        ASSERT_EQ(signalReload(), "reloaded");
    }
    // Has the program reread its agent state file: its answer line ("reloaded" or "reload failed").
    std::string signalReload() {
        if (pid <= 0) return "not running";
        ::kill(pid, SIGHUP);
        std::string line;
        char c = 0;
        while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Stops (SIGSTOP) or continues the program's agent.
    void pauseAgent(bool paused) {
        std::ifstream in(device::agentFolder(folder_) / "snmpd.pid");
        pid_t agent = 0;
        ASSERT_TRUE(in >> agent);
        ASSERT_EQ(::kill(agent, paused ? SIGSTOP : SIGCONT), 0);
    }

    // Stops (SIGSTOP) or continues the device program itself: a stopped device answers nothing.
    void pause(bool paused) {
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, paused ? SIGSTOP : SIGCONT), 0);
    }

    // Starts the program and waits for its "ready" line.
    void start(std::vector<std::string> args = {}) { ASSERT_TRUE(tryStart(std::move(args))); }

    // The same, false when the program ends before it is ready (its port taken meanwhile...).
    // A passcode among the options (--panel-passcode N, --scanfax-passcode N) goes into the
    // device's folder first, as a person sets it, never onto the program's command line.
    bool tryStart(std::vector<std::string> args) {
        if (!storePasscodes(args)) return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        const std::string exe = (binDir() / "m714e-device").string();
        pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            ::dup2(fds[1], 1);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        char buf[8] = {};
        ssize_t got = 0;
        while (got < 6) {
            const ssize_t n = ::read(fds[0], buf + got, size_t(6 - got));
            if (n <= 0) break;
            got += n;
        }
        if (std::string(buf, size_t(got)) == "ready\n") return true;
        stop();
        return false;
    }

    // Ends the program at once (SIGKILL), as a crash or a person's kill would.
    void kill() {
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        stop();
    }

    void stop() {
        if (out_ >= 0) ::close(out_), out_ = -1;
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

private:
    bool storePasscodes(std::vector<std::string>& args) {
        std::string folder;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--folder") folder = " --folder '" + args[i + 1] + "'";
        for (size_t i = 0; i + 1 < args.size();) {
            const bool panel = args[i] == "--panel-passcode", scanFax = args[i] == "--scanfax-passcode";
            if (!panel && !scanFax) {
                ++i;
                continue;
            }
            const std::string command = (binDir() / "m714e-device").string() + " passcode " +
                                        (panel ? "panel" : "scanfax") + folder;
            FILE* in = popen(command.c_str(), "w");
            if (!in) return false;
            std::fputs((args[i + 1] + "\n").c_str(), in);
            if (pclose(in) != 0) return false;
            args.erase(args.begin() + ptrdiff_t(i), args.begin() + ptrdiff_t(i + 2));
        }
        return true;
    }

    pid_t pid = -1;
    int out_ = -1;  // the program's output: "ready", then a line per changed agent state
    std::filesystem::path folder_;
    uint16_t port_ = 0;
};

}  // namespace m714e::test
