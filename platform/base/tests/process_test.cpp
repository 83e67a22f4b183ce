// CreateProcessW: programs found by Windows path, arguments split by the system's quoting rules,
// the current folder and environment handed on, exit codes, and handles signalled at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <psapi.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tlhelp32.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_child.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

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

// The standard handles a caller gives as files are the program's output and error; a handle of
// another kind starts nothing.
TEST(ProcessStart, StandardHandlesGivenAsFilesTakeTheProgramsOutput) {
    std::filesystem::create_directories(plat::hostPath(u"C:\\"));
    HANDLE log = CreateFileW(u"C:\\output.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(log, INVALID_HANDLE_VALUE);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = log;
    PROCESS_INFORMATION pi{};
    std::u16string line = uR"(Z:\bin\sh -c "echo out; echo err >&2")";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(log);
    EXPECT_EQ(lines(plat::hostPath(u"C:\\output.log")), (std::vector<std::string>{"out", "err"}));
    std::filesystem::remove(plat::hostPath(u"C:\\output.log"));
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    si.hStdOutput = si.hStdError = event;
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(event);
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

// A process started suspended runs its program only once its thread handle is resumed, so
// that it can be put in a job first; a second resume finds it running.
TEST(ProcessStart, ASuspendedProcessStartsAtItsResume) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("held-" + std::to_string(getpid()));
    std::filesystem::remove(file);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string line = u"Z:\\bin\\sh -c \"echo ran > " + plat::fromUtf8(file.string()) + u"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 200), DWORD(WAIT_TIMEOUT));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ResumeThread(pi.hThread), 1u);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ResumeThread(pi.hThread), 0u);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// The processes of a kill-on-close job end when its last handle closes (as when the process
// holding it dies); those of a job without the limit run on, and only the limit is taken.
TEST(ProcessJob, AKillOnCloseJobsProcessesEndWithItsLastHandle) {
    for (bool killOnClose : {true, false}) {
        SCOPED_TRACE(killOnClose);
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        ASSERT_NE(job, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = killOnClose ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
        ASSERT_TRUE(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits));
        limits.BasicLimitInformation.LimitFlags |= 0x100;  // a memory limit: not kept here
        EXPECT_FALSE(SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::u16string line = uR"(Z:\bin\sh -c "exec sleep 60")";
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi));
        ASSERT_TRUE(AssignProcessToJobObject(job, pi.hProcess));
        EXPECT_EQ(ResumeThread(pi.hThread), 1u);
        ASSERT_TRUE(CloseHandle(job));
        if (killOnClose) {
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        } else {
            usleep(100000);  // what the job's end would have done by now
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_TIMEOUT));
            ::kill(pid_t(pi.dwProcessId), SIGKILL);
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

// The line a child is given is the line its GetCommandLineW answers, quotes kept; a process no
// CreateProcessW started answers its Windows path and arguments. The child is this program,
// asked by the environment to write its line down.
TEST(ProcessCommandLine, ChildAnswersTheLineItWasGiven) {
    if (const char* out = std::getenv("PROCESS_TEST_LINE_FILE")) {
        std::ofstream(out, std::ios::binary)
            << plat::toUtf8(std::u16string_view(GetCommandLineW()));
        return;
    }
    char16_t self[MAX_PATH] = {};
    const std::u16string path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
    const std::u16string own(GetCommandLineW());
    EXPECT_EQ(own.rfind(path.find(u' ') == std::u16string::npos ? path : u"\"" + path + u"\"", 0), 0u);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("line-" + std::to_string(getpid()));
    setenv("PROCESS_TEST_LINE_FILE", file.c_str(), 1);
    std::u16string line = u"\"" + path + u"\"  --gtest_filter=ProcessCommandLine.* \"two  words\" x\\\"y";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    unsetenv("PROCESS_TEST_LINE_FILE");
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    EXPECT_EQ(written, plat::toUtf8(line));
}

TEST(ProcessOpen, AChildByIdIsItsOwnObjectAndAnotherProcessIsWatched) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::u16string line = uR"(Z:\bin\sh -c "exit 5")";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    HANDLE opened = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(opened, &code));
    EXPECT_EQ(code, 5u) << "the child's own exit code";
    CloseHandle(opened);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    HANDLE parent = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(getppid()));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(WaitForSingleObject(parent, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(GetProcessId(parent), DWORD(getppid()));
    char16_t name[MAX_PATH] = {};
    EXPECT_GT(GetModuleFileNameExW(parent, nullptr, name, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(name).rfind(u"Z:\\", 0), 0u) << "a host program is on Z:";
    CloseHandle(parent);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Whether the process has gone or is left only for its parent to reap.
bool ended(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// The process a handle stands for ends with the code given, whether this process started it or
// opened it by id; a process that has ended cannot be ended again.
TEST(ProcessTerminate, EndsTheProcessItsHandleStandsForWithTheCodeGiven) {
    const fs::path folder = plat::hostRoot() / "terminate";
    std::filesystem::create_directories(folder);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // A child that starts a grandchild this process did not start, naming it in a file.
    std::u16string line = u"Z:\\bin\\sh -c \"sleep 60 & echo $! > " + plat::fromUtf8(folder.string()) +
                          u"/pid.part && mv " + plat::fromUtf8(folder.string()) + u"/pid.part " +
                          plat::fromUtf8(folder.string()) + u"/pid; wait\"";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    std::string grandchild;
    for (int i = 0; i < 200 && grandchild.empty(); ++i) {
        std::ifstream in(folder / "pid");
        std::getline(in, grandchild);
        if (grandchild.empty()) Sleep(25);
    }
    ASSERT_FALSE(grandchild.empty());
    HANDLE other = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, DWORD(std::stoul(grandchild)));
    ASSERT_NE(other, nullptr);
    HANDLE byId = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pi.dwProcessId);
    ASSERT_NE(byId, nullptr);
    const struct {
        const char* what;
        HANDLE handle;
        HANDLE waited;
        UINT code;
    } cases[] = {{"a child by its id", byId, pi.hProcess, 0x2A}, {"another process by its id", other, other, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(WaitForSingleObject(c.handle, 0), DWORD(WAIT_TIMEOUT)) << c.what;
        EXPECT_TRUE(TerminateProcess(c.handle, c.code)) << c.what;
        EXPECT_EQ(WaitForSingleObject(c.waited, 10000), WAIT_OBJECT_0) << c.what;
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(c.waited, &code)) << c.what;
        EXPECT_EQ(code, DWORD(c.code)) << c.what;
        SetLastError(0);
        EXPECT_FALSE(TerminateProcess(c.handle, 1)) << c.what << " has ended";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << c.what;
    }
    EXPECT_TRUE(ended(pid_t(std::stoul(grandchild))));
    EXPECT_FALSE(TerminateProcess(nullptr, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(other);
    CloseHandle(byId);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::filesystem::remove_all(folder);
}

// The current process's pseudo handle ends this process with the code given.
TEST(ProcessTerminate, ThePseudoHandleEndsThisProcess) {
    EXPECT_EXIT(TerminateProcess(GetCurrentProcess(), 9), ::testing::ExitedWithCode(9), "");
}

TEST(ProcessSnapshot, ListsThisProcessWithItsParentAndProgram) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_LENGTH));
    bool found = false;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != GetCurrentProcessId()) continue;
        found = true;
        EXPECT_EQ(entry.th32ParentProcessID, DWORD(getppid()));
        char16_t self[MAX_PATH] = {};
        const std::u16string path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
        EXPECT_EQ(std::u16string(entry.szExeFile), path.substr(path.rfind(u'\\') + 1));
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    CloseHandle(snapshot);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0), INVALID_HANDLE_VALUE);
}

