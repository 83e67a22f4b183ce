// Read-only file mappings over mmap. A mapping object holds its own descriptor of the file, so
// it outlives the file handle; a view outlives both, as on Windows.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "files_internal.h"
#include "win/errors.h"
#include "win/filemap.h"
#include "win/plat.h"

namespace {

class MappingObject : public plat::KernelObject {
public:
    MappingObject(int fd, size_t size) : fd(fd), size(size) {}
    ~MappingObject() override { ::close(fd); }
    const int fd;
    const size_t size;
};

std::mutex g_viewsLock;
std::map<const void*, size_t>& views() {
    static std::map<const void*, size_t> v;
    return v;
}

HANDLE fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

extern "C" {

WINBASEAPI HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                                            DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
    if (flProtect != PAGE_READONLY || dwMaximumSizeHigh || dwMaximumSizeLow || lpName)
        return fail(ERROR_INVALID_PARAMETER);
    int fd = plat::files::readableFd(hFile);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(ERROR_INVALID_HANDLE);
    if (st.st_size == 0) return fail(ERROR_FILE_INVALID);
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(ERROR_SUCCESS);
    return plat::registerHandle(std::make_shared<MappingObject>(own, size_t(st.st_size)));
}

WINBASEAPI LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
    auto mapping = plat::lookupHandleAs<MappingObject>(hFileMappingObject);
    if (!mapping) return fail(ERROR_INVALID_HANDLE);
    if (dwDesiredAccess != FILE_MAP_READ || dwFileOffsetHigh || dwFileOffsetLow ||
        dwNumberOfBytesToMap > mapping->size)
        return fail(ERROR_INVALID_PARAMETER);
    size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : mapping->size;
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, mapping->fd, 0);
    if (view == MAP_FAILED) return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::lock_guard<std::mutex> hold(g_viewsLock);
    views()[view] = length;
    return view;
}

WINBASEAPI BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
    std::lock_guard<std::mutex> hold(g_viewsLock);
    auto it = views().find(lpBaseAddress);
    if (it == views().end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    ::munmap(const_cast<void*>(it->first), it->second);
    views().erase(it);
    return TRUE;
}

}  // extern "C"
