// Test helper: starts the simulated device program for one test and stops it at the end, and
// puts the device command library where bookport looks for it.
#pragma once

#include "win/plat.h"
#include "wtext.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace m714e::test {

inline std::filesystem::path binDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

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

class SimDevice {
public:
    SimDevice() = default;
    SimDevice(const SimDevice&) = delete;
    ~SimDevice() { stop(); }

    // Starts the program and waits for its "ready" line.
    void start(std::vector<std::string> args = {}) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const std::string exe = (binDir() / "m714e-device").string();
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(fds[1], 1);
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        char buf[8] = {};
        ssize_t got = 0;
        while (got < 6) {
            const ssize_t n = ::read(fds[0], buf + got, size_t(6 - got));
            if (n <= 0) break;
            got += n;
        }
        ::close(fds[0]);
        ASSERT_EQ(std::string(buf, size_t(got)), "ready\n");
    }

    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

}  // namespace m714e::test
