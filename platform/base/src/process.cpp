// Processes: CreateProcessW starts the program with posix_spawn, and a reaper thread per child
// signals its handle and keeps its exit code when it ends. Each object holds a process file
// descriptor, so TerminateProcess ends the process it was made for even after its id has been
// given to another.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "files_internal.h"
#include "sync_internal.h"

extern char** environ;

namespace plat::sync {
namespace {

// A process's handle object: waitable as a thread is, its fields guarded by the dispatch lock.
class ProcessObject final : public SyncObject {
public:
    ProcessObject() : SyncObject(Kind::Thread) {}
    ~ProcessObject() override {
        if (pidfd >= 0) ::close(pidfd);
        if (gate >= 0) ::close(gate);
    }
    pid_t pid = 0;
    int pidfd = -1;
    // A process started suspended waits before its program on the other end of this pipe: one
    // byte lets it run, the pipe's end (every handle closed, or this process gone) ends it.
    int gate = -1;
    DWORD exitCode = STILL_ACTIVE;
    // Set by TerminateProcess: the exit code the process is given when the kill ends it.
    bool terminating = false;
    DWORD terminateCode = 0;
};

int pidfdOpen(pid_t pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

std::string utf8(std::u16string_view s) {
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(n > 0 ? n : 0));
    if (n > 0) (void)WideCharToMultiByte(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The program and its arguments by the system's rules: the program ends at the closing quote
// or the first blank; in arguments 2n backslashes before a quote give n and the quote toggles
// quoting, 2n+1 give n and a literal quote, other backslashes are literal.
std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> out;
    size_t i = 0;
    std::u16string program;
    if (i < line.size() && line[i] == u'"') {
        const size_t end = line.find(u'"', i + 1);
        program = std::u16string(line.substr(i + 1, end == std::u16string_view::npos ? std::u16string_view::npos : end - i - 1));
        i = end == std::u16string_view::npos ? line.size() : end + 1;
    } else {
        while (i < line.size() && line[i] != u' ' && line[i] != u'\t') program.push_back(line[i++]);
    }
    out.push_back(program);
    for (;;) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        if (i >= line.size()) break;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
            size_t slashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                arg.append(slashes / 2, u'\\');
                if (slashes % 2) {
                    arg.push_back(u'"');
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg.push_back(u'"');  // a doubled quote inside quotes is one quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, u'\\');
                if (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) arg.push_back(line[i++]);
            }
        }
        out.push_back(arg);
    }
    return out;
}

bool runnable(const std::filesystem::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The host file of a program name, tried as written, with ".exe" and without it.
std::filesystem::path findProgram(const std::u16string& name) {
    std::vector<std::u16string> spellings{name};
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, u".exe") == 0)
        spellings.push_back(name.substr(0, name.size() - 4));
    else
        spellings.push_back(name + u".exe");
    std::vector<std::u16string> folders;
    if (name.find(u'\\') == std::u16string::npos && name.find(u'/') == std::u16string::npos) {
        char16_t buffer[MAX_PATH];
        std::u16string self(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH));
        folders.push_back(self.substr(0, self.rfind(u'\\') + 1));
        const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
        folders.push_back(std::u16string(buffer, n) + u"\\");
        const UINT m = GetSystemDirectoryW(buffer, MAX_PATH);
        folders.push_back(std::u16string(buffer, m) + u"\\");
    } else {
        folders.push_back(u"");
    }
    for (const std::u16string& folder : folders)
        for (const std::u16string& spelling : spellings) {
            char16_t full[MAX_PATH * 2];
            const DWORD n = GetFullPathNameW((folder + spelling).c_str(), MAX_PATH * 2, full, nullptr);
            if (n == 0 || n >= MAX_PATH * 2) continue;
            const std::filesystem::path host = plat::hostPath(std::u16string_view(full, n));
            if (runnable(host)) return host;
        }
    return {};
}

bool underHostRoot(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical(plat::hostRoot(), ec);
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) return false;
    const auto mismatch = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return mismatch.first == root.end();
}

// A program of the simulated machine (its file lies under the host root, where an installer put
// it) starts only programs of the machine: nothing of the host it runs on.
bool machineProgram() {
    std::error_code ec;
    static const bool machine = underHostRoot(std::filesystem::read_symlink("/proc/self/exe", ec));
    return machine;
}

