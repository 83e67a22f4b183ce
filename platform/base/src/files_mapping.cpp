// File mappings over mmap: read-only or writable, of a file or of memory (the paging file's),
// unnamed or named. A mapping object holds its own descriptor of what it maps, so it outlives the
// file handle; a view holds its mapping, so it outlives both, as on Windows.
//
// A name is a named object of the host root (sync_named.cpp, a section): every process that
// creates or opens the name holds that one object, and its side file says what is mapped: the
// file's host path, or, for memory, the mapped bytes themselves after one page of header. The
// creator writes the side file and then marks the object ready; an opener waits a moment for the
// mark, so it never reads a side file half written.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "files_internal.h"
#include "sync_internal.h"
#include "win/errors.h"
#include "win/filemap.h"
#include "win/plat.h"

namespace {

constexpr uint64_t kGranularity = 65536;  // where a view may start, as Windows allocates
constexpr off_t kSideHeader = 4096;       // a memory section's bytes start a page into its side file
constexpr uint32_t kSideMagic = 0x4E434553;  // "SECN"

// What a named section's side file says, before its path (UTF-8) or its bytes.
struct SideHeader {
    uint32_t magic;
    uint32_t writable;
    uint64_t size;
    uint32_t pathBytes;  // 0: the bytes follow at kSideHeader
};

class MappingObject : public plat::KernelObject {
public:
    MappingObject(int fd, uint64_t size, bool writable, off_t start, plat::sync::ObjectPtr name)
        : fd(fd), size(size), writable(writable), start(start), name(std::move(name)) {}
    ~MappingObject() override { ::close(fd); }
    const int fd;
    const uint64_t size;
    const bool writable;
    const off_t start;  // where the mapped bytes begin in fd
    // The section's name, held for as long as a handle or a view of this mapping lives.
    const plat::sync::ObjectPtr name;
};

struct View {
    size_t length;
    std::shared_ptr<MappingObject> mapping;
};

std::mutex g_viewsLock;
std::map<const void*, View>& views() {
    static auto* v = new std::map<const void*, View>;  // views may be unmapped during exit
    return *v;
}

HANDLE fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

std::shared_ptr<MappingObject> none(DWORD error) {
    SetLastError(error);
    return nullptr;
}

std::string sidePath(const plat::sync::ObjectPtr& name) {
    return plat::sync::sideFileOf((plat::hostRoot() / "objects" / name->domainKey()).string());
}

// Writes the side file whole (a temporary renamed into place), then marks the section ready.
bool publish(const plat::sync::ObjectPtr& name, const SideHeader& header, const std::string& path) {
    const std::string side = sidePath(name), temp = side + ".new";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, &header, sizeof header) == ssize_t(sizeof header) &&
              ::write(fd, path.data(), path.size()) == ssize_t(path.size());
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), side.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    name->lock();
    name->state().signalled = 1;
    name->notify();
    name->unlock();
    return true;
}

// Waits (for at most about two seconds) until the section's creator marked it ready.
bool waitReady(const plat::sync::ObjectPtr& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    name->lock();
    while (!name->state().signalled && std::chrono::steady_clock::now() < until) name->blockOn(20);
    const bool ready = name->state().signalled != 0;
    name->unlock();
    return ready;
}

