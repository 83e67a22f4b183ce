// Operations on file names: delete, move, copy, folders and attributes.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files_internal.h"
#include "paths_internal.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/plat.h"

using namespace plat::paths;
using plat::files::isReadOnly;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Maps a caller's name for a call that acts on it; empty with the error set when it cannot.
std::filesystem::path mapName(LPCWSTR name, std::u16string* fullOut = nullptr) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    std::u16string full = fullWindowsPath(name);
    if (full.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    if (full.starts_with(u"\\\\")) {
        SetLastError(ERROR_BAD_NETPATH);
        return {};
    }
    if (hasInvalidNameChars(full)) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    if (fullOut) *fullOut = full;
    return plat::hostPath(full);
}

// The error for a failed lstat/stat of a name.
DWORD lookupError(const std::filesystem::path& host) {
    return errno == ENOENT ? missingError(host) : (errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

void syncFolder(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// rename(2) that fails with EEXIST instead of replacing; the fallback for file systems
// without RENAME_NOREPLACE links the new name (which never replaces) and drops the old one.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return -1;
        ::unlink(from.c_str());
        return 0;
    }
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

}  // namespace

namespace plat::files {

namespace {

// A copy written beside its target under a private name, not yet flushed nor in place.
struct PendingCopy {
    std::string temp;
    std::filesystem::path dst;
    int fd = -1;
    bool noReplace = false;
};

DWORD writeCopy(const std::filesystem::path& src, const std::filesystem::path& dst, bool noReplace, PendingCopy& out) {
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return lookupError(src);
    struct stat st;
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return ERROR_ACCESS_DENIED;
    }
    std::string tmpl = (dst.parent_path() / ("." + dst.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        DWORD e = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno);
        ::close(in);
        return e;
    }
    DWORD error = ERROR_SUCCESS;
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errorFromErrno(errno);
            break;
        }
        if (n == 0) break;
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(fd, buf + off, n - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error = w < 0 ? errorFromErrno(errno) : ERROR_DISK_FULL;
                break;
            }
            off += w;
        }
        if (error) break;
    }
    ::close(in);
    if (!error) {
        // A copy keeps the source's attributes and last-write time, as on Windows, and is the
        // owner's alone like everything the machine makes, whatever the source allowed others.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
        ::fchmod(fd, 0400 | (isReadOnly(st.st_mode) ? 0 : 0200) | (st.st_mode & 0100));
    }
    if (error) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return error;
    }
    out = PendingCopy{std::move(tmpl), dst, fd, noReplace};
    return ERROR_SUCCESS;
}

// Closes a flushed copy (flushed: the fsync's result) and puts it in its target's place.
DWORD finishCopy(PendingCopy& copy, bool flushed) {
    DWORD error = flushed ? ERROR_SUCCESS : errorFromErrno(errno);
    if (::close(copy.fd) != 0 && !error) error = errorFromErrno(errno);
    copy.fd = -1;
    if (!error) {
        int r = copy.noReplace ? renameNoReplace(copy.temp, copy.dst) : ::rename(copy.temp.c_str(), copy.dst.c_str());
        if (r != 0) error = errno == EEXIST ? ERROR_FILE_EXISTS : (errno == EISDIR ? ERROR_ACCESS_DENIED : errorFromErrno(errno));
    }
    if (error) ::unlink(copy.temp.c_str());
    return error;
}

}  // namespace

DWORD copyWhole(const std::filesystem::path& src, const std::filesystem::path& dst, bool noReplace, bool syncFolderAfter) {
    PendingCopy copy;
    if (DWORD e = writeCopy(src, dst, noReplace, copy)) return e;
    if (DWORD e = finishCopy(copy, ::fsync(copy.fd) == 0)) return e;
    if (syncFolderAfter) syncFolder(dst.parent_path());
    return ERROR_SUCCESS;
}

