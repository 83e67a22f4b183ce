// The C runtime's wide-name file calls over Windows paths, returning ordinary FILE streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files_internal.h"
#include "paths_internal.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/plat.h"

namespace {

// The runtime's errno for a Windows error, as its own mapping gives it.
int errnoFromError(DWORD e) {
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EACCES;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EINVAL;
    }
}

// "r", "w", "a" with '+', 'b', 't' and the runtime's extra letters; empty when invalid.
std::string hostMode(std::u16string_view mode) {
    size_t i = 0;
    while (i < mode.size() && mode[i] == u' ') ++i;
    if (i == mode.size() || (mode[i] != u'r' && mode[i] != u'w' && mode[i] != u'a')) return {};
    std::string out(1, static_cast<char>(mode[i]));
    bool plus = false, exclusive = false;
    for (++i; i < mode.size() && mode[i] != u','; ++i) {  // ",ccs=..." names an encoding we do not translate
        switch (mode[i]) {
        case u'+': plus = true; break;
        case u'x': exclusive = true; break;
        case u'b':
        case u't':
        case u'c':
        case u'n':
        case u'N':
        case u'S':
        case u'R':
        case u'T':
        case u'D':
        case u' ': break;
        default: return {};
        }
    }
    if (plus) out += '+';
    if (exclusive) out += 'x';
    return out + "e";  // never inherited by child processes
}

}  // namespace

extern "C" FILE* __cdecl _wfopen(const WCHAR* filename, const WCHAR* mode) {
    std::string m = mode ? hostMode(mode) : std::string();
    if (!filename || !*filename || m.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    std::u16string full = plat::paths::fullWindowsPath(filename);
    if (full.empty() || plat::paths::hasInvalidNameChars(full)) {
        errno = full.empty() ? ENOENT : EINVAL;
        return nullptr;
    }
    auto host = plat::hostPath(full);
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    if (m.find('x') != std::string::npos) {
        // Exclusive: the stream's own open makes the file, owner-only, or fails on any name
        // already there (a link included).
        const bool plus = m.find('+') != std::string::npos;
        int flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
        if (m[0] == 'a') flags |= O_APPEND;
        const int fd = ::open(host.c_str(), flags, 0600);
        if (fd < 0) return nullptr;
        ::fchmod(fd, 0600);
        std::string plain;
        for (char c : m)
            if (c != 'x' && c != 'e') plain += c;
        FILE* f = ::fdopen(fd, plain.c_str());
        if (f == nullptr) {
            const int err = errno;
            ::close(fd);
            errno = err;
        }
        return f;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) {
        const bool writes = m[0] != 'r' || m.find('+') != std::string::npos;
        if (S_ISDIR(st.st_mode) || (writes && plat::files::isReadOnly(st.st_mode))) {
            errno = EACCES;
            return nullptr;
        }
    } else if (m[0] != 'r') {
        // A file the stream creates is owner-only whatever the umask, as CreateFileW makes it.
        int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    return std::fopen(host.c_str(), m.c_str());
}

extern "C" int __cdecl _wfopen_s(FILE** pFile, const WCHAR* filename, const WCHAR* mode) {
    if (!pFile) return EINVAL;
    *pFile = _wfopen(filename, mode);
    return *pFile ? 0 : errno;
}

extern "C" int __cdecl _wremove(const WCHAR* path) {
    if (DeleteFileW(path)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

extern "C" int __cdecl _wrename(const WCHAR* oldname, const WCHAR* newname) {
    if (MoveFileExW(oldname, newname, MOVEFILE_COPY_ALLOWED)) return 0;
    errno = errnoFromError(GetLastError());
    return -1;
}

extern "C" int __cdecl _access(const char* path, int mode) {
    if (!path || (mode & ~6) != 0) {
        errno = EINVAL;
        return -1;
    }
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = errnoFromError(GetLastError());
        return -1;
    }
    // A trailing separator names a folder: on Windows a file so written is not found.
    const size_t length = std::strlen(path);
    if (length && (path[length - 1] == '\\' || path[length - 1] == '/') && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = ENOENT;
        return -1;
    }
    if ((mode & 2) && (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

extern "C" FILE* __cdecl _fsopen(const char* filename, const char* mode, int shflag) {
    DWORD share = 0;
    switch (shflag) {
    case 0x10: share = 0; break;
    case 0x20: share = FILE_SHARE_READ; break;
    case 0x30: share = FILE_SHARE_WRITE; break;
    case 0x40: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: errno = EINVAL; return nullptr;
    }
    const std::string m = mode ? hostMode(plat::fromUtf8(mode)) : std::string();
    if (!filename || !*filename || m.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    const auto wide = plat::paths::wideArg(filename);
    if (!wide) {
        errno = EINVAL;
        return nullptr;
    }
    std::u16string full = plat::paths::fullWindowsPath(*wide);
    if (full.empty() || plat::paths::hasInvalidNameChars(full)) {
        errno = full.empty() ? ENOENT : EINVAL;
        return nullptr;
    }
    auto host = plat::hostPath(full);
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const bool plus = m.find('+') != std::string::npos, exclusive = m.find('x') != std::string::npos;
    const bool writes = m[0] != 'r' || plus;
    struct stat st;
    if (::stat(host.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || (writes && plat::files::isReadOnly(st.st_mode)))) {
        errno = EACCES;
        return nullptr;
    }
    // Readable always, so that the open's share markers can be taken; the file is cut only once
    // the open is known not to conflict with another.
    int flags = (writes ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    if (m[0] != 'r') flags |= O_CREAT;
    if (exclusive) flags |= O_EXCL | O_NOFOLLOW;
    if (m[0] == 'a') flags |= O_APPEND;
    const int fd = ::open(host.c_str(), flags, 0600);
    if (fd < 0) return nullptr;
    const DWORD access = (m[0] == 'r' || plus ? FILE_READ_DATA : 0) | (writes ? FILE_WRITE_DATA : 0);
    if (!plat::files::acquireShare(fd, access, share)) {
        ::close(fd);
        errno = EACCES;
        return nullptr;
    }
    if (m[0] == 'w' && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return nullptr;
    }
    std::string plain;
    for (char c : m)
        if (c != 'x' && c != 'e') plain += c;
    FILE* f = ::fdopen(fd, plain.c_str());
    if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}