// A memory section's side file, made by its creator: header, then the bytes at kSideHeader.
int makeMemorySide(const plat::sync::ObjectPtr& name, uint64_t size, bool writable) {
    const std::string side = sidePath(name);
    const int fd = ::open(side.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    const SideHeader header{kSideMagic, writable ? 1u : 0u, size, 0};
    if (::ftruncate(fd, kSideHeader + off_t(size)) != 0 || ::pwrite(fd, &header, sizeof header, 0) != ssize_t(sizeof header)) {
        ::close(fd);
        ::unlink(side.c_str());
        return -1;
    }
    name->lock();
    name->state().signalled = 1;
    name->notify();
    name->unlock();
    return fd;
}

// The mapping an existing section stands for, as the opener sees it; null with the last error.
std::shared_ptr<MappingObject> joinSection(const plat::sync::ObjectPtr& name, bool wantWrite) {
    if (!waitReady(name)) return none(ERROR_INVALID_HANDLE);
    const std::string side = sidePath(name);
    const int sideFd = ::open(side.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    SideHeader header{};
    if (sideFd < 0 || ::pread(sideFd, &header, sizeof header, 0) != ssize_t(sizeof header) || header.magic != kSideMagic ||
        header.pathBytes > 4 * MAX_PATH) {
        if (sideFd >= 0) ::close(sideFd);
        return none(ERROR_INVALID_HANDLE);
    }
    if (wantWrite && !header.writable) {
        ::close(sideFd);
        return none(ERROR_ACCESS_DENIED);
    }
    if (header.pathBytes == 0)
        return std::make_shared<MappingObject>(sideFd, header.size, header.writable != 0, kSideHeader, name);
    std::string path(header.pathBytes, '\0');
    const bool read = ::pread(sideFd, path.data(), path.size(), sizeof header) == ssize_t(path.size());
    ::close(sideFd);
    const int fd = read ? ::open(path.c_str(), (header.writable ? O_RDWR : O_RDONLY) | O_CLOEXEC) : -1;
    if (fd < 0) return none(ERROR_FILE_NOT_FOUND);
    return std::make_shared<MappingObject>(fd, header.size, header.writable != 0, 0, name);
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                                            DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
    if (flProtect != PAGE_READONLY && flProtect != PAGE_READWRITE) return fail(ERROR_INVALID_PARAMETER);
    const bool writable = flProtect == PAGE_READWRITE;
    const uint64_t asked = (uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    const bool memory = hFile == INVALID_HANDLE_VALUE;
    if (memory && asked == 0) return fail(ERROR_INVALID_PARAMETER);
    if (lpName && (!*lpName || plat::wlen(lpName) > MAX_PATH)) return fail(ERROR_INVALID_PARAMETER);

    int fileFd = -1;
    uint64_t size = asked;
    if (!memory) {
        fileFd = writable ? plat::files::readWritableFd(hFile) : plat::files::readableFd(hFile);
        if (fileFd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fileFd, &st) != 0) return fail(ERROR_INVALID_HANDLE);
        if (size == 0) size = uint64_t(st.st_size);
        if (size == 0) return fail(ERROR_FILE_INVALID);
        // A writable section larger than its file grows the file; a read-only one cannot.
        if (size > uint64_t(st.st_size)) {
            if (!writable) return fail(ERROR_NOT_ENOUGH_MEMORY);
            if (::ftruncate(fileFd, off_t(size)) != 0) return fail(ERROR_DISK_FULL);
        }
    }

    plat::sync::ObjectPtr name;
    if (lpName) {
        bool existed = false;
        name = plat::sync::createNamed(plat::sync::Kind::Section, lpName, plat::sync::ObjState{}, true, &existed);
        if (!name) return nullptr;
        if (existed) {
            // The section of that name, whatever this call would have mapped.
            auto mapping = joinSection(name, false);
            if (!mapping) return nullptr;
            SetLastError(ERROR_ALREADY_EXISTS);
            return plat::registerHandle(mapping);
        }
    }

    int own = -1;
    off_t start = 0;
    if (memory && name) {
        own = makeMemorySide(name, size, writable);
        start = kSideHeader;
    } else if (memory) {
        own = ::memfd_create("section", MFD_CLOEXEC);
        if (own >= 0 && ::ftruncate(own, off_t(size)) != 0) {
            ::close(own);
            own = -1;
        }
    } else {
        own = ::fcntl(fileFd, F_DUPFD_CLOEXEC, 0);
    }
    if (own < 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    if (name && !memory) {
        // Another process opens the file by its host path, which the handle's descriptor names.
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", own);
        char target[4 * MAX_PATH + 1] = {};
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        const SideHeader header{kSideMagic, writable ? 1u : 0u, size, uint32_t(n > 0 ? n : 0)};
        if (n <= 0 || !publish(name, header, std::string(target, size_t(n)))) {
            ::close(own);
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    SetLastError(ERROR_SUCCESS);
    return plat::registerHandle(std::make_shared<MappingObject>(own, size, writable, start, name));
}

WINBASEAPI HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
    if (!lpName || !*lpName) return fail(ERROR_INVALID_PARAMETER);
    bool existed = false;
    auto name = plat::sync::createNamed(plat::sync::Kind::Section, lpName, plat::sync::ObjState{}, false, &existed);
    if (!name) return nullptr;  // ERROR_FILE_NOT_FOUND for a name nobody holds
    auto mapping = joinSection(name, (dwDesiredAccess & FILE_MAP_WRITE) != 0);
    return mapping ? plat::registerHandle(mapping) : nullptr;
}

WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
    auto mapping = plat::lookupHandleAs<MappingObject>(hFileMappingObject);
    if (!mapping) return fail(ERROR_INVALID_HANDLE);
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (!(dwDesiredAccess & (FILE_MAP_READ | FILE_MAP_WRITE))) return fail(ERROR_INVALID_PARAMETER);
    if (write && !mapping->writable) return fail(ERROR_ACCESS_DENIED);
    const uint64_t offset = (uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kGranularity != 0 || offset >= mapping->size || dwNumberOfBytesToMap > mapping->size - offset)
        return fail(ERROR_INVALID_PARAMETER);
    const size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : size_t(mapping->size - offset);
    void* view = ::mmap(nullptr, length, PROT_READ | (write ? PROT_WRITE : 0), MAP_SHARED, mapping->fd,
                        mapping->start + off_t(offset));
    if (view == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::lock_guard<std::mutex> hold(g_viewsLock);
    views()[view] = View{length, mapping};
    return view;
}

WINBASEAPI BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
    std::lock_guard<std::mutex> hold(g_viewsLock);
    const auto* at = static_cast<const char*>(lpBaseAddress);
    for (const auto& [base, view] : views()) {
        const auto* first = static_cast<const char*>(base);
        if (at < first || at >= first + view.length) continue;
        const size_t rest = size_t(first + view.length - at);
        const size_t bytes = dwNumberOfBytesToFlush == 0 || dwNumberOfBytesToFlush > rest ? rest : dwNumberOfBytesToFlush;
        // msync takes whole pages from a page boundary; the view starts on one.
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t lead = size_t(at - first) % page;
        if (::msync(const_cast<char*>(at - lead), bytes + lead, MS_SYNC) != 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
}

WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
    std::shared_ptr<MappingObject> last;  // dropped outside the lock: it may release the name
    {
        std::lock_guard<std::mutex> hold(g_viewsLock);
        auto it = views().find(lpBaseAddress);
        if (it == views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        ::munmap(const_cast<void*>(it->first), it->second.length);
        last = std::move(it->second.mapping);
        views().erase(it);
    }
    return TRUE;
}

}  // extern "C"