DWORD copyWholeTogether(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& copies,
                        size_t* failed) {
    std::vector<PendingCopy> pending(copies.size());
    DWORD error = ERROR_SUCCESS;
    size_t written = 0;
    for (; written < copies.size() && !error; ++written)
        error = writeCopy(copies[written].first, copies[written].second, false, pending[written]);
    if (error) {
        *failed = written - 1;
        for (size_t i = 0; i + 1 < written; ++i) {
            ::close(pending[i].fd);
            ::unlink(pending[i].temp.c_str());
        }
        return error;
    }
    // Flushes asked for at once are written in one journal commit where one at a time would
    // each wait for a commit of their own.
    std::vector<char> flushed(pending.size(), 0);
    std::vector<int> errors(pending.size(), 0);
    constexpr size_t kAtOnce = 16;
    for (size_t first = 0; first < pending.size(); first += kAtOnce) {
        std::vector<std::thread> flushers;
        for (size_t i = first; i < pending.size() && i < first + kAtOnce; ++i)
            flushers.emplace_back([&, i] {
                flushed[i] = ::fsync(pending[i].fd) == 0;
                errors[i] = errno;
            });
        for (std::thread& t : flushers) t.join();
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        errno = errors[i];
        const DWORD e = finishCopy(pending[i], flushed[i]);
        if (e && !error) {
            error = e;
            *failed = i;
        }
    }
    return error;
}

}  // namespace plat::files

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    auto host = mapName(lpFileName);
    if (host.empty()) return FALSE;
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return fail(lookupError(host));
    if (S_ISDIR(st.st_mode) || isReadOnly(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (plat::files::openDenies(host, plat::files::kShareDelete)) return fail(ERROR_SHARING_VIOLATION);
    if (::unlink(host.c_str()) != 0) return fail(lookupError(host));
    return TRUE;
}

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpNewFileName) return fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) return fail(ERROR_NOT_SUPPORTED);  // this machine never reboots
    auto from = mapName(lpExistingFileName);
    if (from.empty()) return FALSE;
    std::u16string toFull;
    auto to = mapName(lpNewFileName, &toFull);
    if (to.empty()) return FALSE;
    struct stat src, dst;
    if (::lstat(from.c_str(), &src) != 0) return fail(lookupError(from));
    if (!S_ISDIR(src.st_mode) && plat::files::openDenies(from, plat::files::kShareDelete))
        return fail(ERROR_SHARING_VIOLATION);

    const bool targetExists = ::lstat(to.c_str(), &dst) == 0;
    if (targetExists && sameFile(src, dst)) {
        // The same file under another spelling: only the case of the name changes.
        auto respelled = to.parent_path() / plat::toUtf8(lastComponent(toFull));
        if (respelled != from && ::rename(from.c_str(), respelled.c_str()) != 0) return fail(errorFromErrno(errno));
        return TRUE;
    }
    const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    if (targetExists) {
        if (!replace) return fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst.st_mode) || isReadOnly(dst.st_mode)) return fail(ERROR_ACCESS_DENIED);
        if (plat::files::openDenies(to, plat::files::kShareDelete)) return fail(ERROR_SHARING_VIOLATION);
    }
    int r = replace ? ::rename(from.c_str(), to.c_str()) : renameNoReplace(from, to);
    if (r == 0) {
        if (dwFlags & MOVEFILE_WRITE_THROUGH) syncFolder(to.parent_path());
        return TRUE;
    }
    if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT || errno == ENOTDIR) return fail(ERROR_PATH_NOT_FOUND);
    if (errno != EXDEV) return fail(errorFromErrno(errno));
    if (S_ISDIR(src.st_mode) || !(dwFlags & MOVEFILE_COPY_ALLOWED)) return fail(ERROR_NOT_SAME_DEVICE);
    DWORD e = plat::files::copyWhole(from, to, !replace);
    if (e) return fail(e == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : e);
    if (::unlink(from.c_str()) != 0) return fail(errorFromErrno(errno));
    return TRUE;
}

extern "C" BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

namespace {

BOOL copyFile(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists, bool syncFolderAfter) {
    auto from = mapName(lpExistingFileName);
    if (from.empty()) return FALSE;
    auto to = mapName(lpNewFileName);
    if (to.empty()) return FALSE;
    struct stat src, dst;
    if (::stat(from.c_str(), &src) != 0) return fail(lookupError(from));
    if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (plat::files::openDenies(from, plat::files::kShareRead)) return fail(ERROR_SHARING_VIOLATION);
    if (::stat(to.c_str(), &dst) == 0) {
        if (bFailIfExists) return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dst.st_mode) || isReadOnly(dst.st_mode)) return fail(ERROR_ACCESS_DENIED);
        if (sameFile(src, dst) || plat::files::openDenies(to, plat::files::kShareWrite) ||
            plat::files::openDenies(to, plat::files::kShareDelete))
            return fail(ERROR_SHARING_VIOLATION);
    }
    DWORD e = plat::files::copyWhole(from, to, bFailIfExists, syncFolderAfter);
    return e ? fail(e) : TRUE;
}

}  // namespace