// The child's environment from a block of NAME=value strings, wide or ANSI.
std::vector<std::string> environmentFrom(const void* block, bool wide) {
    std::vector<std::string> out;
    if (wide) {
        for (auto* p = static_cast<const char16_t*>(block); *p != 0;) {
            std::u16string_view entry(p);
            out.push_back(utf8(entry));
            p += entry.size() + 1;
        }
    } else {
        for (auto* p = static_cast<const char*>(block); *p != 0;) {
            std::string entry(p);
            out.push_back(entry);
            p += entry.size() + 1;
        }
    }
    return out;
}

// The creator's process id and the command line it gave, "M714E_COMMAND_LINE=<pid>:<line>".
constexpr char kCommandLineVariable[] = "M714E_COMMAND_LINE=";
constexpr char kHostRootVariable[] = "M714E_HOST_ROOT=";

// The command line by the system's rules from this process's arguments, for a process that no
// CreateProcessW started: the program's Windows path, each argument quoted where it must be.
std::u16string composedCommandLine() {
    auto quoted = [](std::u16string_view word) { return plat::quotedCommandWord(word); };
    char16_t self[MAX_PATH] = {};
    std::u16string line = quoted(std::u16string_view(self, GetModuleFileNameW(nullptr, self, MAX_PATH)));
    FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (f == nullptr) return line;
    std::string all;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) all.append(chunk, n);
    std::fclose(f);
    size_t start = all.find('\0');  // past the program's own name
    while (start != std::string::npos && start + 1 < all.size()) {
        const size_t end = all.find('\0', start + 1);
        const std::string arg = all.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        std::u16string wide(arg.size(), u'\0');
        wide.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, arg.data(), int(arg.size()), wide.data(), int(wide.size()))));
        line += u" " + quoted(wide);
        start = end;
    }
    return line;
}

// The processes this one started, by id, so that opening one by id gives its own object (and
// with it the exit code its reaper keeps).
std::mutex g_childrenLock;
std::map<pid_t, std::weak_ptr<ProcessObject>> g_children;

void rememberChild(const std::shared_ptr<ProcessObject>& object) {
    std::lock_guard g(g_childrenLock);
    for (auto it = g_children.begin(); it != g_children.end();)
        it = it->second.expired() ? g_children.erase(it) : std::next(it);
    g_children[object->pid] = object;
}

std::shared_ptr<ProcessObject> childObject(pid_t pid) {
    std::lock_guard g(g_childrenLock);
    auto it = g_children.find(pid);
    return it == g_children.end() ? nullptr : it->second.lock();
}

// Another process of the machine: signalled when it ends, seen through its process file
// descriptor; its exit code is not this process's to read and stays STILL_ACTIVE until then, 0
// after.
std::shared_ptr<ProcessObject> watchedProcess(pid_t pid) {
    const int fd = pidfdOpen(pid);
    if (fd < 0) return nullptr;
    auto object = std::make_shared<ProcessObject>();
    object->pid = pid;
    object->pidfd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::weak_ptr<ProcessObject> weak = object;
    std::thread([fd, weak] {
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            // Woken now and then to end with the last handle rather than with the process.
            const int n = ::poll(&ready, 1, 200);
            auto object = weak.lock();
            if (!object) break;
            if (n > 0) {
                std::lock_guard g(dispatchMutex());
                object->exitCode = object->terminating ? object->terminateCode : 0;
                object->state().signalled = 1;
                dispatchCond().notify_all();
                break;
            }
        }
        ::close(fd);
    }).detach();
    return object;
}

// Starts the program as posix_spawn would, but held before its program until one byte comes
// through *gate (its write end, returned). The child does only system calls before its exec, as
// after any fork of a process with threads; a program that then fails to start ends with 127.
// An errno value when no process could be made.
int spawnHeld(pid_t* pid, int* gate, const std::filesystem::path& program, const STARTUPINFOW* start,
              const std::filesystem::path& cwd, char* const* argv, char* const* envp) {
    int standard[3] = {-1, -1, -1};
    if (start->dwFlags & STARTF_USESTDHANDLES) {
        const HANDLE given[3] = {start->hStdInput, start->hStdOutput, start->hStdError};
        for (int n = 0; n < 3; ++n)
            if (given[n] != nullptr && given[n] != INVALID_HANDLE_VALUE) standard[n] = plat::files::fileFd(given[n]);
    }
    std::error_code ec;
    const bool intoCwd = std::filesystem::is_directory(cwd, ec);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[1]);  // so that the holder's end alone keeps the gate open
        char go = 0;
        ssize_t n;
        while ((n = ::read(ends[0], &go, 1)) < 0 && errno == EINTR) {
        }
        if (n != 1) ::_exit(127);
        for (int i = 0; i < 3; ++i)
            if (standard[i] >= 0 && (standard[i] == i ? ::fcntl(i, F_SETFD, 0) : ::dup2(standard[i], i)) < 0)
                ::_exit(127);
        if (intoCwd && ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::execve(program.c_str(), argv, envp);
        ::_exit(127);
    }
    const int e = errno;
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return e;
    }
    *pid = child;
    *gate = ends[1];
    return 0;
}

