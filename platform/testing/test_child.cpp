// Child processes for two-process tests.
#include "test_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace m714e::test {

pid_t spawnChild(const std::string& testName, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env{"M714E_TEST_CHILD=1"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    auto overridden = [&](const char* entry) {
        const char* eq = std::strchr(entry, '=');
        size_t n = eq ? size_t(eq - entry) + 1 : std::strlen(entry);
        for (const std::string& e : env)
            if (e.compare(0, n, entry, n) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) return -1;
    std::string filter = "--gtest_filter=" + testName;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

int waitChild(pid_t pid, unsigned realMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 128;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

bool isChild() { return std::getenv("M714E_TEST_CHILD") != nullptr; }

}  // namespace m714e::test
