// File handles: opening with Windows dispositions and share modes, reading, writing, the file
// pointer, size and times.
//
// Share modes are kept as Linux open-file-description locks on marker bytes far past any real
// data: every open read-locks one byte per kind of access it holds and one per kind it denies,
// then looks for a conflicting marker of any other open. Those locks belong to the open, are
// seen across processes and vanish with the process, so a crashed holder never leaves a file
// locked.
#include <fcntl.h>
#include <sys/stat.h>
#include <sched.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "files_internal.h"
#include "paths_internal.h"
#include "security_internal.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/kernel.h"
#include "win/plat.h"
#include "win/plat_device.h"

namespace plat::files {

namespace {

constexpr off_t kHolds = kMarkerBase;        // + kind: this open has that access
constexpr off_t kDenies = kMarkerBase + 8;   // + kind: this open denies that access to others

bool setMarker(int fd, off_t at, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when an open other than fd's holds the marker.
bool markerHeld(int fd, off_t at) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

void accessKinds(DWORD access, bool kinds[3]) {
    kinds[kShareRead] = (access & (FILE_READ_DATA | FILE_EXECUTE)) != 0;
    kinds[kShareWrite] = (access & (FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    kinds[kShareDelete] = (access & DELETE) != 0;
}

}  // namespace

bool acquireShare(int fd, DWORD access, DWORD share) {
    bool holds[3];
    accessKinds(access, holds);
    if (!holds[0] && !holds[1] && !holds[2]) return true;  // attribute-only opens share with everyone
    const bool denies[3] = {!(share & FILE_SHARE_READ), !(share & FILE_SHARE_WRITE), !(share & FILE_SHARE_DELETE)};
    // Markers go down before the check, so of two racing opens at least one sees the other.
    for (int k = 0; k < 3; ++k) {
        if (holds[k]) setMarker(fd, kHolds + k, F_RDLCK);
        if (denies[k]) setMarker(fd, kDenies + k, F_RDLCK);
    }
    bool conflict = false;
    for (int k = 0; k < 3 && !conflict; ++k)
        conflict = (holds[k] && markerHeld(fd, kDenies + k)) || (denies[k] && markerHeld(fd, kHolds + k));
    if (conflict) {
        struct flock fl {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = kMarkerBase;
        fl.l_len = 16;
        ::fcntl(fd, F_OFD_SETLK, &fl);
    }
    return !conflict;
}

bool openDenies(const std::filesystem::path& path, ShareKind kind) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool held = markerHeld(fd, kDenies + kind);
    ::close(fd);
    return held;
}

namespace {

void fillInfo(const struct statx& sx, Info& out) {
    out.mode = sx.stx_mode;
    out.size = sx.stx_size;
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.ino = sx.stx_ino;
    auto ts = [](const struct statx_timestamp& t) {
        struct timespec s;
        s.tv_sec = t.tv_sec;
        s.tv_nsec = t.tv_nsec;
        return plat::paths::toFileTime(s);
    };
    out.write = ts(sx.stx_mtime);
    out.access = ts(sx.stx_atime);
    // Not every file system records a birth time; the last write is the nearest stand-in.
    out.creation = (sx.stx_mask & STATX_BTIME) ? ts(sx.stx_btime) : out.write;
    if (S_ISDIR(sx.stx_mode)) {
        out.attributes = FILE_ATTRIBUTE_DIRECTORY;
        out.size = 0;
    } else {
        out.attributes = FILE_ATTRIBUTE_ARCHIVE;
        if (isReadOnly(sx.stx_mode)) out.attributes |= FILE_ATTRIBUTE_READONLY;
    }
}

}  // namespace

bool queryPath(const std::filesystem::path& path, Info& out) {
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    fillInfo(sx, out);
    return true;
}

bool queryFd(int fd, Info& out) {
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    fillInfo(sx, out);
    return true;
}

namespace {

// One open of a file. The handle's file pointer is the descriptor's offset.
class FileObject : public plat::KernelObject {
public:
    int fd = -1;
    int lockFd = -1;  // a second, readable open of the same file when fd itself is not readable
    DWORD access = 0;
    bool deleteOnClose = false;
    std::string deleteRecord;  // of the open's delete-on-close, for a sweep after a kill
    std::filesystem::path path;
    dev_t dev = 0;
    ino_t ino = 0;
    std::mutex lock;  // keeps seek-then-transfer sequences of one handle together
    std::vector<std::pair<off_t, off_t>> ranges;  // the byte ranges this handle has locked (start, length)

    ~FileObject() override { close(); }
    void onLastHandleClosed() override { close(); }

    bool canRead() const { return access & FILE_READ_DATA; }
    bool canWrite() const { return access & (FILE_WRITE_DATA | FILE_APPEND_DATA); }

    void close() {
        if (fd < 0) return;
        if (deleteOnClose) {
            // Only if the name still means this file: it may have been renamed or replaced.
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) ::unlink(path.c_str());
            forgetDeleteOnClose(deleteRecord);
        }
        ::close(fd);
        if (lockFd >= 0) ::close(lockFd);
        fd = lockFd = -1;
    }
};

std::shared_ptr<FileObject> fileFor(HANDLE h) {
    auto f = plat::lookupHandleAs<FileObject>(h);
    if (!f || f->fd < 0) SetLastError(ERROR_INVALID_HANDLE);
    return f && f->fd >= 0 ? f : nullptr;
}

DWORD mapGenericAccess(DWORD access) {
    DWORD out = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (access & GENERIC_READ) out |= FILE_GENERIC_READ;
    if (access & GENERIC_WRITE) out |= FILE_GENERIC_WRITE;
    if (access & GENERIC_EXECUTE) out |= FILE_GENERIC_EXECUTE;
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) out |= FILE_ALL_ACCESS;
    return out;
}

HANDLE fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// True when another open, in this process or another, has locked part of the n bytes from `at`
// (-1: the file pointer) against this kind of transfer. Range locks lie far below the share
// markers, so the markers never count.
bool rangeLockedByOther(const FileObject& f, off_t at, DWORD n, bool writing) {
    if (n == 0) return false;
    if (at < 0) at = ::lseek(f.fd, 0, SEEK_CUR);
    if (at < 0) return false;
    struct flock fl {};
    fl.l_type = writing ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = n;
    if (::fcntl(f.fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK && fl.l_start < kMarkerBase;
}

struct ReadGuard {
    ReadGuard(const FileObject& file, off_t at, DWORD n) : f(file) {
        if (n == 0 || !f.ranges.empty() || !f.canRead()) return;
        fl.l_whence = SEEK_SET;
        fl.l_start = at < 0 ? ::lseek(f.fd, 0, SEEK_CUR) : at;
        fl.l_len = n;
        if (fl.l_start < 0 || fl.l_start + off_t(n) > kMarkerBase) return;
        fl.l_type = F_RDLCK;
        if (::fcntl(f.fd, F_OFD_SETLK, &fl) == 0) held = true;
        else ok = errno != EAGAIN && errno != EACCES;
    }
    ~ReadGuard() {
        if (!held) return;
        fl.l_type = F_UNLCK;
        ::fcntl(f.fd, F_OFD_SETLK, &fl);
    }
    const FileObject& f;
    struct flock fl {};
    bool held = false, ok = true;
};

}  // namespace

int fileFd(HANDLE h) {
    auto f = fileFor(h);
    return f ? f->fd : -1;
}

int readableFd(HANDLE h) {
    auto f = fileFor(h);
    if (!f) return -1;
    if (!f->canRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return f->fd;
}

int readWritableFd(HANDLE h) {
    auto f = fileFor(h);
    if (!f) return -1;
    if (!f->canRead() || !f->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    return f->fd;
}

}  // namespace plat::files

using plat::files::FileObject;
using plat::files::fileFor;

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE) {
    using namespace plat::files;
    using namespace plat::paths;
    if (!lpFileName || dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
        return fail(ERROR_INVALID_PARAMETER);
    // \\.\NAME is a device, which its driver opens; it never names a file. So is \\?\ followed by a
    // device interface's path (no drive and no UNC share).
    const std::u16string_view asked(lpFileName);
    const bool interfacePath = asked.starts_with(u"\\\\?\\") && !(asked.size() > 5 && asked[5] == u':') &&
                               !asked.substr(4).starts_with(u"UNC\\");
    if (asked.starts_with(u"\\\\.\\") || interfacePath) {
        if (dwCreationDisposition != OPEN_EXISTING) return fail(ERROR_INVALID_PARAMETER);
        return plat::openDeviceFile(asked.substr(4), mapGenericAccess(dwDesiredAccess), dwFlagsAndAttributes);
    }
    // A new file gets the access its descriptor grants; without one only its owner may use it,
    // as under a Windows user's own folders, and so whatever the umask.
    mode_t createMode = 0600;
    if (lpSecurityAttributes && lpSecurityAttributes->lpSecurityDescriptor &&
        !plat::security::fileMode(lpSecurityAttributes->lpSecurityDescriptor, &createMode))
        return fail(ERROR_INVALID_PARAMETER);
    if (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) createMode &= ~mode_t(0222);
    std::u16string full = fullWindowsPath(lpFileName);
    if (full.empty()) return fail(ERROR_PATH_NOT_FOUND);
    if (full.starts_with(u"\\\\")) return fail(ERROR_BAD_NETPATH);
    if (hasInvalidNameChars(full)) return fail(ERROR_INVALID_NAME);
    auto host = plat::hostPath(full);
    if (host.empty()) return fail(ERROR_PATH_NOT_FOUND);
    sweepDeadDeleteOnClose();

    DWORD access = mapGenericAccess(dwDesiredAccess);
    const bool deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    if (deleteOnClose) access |= DELETE;  // as Windows asks for it on the caller's behalf
    const bool writeData = access & FILE_WRITE_DATA;
    const bool wantsWrite = access & (FILE_WRITE_DATA | FILE_APPEND_DATA);
    const bool truncating = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    if (dwCreationDisposition == TRUNCATE_EXISTING && !writeData) return fail(ERROR_INVALID_PARAMETER);

    int fd = -1;
    bool existed = false;
    // A name can appear or vanish between the look and the open; a few rounds settle it.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        struct stat st;
        existed = ::stat(host.c_str(), &st) == 0;
        if (!existed && errno != ENOENT) return fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
        if (existed) {
            if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
            if (dwCreationDisposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS);
            // The read-only attribute binds everyone here, the host's root user included.
            if (isReadOnly(st.st_mode) && (wantsWrite || truncating || deleteOnClose)) return fail(ERROR_ACCESS_DENIED);
        } else {
            if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING)
                return fail(missingError(host));
            if (full.back() == u'\\') return fail(ERROR_INVALID_NAME);
        }
        int flags = O_CLOEXEC | O_NOCTTY | (wantsWrite || truncating ? O_RDWR : O_RDONLY);
        if ((access & FILE_APPEND_DATA) && !writeData) flags |= O_APPEND;
        if (!existed) flags |= O_CREAT | O_EXCL;
        if (dwFlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) flags |= O_NOFOLLOW;
        const mode_t mode = createMode;
        fd = ::open(host.c_str(), flags, mode);
        if (fd < 0 && errno == EACCES && (flags & O_RDWR)) fd = ::open(host.c_str(), (flags & ~O_RDWR) | O_WRONLY, mode);
        if (fd < 0) {
            // A name that stat cannot follow (a dangling link) still is a name in use.
            if (errno == EEXIST && dwCreationDisposition == CREATE_NEW) return fail(ERROR_FILE_EXISTS);
            struct stat link;
            if (errno == EEXIST && (flags & O_NOFOLLOW) && ::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
                return fail(ERROR_CANT_RESOLVE_FILENAME);  // a dangling link, not followed
            if ((errno == EEXIST && !existed) || (errno == ENOENT && existed)) continue;
            if (errno == ENOENT) return fail(missingError(host));
            return fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
        }
    }
    if (fd < 0) return fail(ERROR_GEN_FAILURE);
    if (!existed) ::fchmod(fd, createMode);  // exactly that: the umask may have taken or kept bits

    auto file = std::make_shared<FileObject>();
    file->fd = fd;
    file->access = access;
    file->path = host;
    struct stat st;
    ::fstat(fd, &st);
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);  // file closes with its object

    // Markers need a readable open; a write-only one gets a readable twin of the same file.
    int lockFd = fd;
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        file->lockFd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        lockFd = file->lockFd;
    }
    if (lockFd >= 0 && !acquireShare(lockFd, access, dwShareMode)) return fail(ERROR_SHARING_VIOLATION);

    if (existed && truncating && ::ftruncate(fd, 0) != 0) return fail(errorFromErrno(errno));
    file->deleteOnClose = deleteOnClose;
    if (deleteOnClose && lockFd >= 0) file->deleteRecord = noteDeleteOnClose(lockFd, host, file->dev, file->ino);
    HANDLE h = plat::registerHandle(file);
    const bool reportExisting =
        existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

namespace {

constexpr DWORD kStatusEndOfFile = 0xC0000011;

void complete(LPOVERLAPPED ov, DWORD status, DWORD bytes) {
    if (!ov) return;
    ov->Internal = status;
    ov->InternalHigh = bytes;
}

}  // namespace

extern "C" BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                                LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    bool device = false;
    const bool moved = plat::deviceTransfer(hFile, true, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped, device);
    if (device) return moved;
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    if (!f->canRead()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToRead) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    std::lock_guard g(f->lock);
    off_t at = lpOverlapped ? static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) |
                                                 lpOverlapped->Offset)
                            : -1;
    if (plat::files::rangeLockedByOther(*f, at, nNumberOfBytesToRead, false)) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
    }
    // The read holds a read lock of its range while it runs, so a writer's LockFile cannot take the
    // range half way through it. A handle with ranges of its own reads without: its lock would be
    // changed by it.
    plat::files::ReadGuard guard(*f, at, nNumberOfBytesToRead);
    if (!guard.ok) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
    }
    DWORD done = 0;
    auto* out = static_cast<char*>(lpBuffer);
    while (done < nNumberOfBytesToRead) {
        ssize_t n = at >= 0 ? ::pread(f->fd, out + done, nNumberOfBytesToRead - done, at + done)
                            : ::read(f->fd, out + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(plat::paths::errorFromErrno(errno));
            return FALSE;
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    if (at >= 0) {
        ::lseek(f->fd, at + done, SEEK_SET);
        if (done == 0 && nNumberOfBytesToRead > 0) {
            complete(lpOverlapped, kStatusEndOfFile, 0);
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
        complete(lpOverlapped, 0, done);
    }
    return TRUE;
}

extern "C" BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    bool device = false;
    const bool moved = plat::deviceTransfer(hFile, false, const_cast<void*>(lpBuffer), nNumberOfBytesToWrite,
                                            lpNumberOfBytesWritten, lpOverlapped, device);
    if (device) return moved;
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    if (!f->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!lpBuffer && nNumberOfBytesToWrite) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    std::lock_guard g(f->lock);
    off_t at = -1;
    if (lpOverlapped) {
        if (lpOverlapped->Offset == 0xFFFFFFFF && lpOverlapped->OffsetHigh == 0xFFFFFFFF) {
            struct stat st;  // the offset that means "at the end"
            at = ::fstat(f->fd, &st) == 0 ? st.st_size : 0;
        } else {
            at = static_cast<off_t>((static_cast<uint64_t>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
        }
    }
    if (plat::files::rangeLockedByOther(*f, at, nNumberOfBytesToWrite, true)) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return FALSE;
    }
    DWORD done = 0;
    auto* in = static_cast<const char*>(lpBuffer);
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = at >= 0 ? ::pwrite(f->fd, in + done, nNumberOfBytesToWrite - done, at + done)
                            : ::write(f->fd, in + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
            SetLastError(n < 0 ? plat::paths::errorFromErrno(errno) : ERROR_DISK_FULL);
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    if (at >= 0) {
        ::lseek(f->fd, at + done, SEEK_SET);
        complete(lpOverlapped, 0, done);
    }
    return TRUE;
}

namespace {

// A LockFile range as host offsets; false when it reaches the share markers.
bool lockRange(DWORD offLow, DWORD offHigh, DWORD lenLow, DWORD lenHigh, off_t& start, off_t& len) {
    const uint64_t s = (uint64_t(offHigh) << 32) | offLow, n = (uint64_t(lenHigh) << 32) | lenLow;
    if (n == 0 || s >= uint64_t(plat::files::kMarkerBase) || n > uint64_t(plat::files::kMarkerBase) - s) return false;
    start = off_t(s);
    len = off_t(n);
    return true;
}

}  // namespace

// Exclusive byte-range locks as open-file-description write locks: they bind every other open,
// in this process too, and go with the open, so a crashed holder leaves nothing locked.
extern "C" BOOL WINAPI LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                                DWORD nNumberOfBytesToLockLow, DWORD nNumberOfBytesToLockHigh) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    off_t start, len;
    if (!lockRange(dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh, start, len)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(f->lock);
    // Locked ranges of one handle do not overlap, as under Windows.
    for (const auto& [s, n] : f->ranges)
        if (start < s + n && s < start + len) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    // A conflicting read lock is only a read under way (ReadFile's): it ends at once, so the lock
    // waits for it; a writer's lock fails the call.
    int rc;
    for (;;) {
        rc = ::fcntl(f->fd, F_OFD_SETLK, &fl);
        if (rc == 0 || (errno != EAGAIN && errno != EACCES)) break;
        struct flock other = fl;
        if (::fcntl(f->fd, F_OFD_GETLK, &other) != 0 || other.l_type != F_RDLCK || other.l_start >= plat::files::kMarkerBase)
            break;
        ::sched_yield();
    }
    if (rc != 0) {
        SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION
                     : errno == EBADF                   ? ERROR_ACCESS_DENIED
                                                        : plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    f->ranges.emplace_back(start, len);
    return TRUE;
}

extern "C" BOOL WINAPI UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh,
                                  DWORD nNumberOfBytesToUnlockLow, DWORD nNumberOfBytesToUnlockHigh) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    off_t start, len;
    std::lock_guard g(f->lock);
    auto it = f->ranges.end();
    if (lockRange(dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh, start, len))
        it = std::find(f->ranges.begin(), f->ranges.end(), std::pair<off_t, off_t>(start, len));
    if (it == f->ranges.end()) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    ::fcntl(f->fd, F_OFD_SETLK, &fl);
    f->ranges.erase(it);
    return TRUE;
}

namespace {

// Moves the pointer; false with the Windows error set.
bool movePointer(FileObject& f, int64_t distance, DWORD method, int64_t& result) {
    int64_t base = 0;
    switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = ::lseek(f.fd, 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat st;
        base = ::fstat(f.fd, &st) == 0 ? st.st_size : -1;
        break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return false;
    }
    if (base < 0) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return false;
    }
    int64_t target;
    if (__builtin_add_overflow(base, distance, &target) || target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (::lseek(f.fd, target, SEEK_SET) < 0) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return false;
    }
    result = target;
    return true;
}

}  // namespace

