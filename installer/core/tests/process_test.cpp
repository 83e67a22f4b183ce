// XProcess and XMutex: programs started and waited for with their exit codes, messages kept
// flowing during the wait, and one mutex shared by two processes, passed on when its holder dies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <winuser.h>

#include "XProcess.h"
#include "ZantoException.h"
#include "test_child.h"
#include "win/plat.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

// This test program as a Windows command line running one of its cases as a child.
CXString selfRunning(const char* testName) {
    setenv("M714E_TEST_CHILD", "1", 1);  // the case's own environment, restored after it
    const std::u16string self = plat::windowsPath(std::filesystem::read_symlink("/proc/self/exe"));
    std::u16string line = u"\"" + self + u"\" --gtest_filter=";
    for (const char* p = testName; *p != 0; ++p) line.push_back(char16_t(*p));
    return CXString(reinterpret_cast<const WCHAR*>(line.c_str()));
}

TEST(ProcessChild, ExitsWithThree) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Process.SpawnAndWaitReturnsTheExitCode";
    _exit(3);
}

TEST(ProcessChild, TakesAWhile) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Process.MessagesFlowDuringTheWaitAndQuitStaysQueued";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    _exit(0);
}

TEST(Process, SpawnAndWaitReturnsTheExitCode) {
    XProcess process;
    EXPECT_EQ(process.SpawnProcessAndWait(selfRunning("ProcessChild.ExitsWithThree"), 0), 3u);
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof pi);
    EXPECT_EQ(process.SpawnProcessAndWait(selfRunning("ProcessChild.ExitsWithThree"), &si, &pi, 0), 3u);
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));  // both handles were closed
    HANDLE running = process.SpawnProcess(selfRunning("ProcessChild.ExitsWithThree"), 0);
    EXPECT_TRUE(process.WaitForInputIdleProcess(running));
    EXPECT_TRUE(process.WaitForProcess(running));
    ASSERT_TRUE(GetExitCodeProcess(running, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(CloseHandle(running));
}

TEST(Process, AMissingProgramCannotBeSpawned) {
    XProcess process;
    try {
        (void)process.SpawnProcessAndWait(WTEXT("C:\\no\\such\\program.exe /x"), 0);
        ADD_FAILURE() << "a missing program started";
    } catch (const ExceptionProcessSpawnFailure& e) {
        EXPECT_EQ(text(e.GetExceptionTypeByNumericCode()), WString(WTEXT("009:000")));
        EXPECT_EQ(text(e.GetExceptionLocationFunctionName()), WString(WTEXT("XProcess::SpawnProcess")));
    }
}

TEST(Process, MessagesFlowDuringTheWaitAndQuitStaysQueued) {
    XProcess process;
    HANDLE child = process.SpawnProcess(selfRunning("ProcessChild.TakesAWhile"), 0);
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 1, 0, 0));
    PostQuitMessage(7);
    EXPECT_TRUE(process.WaitForProcess(child, 10));
    EXPECT_TRUE(process.WaitForInputIdleProcess(child, 10));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));  // the other message was dispatched
    CloseHandle(child);
}

TEST(Process, TheProcessTokenIsKeptUntilClosed) {
    XProcess process;
    HANDLE token = process.CreateProcessToken(TOKEN_QUERY);
    EXPECT_NE(token, nullptr);
    process.CloseProcessToken();
    process.CloseProcessToken();
}

TEST(ProcessFacts, TheOwnerIsTheAccountWithoutItsDomain) {
    setenv("M714E_USER", "Anna", 1);
    XProcess process;
    EXPECT_EQ(text(process.GetProcessOwner()), WString(WTEXT("Anna")));
    HANDLE child = process.SpawnProcess(selfRunning("ProcessChild.TakesAWhile"), 0);
    EXPECT_EQ(text(process.GetProcessOwner(child)), WString(WTEXT("Anna"))) << "another process of the logon";
    EXPECT_TRUE(process.WaitForProcess(child));
    CloseHandle(child);
    try {
        (void)process.GetProcessOwner(reinterpret_cast<HANDLE>(0x5eed));
        ADD_FAILURE() << "a handle that is no process has an owner";
    } catch (const ExceptionProcessFailure& e) {
        EXPECT_EQ(text(e.GetExceptionTypeByNumericCode()), WString(WTEXT("011:000")));
        EXPECT_EQ(text(e.GetExceptionLocationFunctionName()), WString(WTEXT("XProcess::GetProcessOwner")));
    }
}