std::shared_ptr<ProcessObject> processFor(HANDLE h) {
    auto p = plat::lookupHandleAs<ProcessObject>(h);
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

}  // namespace

int processFdCopy(HANDLE h) {
    if (h == GetCurrentProcess()) return pidfdOpen(::getpid());
    auto p = processFor(h);
    if (!p) return -1;
    if (p->pidfd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return ::fcntl(p->pidfd, F_DUPFD_CLOEXEC, 0);
}

bool resumeProcess(HANDLE h, DWORD* previous) {
    auto p = plat::lookupHandleAs<ProcessObject>(h);
    if (!p) return false;
    std::lock_guard g(dispatchMutex());
    *previous = p->gate >= 0 ? 1 : 0;
    if (p->gate >= 0) {
        const char go = 1;
        (void)!::write(p->gate, &go, 1);
        ::close(p->gate);
        p->gate = -1;
    }
    return true;
}

}  // namespace plat::sync

using namespace plat::sync;

extern "C" BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                      LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
    if (lpProcessInformation == nullptr || lpStartupInfo == nullptr ||
        (lpApplicationName == nullptr && lpCommandLine == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::u16string> words = splitCommandLine(lpCommandLine != nullptr ? lpCommandLine : lpApplicationName);
    const std::u16string programName = lpApplicationName != nullptr ? std::u16string(lpApplicationName) : words[0];
    const std::filesystem::path program = findProgram(programName);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (::access(program.c_str(), X_OK) != 0 || (machineProgram() && !underHostRoot(program))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::vector<std::string> args{program.string()};
    for (size_t i = 1; i < words.size(); ++i) args.push_back(utf8(words[i]));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    if (lpEnvironment != nullptr) {
        env = environmentFrom(lpEnvironment, dwCreationFlags & CREATE_UNICODE_ENVIRONMENT);
    } else {
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    }
    // The child's GetCommandLineW gives the line as it was written here, quotes and all, which
    // its argument vector no longer holds.
    std::erase_if(env, [](const std::string& e) {
        return e.rfind(kCommandLineVariable, 0) == 0 || e.rfind(kHostRootVariable, 0) == 0;
    });
    // The program runs on this simulated machine whatever environment it was given.
    env.push_back(std::string(kHostRootVariable) + plat::hostRoot().string());
    env.push_back(std::string(kCommandLineVariable) + std::to_string(::getpid()) + ":" +
                  utf8(lpCommandLine != nullptr ? lpCommandLine : lpApplicationName));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char** childEnv = envp.data();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) {
        const HANDLE standard[3] = {lpStartupInfo->hStdInput, lpStartupInfo->hStdOutput, lpStartupInfo->hStdError};
        for (int n = 0; n < 3; ++n) {
            if (standard[n] == nullptr || standard[n] == INVALID_HANDLE_VALUE) continue;
            const int fd = plat::files::fileFd(standard[n]);
            if (fd < 0) {
                posix_spawn_file_actions_destroy(&actions);
                return FALSE;
            }
            posix_spawn_file_actions_adddup2(&actions, fd, n);
        }
    }
    char16_t folder[MAX_PATH];
    const DWORD n = lpCurrentDirectory != nullptr ? 0 : GetCurrentDirectoryW(MAX_PATH, folder);
    const std::filesystem::path cwd =
        plat::hostPath(lpCurrentDirectory != nullptr ? std::u16string_view(lpCurrentDirectory) : std::u16string_view(folder, n));
    std::error_code ec;
    if (std::filesystem::is_directory(cwd, ec)) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    int gate = -1;
    const int failed = (dwCreationFlags & CREATE_SUSPENDED)
                           ? spawnHeld(&pid, &gate, program, lpStartupInfo, cwd, argv.data(), childEnv)
                           : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), childEnv);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        SetLastError(failed == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto object = std::make_shared<ProcessObject>();
    object->pid = pid;
    object->gate = gate;
    object->pidfd = pidfdOpen(pid);  // the child stays unreaped until its reaper, so the id is still its own
    // The reaper holds the object, so it is signalled even after every handle has gone.
    std::thread([object] {
        int status = 0;
        while (::waitpid(object->pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard g(dispatchMutex());
        if (object->terminating && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            object->exitCode = object->terminateCode;
        else
            object->exitCode = WIFEXITED(status) ? DWORD(WEXITSTATUS(status))
                                                 : WIFSIGNALED(status) ? DWORD(128 + WTERMSIG(status)) : DWORD(1);
        object->state().signalled = 1;
        dispatchCond().notify_all();
    }).detach();
    rememberChild(object);
    lpProcessInformation->hProcess = plat::registerHandle(object);
    lpProcessInformation->hThread = plat::registerHandle(object);
    lpProcessInformation->dwProcessId = DWORD(pid);
    lpProcessInformation->dwThreadId = DWORD(pid);
    return TRUE;
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    if (lpExitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hProcess == GetCurrentProcess()) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto p = processFor(hProcess);
    if (!p) return FALSE;
    std::lock_guard g(dispatchMutex());
    *lpExitCode = p->exitCode;
    return TRUE;
}

extern "C" LPWSTR WINAPI GetCommandLineW(void) {
    static std::u16string line = [] {
        const char* given = std::getenv("M714E_COMMAND_LINE");
        if (given != nullptr) {
            // Only the creator's own line: a variable inherited through a shell names another.
            char* rest = nullptr;
            const long creator = std::strtol(given, &rest, 10);
            if (rest != given && *rest == ':' && creator == long(::getppid())) {
                const std::string text(rest + 1);
                std::u16string wide(text.size(), u'\0');
                wide.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), int(wide.size()))));
                return wide;
            }
        }
        return composedCommandLine();
    }();
    return line.data();
}