extern "C" BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    return copyFile(lpExistingFileName, lpNewFileName, bFailIfExists, true);
}

namespace plat {

BOOL copyFileLeavingFolderUnsynced(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    return copyFile(from, to, failIfExists, false);
}

BOOL copyFilesFlushedTogether(const std::vector<std::pair<std::u16string, std::u16string>>& copies, size_t* failed) {
    size_t failedAt = 0;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> hosts;
    for (const auto& [from, to] : copies) {
        failedAt = hosts.size();
        auto source = mapName(from.c_str());
        auto target = mapName(to.c_str());
        if (source.empty() || target.empty()) break;
        struct stat src, dst;
        DWORD refused = ERROR_SUCCESS;
        if (::stat(source.c_str(), &src) != 0) refused = lookupError(source);
        else if (S_ISDIR(src.st_mode)) refused = ERROR_ACCESS_DENIED;
        else if (plat::files::openDenies(source, plat::files::kShareRead)) refused = ERROR_SHARING_VIOLATION;
        else if (::stat(target.c_str(), &dst) == 0) {
            if (S_ISDIR(dst.st_mode) || isReadOnly(dst.st_mode)) refused = ERROR_ACCESS_DENIED;
            else if (sameFile(src, dst) || plat::files::openDenies(target, plat::files::kShareWrite) ||
                     plat::files::openDenies(target, plat::files::kShareDelete))
                refused = ERROR_SHARING_VIOLATION;
        }
        if (refused) {
            if (failed) *failed = failedAt;
            return fail(refused);
        }
        hosts.emplace_back(std::move(source), std::move(target));
    }
    if (hosts.size() != copies.size()) {
        if (failed) *failed = failedAt;
        return FALSE;  // mapName said why
    }
    size_t at = 0;
    if (DWORD e = plat::files::copyWholeTogether(hosts, &at)) {
        if (failed) *failed = at;
        return fail(e);
    }
    return TRUE;
}

void syncFolderOf(LPCWSTR folder) {
    const auto host = mapName(folder);
    if (!host.empty()) syncFolder(host);
}

}  // namespace plat

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    auto host = mapName(lpPathName);
    if (host.empty()) return FALSE;
    if (::mkdir(host.c_str(), 0700) == 0) {
        ::chmod(host.c_str(), 0700);  // owner-only whatever the umask
        return TRUE;
    }
    if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    if (errno == ENOENT || errno == ENOTDIR) return fail(ERROR_PATH_NOT_FOUND);
    return fail(errorFromErrno(errno));
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
    auto host = mapName(lpPathName);
    if (host.empty()) return FALSE;
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return fail(lookupError(host));
    if (!S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY);
    if (::rmdir(host.c_str()) != 0) return fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : errorFromErrno(errno));
    return TRUE;
}

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    auto host = mapName(lpFileName);
    if (host.empty()) return INVALID_FILE_ATTRIBUTES;
    plat::files::Info info;
    if (!plat::files::queryPath(host, info)) {
        SetLastError(lookupError(host));
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.attributes;
}

extern "C" BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                            LPVOID lpFileInformation) {
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return fail(ERROR_INVALID_PARAMETER);
    auto host = mapName(lpFileName);
    if (host.empty()) return FALSE;
    plat::files::Info info;
    if (!plat::files::queryPath(host, info)) {
        // A module's file: what Windows names "x.dll" is "x.so" here, as LoadLibrary finds it.
        std::filesystem::path module = host;
        const std::string ext = module.extension().string();
        bool found = false;
        if (ext.size() == 4 && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'l') {
            module.replace_extension(".so");
            found = plat::files::queryPath(module, info);
        }
        if (!found) return fail(lookupError(host));
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = info.attributes;
    data->ftCreationTime = info.creation;
    data->ftLastAccessTime = info.access;
    data->ftLastWriteTime = info.write;
    data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info.size);
    return TRUE;
}

extern "C" BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    auto host = mapName(lpFileName);
    if (host.empty()) return FALSE;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return fail(lookupError(host));
    if (!S_ISREG(st.st_mode)) return TRUE;  // a folder's read-only flag means nothing to Windows either
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (isReadOnly(st.st_mode) ? mode | 0200 : mode);
    if (wanted != mode && ::chmod(host.c_str(), wanted) != 0) return fail(errorFromErrno(errno));
    return TRUE;
}