extern "C" DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod) {
    auto f = fileFor(hFile);
    if (!f) return INVALID_SET_FILE_POINTER;
    int64_t distance = lpDistanceToMoveHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh))
                                                   << 32) |
                                                  static_cast<uint32_t>(lDistanceToMove))
                           : lDistanceToMove;
    std::lock_guard g(f->lock);
    int64_t before = ::lseek(f->fd, 0, SEEK_CUR);
    int64_t pos = 0;
    if (!movePointer(*f, distance, dwMoveMethod, pos)) return INVALID_SET_FILE_POINTER;
    if (!lpDistanceToMoveHigh && pos > 0xFFFFFFFFLL) {
        // Without a high part the new position has to fit in 32 bits; the pointer stays put.
        ::lseek(f->fd, before, SEEK_SET);
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    SetLastError(NO_ERROR);  // so that a low part of 0xFFFFFFFF reads as success
    return static_cast<DWORD>(pos);
}

extern "C" BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                                        DWORD dwMoveMethod) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    std::lock_guard g(f->lock);
    int64_t pos = 0;
    if (!movePointer(*f, liDistanceToMove.QuadPart, dwMoveMethod, pos)) return FALSE;
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = pos;
    return TRUE;
}

extern "C" BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    if (!(f->access & FILE_WRITE_DATA)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::lock_guard g(f->lock);
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    if (lpFileSize) lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    SetLastError(NO_ERROR);  // a low part of 0xFFFFFFFF is then a size, not a failure
    return static_cast<DWORD>(size.QuadPart);
}

extern "C" DWORD WINAPI GetFileType(HANDLE hFile) {
    auto f = fileFor(hFile);
    if (!f) return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return FILE_TYPE_UNKNOWN;
    SetLastError(NO_ERROR);
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    return FILE_TYPE_DISK;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    if (!f->canWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::fsync(f->fd) != 0 && errno != EINVAL) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    if (!lpFileInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::files::Info info;
    struct stat st;
    if (!plat::files::queryFd(f->fd, info) || ::fstat(f->fd, &st) != 0) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    BY_HANDLE_FILE_INFORMATION out{};
    out.dwFileAttributes = info.attributes;
    out.ftCreationTime = info.creation;
    out.ftLastAccessTime = info.access;
    out.ftLastWriteTime = info.write;
    out.dwVolumeSerialNumber = DWORD(info.dev);
    out.nFileSizeHigh = DWORD(info.size >> 32);
    out.nFileSizeLow = DWORD(info.size);
    out.nNumberOfLinks = DWORD(st.st_nlink);
    out.nFileIndexHigh = DWORD(uint64_t(info.ino) >> 32);
    out.nFileIndexLow = DWORD(info.ino);
    *lpFileInformation = out;
    return TRUE;
}

extern "C" BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                   LPFILETIME lpLastWriteTime) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    plat::files::Info info;
    if (!plat::files::queryFd(f->fd, info)) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    if (lpCreationTime) *lpCreationTime = info.creation;
    if (lpLastAccessTime) *lpLastAccessTime = info.access;
    if (lpLastWriteTime) *lpLastWriteTime = info.write;
    return TRUE;
}

extern "C" BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime,
                                   const FILETIME* lpLastWriteTime) {
    auto f = fileFor(hFile);
    if (!f) return FALSE;
    if (!(f->access & FILE_WRITE_ATTRIBUTES)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // NULL, zero and all-ones leave a time as it is.
    auto pick = [](const FILETIME* ft) {
        struct timespec ts {};
        ts.tv_nsec = UTIME_OMIT;
        if (ft && !(ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) &&
            !(ft->dwLowDateTime == 0xFFFFFFFF && ft->dwHighDateTime == 0xFFFFFFFF))
            ts = plat::paths::fromFileTime(*ft);
        return ts;
    };
    struct timespec times[2] = {pick(lpLastAccessTime), pick(lpLastWriteTime)};
    if (::futimens(f->fd, times) != 0) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