extern "C" BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    if (hProcess == GetCurrentProcess()) {
        ::_exit(int(uExitCode & 0xFF));
    }
    auto p = processFor(hProcess);
    if (!p) return FALSE;
    std::lock_guard g(dispatchMutex());
    if (p->state().signalled) {
        SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for a process that has ended
        return FALSE;
    }
    if (p->pidfd < 0 || ::syscall(SYS_pidfd_send_signal, p->pidfd, SIGKILL, nullptr, 0) != 0) {
        SetLastError(errno == ESRCH ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!p->terminating) {
        p->terminating = true;
        p->terminateCode = uExitCode;
    }
    return TRUE;
}

extern "C" void WINAPI ExitProcess(UINT uExitCode) {
    // Windows lets no other thread run its own code past this point; here the exit handlers run
    // on this thread while the others may still be waiting, as after main returns.
    std::fflush(nullptr);
    std::exit(int(uExitCode & 0xFF));
}

extern "C" DWORD WINAPI GetProcessId(HANDLE Process) {
    if (Process == GetCurrentProcess()) return GetCurrentProcessId();
    auto p = processFor(Process);
    return p ? DWORD(p->pid) : 0;
}

extern "C" HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    if (dwProcessId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the idle process is opened by nobody
        return nullptr;
    }
    const pid_t pid = pid_t(dwProcessId);
    std::shared_ptr<ProcessObject> object = childObject(pid);
    if (!object && pid == ::getpid()) {
        object = std::make_shared<ProcessObject>();  // never ends while it can be asked
        object->pid = pid;
    }
    if (!object && ::kill(pid, 0) == 0) object = watchedProcess(pid);
    if (!object) {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return plat::registerHandle(object);
}

namespace plat {

std::u16string quotedCommandWord(std::u16string_view word) {
    if (!word.empty() && word.find_first_of(u" \t\"") == std::u16string_view::npos) return std::u16string(word);
    std::u16string out = u"\"";
    size_t slashes = 0;
    for (char16_t c : word) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        out.append(c == u'"' ? 2 * slashes + 1 : slashes, u'\\');
        slashes = 0;
        out.push_back(c);
    }
    out.append(2 * slashes, u'\\');
    return out + u"\"";
}

}  // namespace plat
