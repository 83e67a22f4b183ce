// CreateProcessW: programs found by Windows path, arguments split by the system's quoting rules,
// the current folder and environment handed on, exit codes, and handles signalled at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

std::vector<std::string> lines(const std::filesystem::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Runs the command line from C:\ and waits for it; its exit code.
DWORD run(std::u16string line, LPVOID environment = nullptr, DWORD flags = 0) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, environment, u"C:\\", &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    return code;
}

TEST(ProcessStart, ArgumentsFollowTheQuotingRules) {
    std::filesystem::create_directories(plat::hostPath(u"C:\\"));
    const DWORD code = run(uR"(Z:\bin\sh.exe -c "for a; do printf '[%s]\n' \"$a\"; done > out.txt; exit 5" sh "b c" d\"e e\\f "g\\\"h" "")");
    EXPECT_EQ(code, 5u);
    const std::vector<std::string> expected = {"[b c]", "[d\"e]", "[e\\\\f]", "[g\\\"h]", "[]"};
    EXPECT_EQ(lines(plat::hostPath(u"C:\\out.txt")), expected);
}

TEST(ProcessStart, EnvironmentBlocksAndMissingPrograms) {
    const char16_t block[] = u"ONLY=this\0PATH=/bin:/usr/bin\0";
    EXPECT_EQ(run(uR"(Z:\bin\sh -c "test \"$ONLY\" = this && test -z \"$HOME\"")", const_cast<char16_t*>(block),
                  CREATE_UNICODE_ENVIRONMENT),
              0u);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string missing = u"C:\\nowhere\\missing.exe";
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

TEST(ProcessStart, ARunningProcessIsStillActive) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string line = uR"(Z:\bin\sh -c "exec sleep 60")";  // runs until this test kills it
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_TIMEOUT));
    ::kill(pid_t(pi.dwProcessId), SIGKILL);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, DWORD(128 + SIGKILL));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace
