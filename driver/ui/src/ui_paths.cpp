// File names of paths and the directories along them.
#include "ui_paths.h"

#include <cstring>

#include "wtext.h"

namespace {

constexpr size_t kMaxCreatePath = 267;

}  // namespace

LPCWSTR Path_FileName(LPCWSTR path) {
    if (!path) return nullptr;
    LPCWSTR slash = wcsrchr(path, WTEXT('\\'));
    return slash ? slash + 1 : path;
}

int Path_CreateDirectories(LPCWSTR path) {
    if (!path) return 0;
    const size_t n = wcslen(path);
    if (n == 0 || n > kMaxCreatePath) return 0;
    WCHAR work[kMaxCreatePath + 1];
    std::memcpy(work, path, (n + 1) * sizeof(WCHAR));
    // The first backslash follows the drive (or starts the path): no directory ends there.
    // Each creation may fail because the directory is there already, so only the end counts.
    WCHAR* slash = wcschr(work, WTEXT('\\'));
    for (slash = slash ? wcschr(slash + 1, WTEXT('\\')) : nullptr; slash; slash = wcschr(slash + 1, WTEXT('\\'))) {
        *slash = 0;
        (void)CreateDirectoryW(work, nullptr);
        *slash = WTEXT('\\');
    }
    (void)CreateDirectoryW(work, nullptr);
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}
