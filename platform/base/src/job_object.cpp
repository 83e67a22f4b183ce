// Job objects, as far as their callers need them: a set of processes that is killed when the
// job's last handle closes, once the job is made kill-on-close.
//
// Windows closes a dead process's handles itself, so a kill-on-close job ends with the process
// that held it however that process ends. Here a killed process closes nothing, so each job has
// a keeper: a small process forked for it that holds the job's members by their process file
// descriptors, handed to it over a socket whose other end only the job's holder has. The end of
// that socket (the last handle closed, or the holder gone, killed or not) tells the keeper to
// kill the members of an armed job and end. The keeper is forked twice so that it is nobody's
// child to reap, and closes everything else it inherited at once, so it holds no other end of
// the holder's pipes or files.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include <windows.h>

#include "sync_internal.h"

namespace {

enum Message : char { kMember = 'M', kArm = 'A', kDisarm = 'D' };
constexpr int kMostMembers = 4096;

// The keeper's whole life: only system calls, as after a fork of a process with threads.
[[noreturn]] void keep(int socket) {
    static int members[kMostMembers];
    int count = 0;
    bool armed = false;
    for (;;) {
        char kind = 0;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        iovec data{&kind, 1};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const cmsghdr* c = CMSG_FIRSTHDR(&message);
        int fd = -1;
        if (c && c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
        if (kind == kMember && fd >= 0 && count < kMostMembers) {
            members[count++] = fd;
        } else {
            if (fd >= 0) ::close(fd);
            if (kind == kArm) armed = true;
            if (kind == kDisarm) armed = false;
        }
    }
    if (armed)
        for (int i = 0; i < count; ++i) ::syscall(SYS_pidfd_send_signal, members[i], SIGKILL, nullptr, 0);
    ::_exit(0);
}

// Forks the keeper of a job; the holder's end of its socket, or -1.
int startKeeper() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return -1;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    if (middle == 0) {
        if (::fork() != 0) ::_exit(0);  // the keeper goes on as an orphan nobody has to reap
        if (ends[1] != 3 && ::dup2(ends[1], 3) != 3) ::_exit(1);
        ::syscall(SYS_close_range, 0u, 2u, 0u);
        ::syscall(SYS_close_range, 4u, ~0u, 0u);
        ::prctl(PR_SET_NAME, "job keeper", 0, 0, 0);
        // Interrupts meant for the holder's terminal are not the keeper's to end with.
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        keep(3);
    }
    ::close(ends[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return ends[0];
}

bool tell(int socket, Message kind, int fd) {
    char byte = kind;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t n;
    while ((n = ::sendmsg(socket, &message, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return n == 1;
}

class JobObject final : public plat::KernelObject {
public:
    ~JobObject() override { close(); }
    void onLastHandleClosed() override { close(); }

    // The keeper's socket, started on first need; -1 when it cannot be.
    int keeper() {
        if (socket_ < 0) socket_ = startKeeper();
        return socket_;
    }
    std::mutex lock;

private:
    void close() {
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
    }
    int socket_ = -1;
};

std::shared_ptr<JobObject> jobFor(HANDLE h) {
    auto job = plat::lookupHandleAs<JobObject>(h);
    if (!job) SetLastError(ERROR_INVALID_HANDLE);
    return job;
}

}  // namespace

extern "C" HANDLE WINAPI CreateJobObjectW(LPSECURITY_ATTRIBUTES lpJobAttributes, LPCWSTR lpName) {
    if (lpJobAttributes || lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return plat::registerHandle(std::make_shared<JobObject>());
}

extern "C" BOOL WINAPI SetInformationJobObject(HANDLE hJob, JOBOBJECTINFOCLASS JobObjectInformationClass,
                                               LPVOID lpJobObjectInformation, DWORD cbJobObjectInformationLength) {
    auto job = jobFor(hJob);
    if (!job) return FALSE;
    const DWORD needed = JobObjectInformationClass == JobObjectExtendedLimitInformation
                             ? DWORD(sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION))
                         : JobObjectInformationClass == JobObjectBasicLimitInformation
                             ? DWORD(sizeof(JOBOBJECT_BASIC_LIMIT_INFORMATION))
                             : 0;
    if (!needed || !lpJobObjectInformation || cbJobObjectInformationLength != needed) {
        SetLastError(needed ? ERROR_BAD_LENGTH : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Both classes open with the basic limits.
    const auto* limits = static_cast<const JOBOBJECT_BASIC_LIMIT_INFORMATION*>(lpJobObjectInformation);
    if (limits->LimitFlags & ~DWORD(JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::lock_guard hold(job->lock);
    const int keeper = job->keeper();
    if (keeper < 0 || !tell(keeper, limits->LimitFlags ? kArm : kDisarm, -1)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI AssignProcessToJobObject(HANDLE hJob, HANDLE hProcess) {
    auto job = jobFor(hJob);
    if (!job) return FALSE;
    const int fd = plat::sync::processFdCopy(hProcess);
    if (fd < 0) return FALSE;
    std::lock_guard hold(job->lock);
    const int keeper = job->keeper();
    const bool told = keeper >= 0 && tell(keeper, kMember, fd);
    ::close(fd);
    if (!told) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return told ? TRUE : FALSE;
}