bool listed(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        found = found || entry.th32ProcessID == pid;
    CloseHandle(snapshot);
    return found;
}

// A program of the machine is listed, even when its creator gave it an environment of its own;
// a process of the host that runs on another host root (or on none) is not.
TEST(ProcessSnapshot, ListsOnlyTheProcessesOfThisHostRoot) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION machine{};
    std::u16string line = uR"(Z:\bin\sh -c "exec sleep 60")";
    const char16_t block[] = u"PATH=/bin:/usr/bin\0";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                               const_cast<char16_t*>(block), nullptr, &si, &machine));
    const std::string other = "M714E_HOST_ROOT=" + (plat::hostRoot() / "elsewhere").string();
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
    char* envp[] = {const_cast<char*>(other.c_str()), nullptr};
    pid_t outside = 0;
    ASSERT_EQ(posix_spawn(&outside, "/bin/sleep", nullptr, nullptr, argv, envp), 0);
    // The program has started once its command line reads as the program's.
    for (int i = 0; i < 500 && !listed(machine.dwProcessId); ++i) ::usleep(2000);
    EXPECT_TRUE(listed(machine.dwProcessId));
    EXPECT_FALSE(listed(DWORD(outside)));
    ::kill(outside, SIGKILL);
    ::waitpid(outside, nullptr, 0);
    EXPECT_TRUE(TerminateProcess(machine.hProcess, 0));
    EXPECT_EQ(WaitForSingleObject(machine.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(machine.hThread);
    CloseHandle(machine.hProcess);
}

// ExitProcess runs the exit handlers and leaves a mutex it held to the next waiter as abandoned.
// The child is this program.
TEST(ProcessExit, RunsTheExitHandlersAndAbandonsTheMutexesHeld) {
    if (const char* child = std::getenv("M714E_EXIT_CHILD"); child && *child) {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, u"m714e-exit-test");
        if (!mutex || WaitForSingleObject(mutex, 10000) != WAIT_OBJECT_0) std::_Exit(1);
        std::atexit([] { std::ofstream(plat::hostPath(u"C:\\exited.txt")) << "handlers ran"; });
        HANDLE owned = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"m714e-exit-owned");
        if (!owned) std::_Exit(1);
        SetEvent(owned);
        ExitProcess(7);
    }
    std::filesystem::create_directories(plat::hostPath(u"C:\\"));
    HANDLE owned = CreateEventW(nullptr, FALSE, FALSE, u"m714e-exit-owned");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"m714e-exit-test");
    ASSERT_TRUE(owned && mutex);
    const pid_t child = m714e::test::spawnChild("ProcessExit.RunsTheExitHandlersAndAbandonsTheMutexesHeld",
                                                {"M714E_EXIT_CHILD=1"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitForSingleObject(owned, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(m714e::test::waitChild(child), 7);
    EXPECT_EQ(lines(plat::hostPath(u"C:\\exited.txt")), std::vector<std::string>{"handlers ran"});
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), DWORD(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(mutex));
    for (HANDLE h : {owned, mutex}) CloseHandle(h);
}

}  // namespace