TEST(ProcessFacts, ExecutableAndParent) {
    XProcess process;
    WCHAR self[MAX_PATH] = {0};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    EXPECT_EQ(text(process.GetProcessExecutableName(GetCurrentProcessId())), WString(self));
    EXPECT_TRUE(process.GetProcessExecutableName(0).IsEmpty()) << "the idle process is read by nobody";

    PROCESSENTRY32W entry;
    ASSERT_TRUE(process.GetParentPID(entry));
    EXPECT_EQ(entry.th32ProcessID, GetCurrentProcessId());
    EXPECT_EQ(entry.th32ParentProcessID, DWORD(getppid()));
    EXPECT_EQ(entry.dwSize, DWORD(sizeof entry));
    const WString file = WString(self).substr(WString(self).rfind(WCHAR('\\')) + 1);
    EXPECT_EQ(WString(entry.szExeFile), file);
}

const WCHAR* const kMutexName = WTEXT("X_SNMPV3_MUTEX_TEST");

// Run by the tests below: takes the mutex, says so on the ready pipe, and holds it until the
// parent closes the done pipe (or kills it).
TEST(MutexChild, HoldsTheMutex) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by Mutex.* tests";
    XMutex mutex(kMutexName);
    ASSERT_EQ(mutex.Wait(INFINITE), DWORD(WAIT_OBJECT_0));
    const char ready = 1;
    ASSERT_EQ(::write(std::atoi(std::getenv("M714E_READY_FD")), &ready, 1), 1);
    char done = 0;
    if (::read(std::atoi(std::getenv("M714E_DONE_FD")), &done, 1) < 0) done = 0;  // end of file is the signal
}

struct Holder {
    pid_t pid = -1;
    int ready[2] = {-1, -1};
    int done[2] = {-1, -1};
    void start() {
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
        ASSERT_EQ(::fcntl(ready[1], F_SETFD, 0), 0);
        ASSERT_EQ(::fcntl(done[0], F_SETFD, 0), 0);
        pid = m714e::test::spawnChild("MutexChild.HoldsTheMutex", {"M714E_READY_FD=" + std::to_string(ready[1]),
                                                                    "M714E_DONE_FD=" + std::to_string(done[0])});
        ::close(ready[1]);
        ::close(done[0]);
        ASSERT_GT(pid, 0);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not take the mutex";
    }
    ~Holder() {
        ::close(ready[0]);
        if (done[1] >= 0) ::close(done[1]);
    }
};

TEST(Mutex, TwoProcessesTakeTurns) {
    Holder holder;
    holder.start();
    XMutex mine(kMutexName);
    EXPECT_EQ(mine.Wait(0), DWORD(WAIT_TIMEOUT));
    ::close(holder.done[1]);
    holder.done[1] = -1;
    EXPECT_EQ(mine.Wait(10000), DWORD(WAIT_OBJECT_0));
    EXPECT_EQ(m714e::test::waitChild(holder.pid), 0);
}

TEST(Mutex, AHolderKilledMidHoldPassesItOnAsAbandoned) {
    Holder holder;
    holder.start();
    // Open here before the holder dies: a mutex nobody has open any more is gone with its state.
    XMutex mine(kMutexName);
    ASSERT_EQ(::kill(holder.pid, SIGKILL), 0);
    EXPECT_EQ(m714e::test::waitChild(holder.pid), 128 + SIGKILL);
    EXPECT_EQ(mine.Wait(10000), DWORD(WAIT_ABANDONED));
    XMutex again(kMutexName);
    std::thread([] {
        XMutex other(kMutexName);
        EXPECT_EQ(other.Wait(0), DWORD(WAIT_TIMEOUT));  // owned now, by this thread's parent
    }).join();
}

}  // namespace