// A program of the machine (its file under the host root) starts the machine's programs and
// nothing of the host. The child is this program copied onto the machine, asked by the
// environment to try both and write down what it got.
TEST(ProcessStart, AProgramOfTheMachineStartsOnlyTheMachinesPrograms) {
    if (const char* out = std::getenv("PROCESS_TEST_MACHINE_FILE")) {
        std::ofstream file(out, std::ios::binary);
        for (const char16_t* program : {u"C:\\Programs\\true.exe", u"Z:\\bin\\true"}) {
            std::u16string line = program;
            STARTUPINFOW si{};
            si.cb = sizeof si;
            PROCESS_INFORMATION pi{};
            const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
            file << (ok ? 0 : GetLastError()) << "\n";
            if (ok) {
                WaitForSingleObject(pi.hProcess, 10000);
                CloseHandle(pi.hThread);
                CloseHandle(pi.hProcess);
            }
        }
        return;
    }
    const fs::path programs = plat::hostPath(u"C:\\Programs");
    fs::create_directories(programs);
    fs::copy_file("/bin/true", programs / "true.exe", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::read_symlink("/proc/self/exe"), programs / "self.exe", fs::copy_options::overwrite_existing);
    const fs::path file = fs::temp_directory_path() / ("machine-" + std::to_string(getpid()));
    setenv("PROCESS_TEST_MACHINE_FILE", file.c_str(), 1);
    // The copy finds the platform's libraries where the build put them.
    const char* before = std::getenv("LD_LIBRARY_PATH");
    const std::string kept = before ? before : "";
    setenv("LD_LIBRARY_PATH", fs::read_symlink("/proc/self/exe").parent_path().c_str(), 1);
    setenv("M714E_TEST_CHILD", "1", 1);
    EXPECT_EQ(run(u"C:\\Programs\\self.exe --gtest_filter=ProcessStart.AProgramOfTheMachineStartsOnlyTheMachinesPrograms"), 0u);
    if (before)
        setenv("LD_LIBRARY_PATH", kept.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    unsetenv("M714E_TEST_CHILD");
    unsetenv("PROCESS_TEST_MACHINE_FILE");
    EXPECT_EQ(lines(file), (std::vector<std::string>{"0", std::to_string(ERROR_ACCESS_DENIED)}));
    fs::remove(file);
    // This program, of the host, still starts the host's programs.
    EXPECT_EQ(run(u"Z:\\bin\\true"), 0u);
}
