// The sweep of a prefix's stale temporaries and the held temporary file. Whether a process still
// uses a file is asked the way Windows answers it: an open that shares nothing succeeds only when
// no other open of the file exists in any process, and a killed process's opens end with it.
#include "held_temporaries.h"

#include <cctype>
#include <cstring>
#include <string>

namespace scancommon {

namespace {

constexpr size_t kUniqueDigits = 4;
constexpr char kExtension[] = ".TMP";
constexpr int kTries = 3;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The name GetTempFileNameA gives for this prefix (its first three characters), whatever the
// case; another file that merely starts with the prefix is the user's.
bool temporaryName(const char* name, const std::string& prefix) {
    const size_t length = std::strlen(name);
    if (length != prefix.size() + kUniqueDigits + std::strlen(kExtension) || _strnicmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + kUniqueDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return _stricmp(name + prefix.size() + kUniqueDigits, kExtension) == 0;
}

std::string withSeparator(const char* folder) {
    std::string f(folder ? folder : "");
    if (!f.empty() && f.back() != '\\' && f.back() != '/') f += '\\';
    return f;
}

}  // namespace

int SweepStaleTemporaries(const char* folder, const char* prefix) {
    if (!folder || !*folder || !prefix) return 0;
    const std::string start = withSeparator(folder), stem = std::string(prefix).substr(0, 3);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((start + stem + "*" + kExtension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int deleted = 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !temporaryName(found.cFileName, stem)) continue;
        // Sharing nothing: refused while any process has the file open. Deleted as the handle
        // closes, so no other open can come between the test and the delete.
        HANDLE h = CreateFileA((start + found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        if (CloseHandle(h)) ++deleted;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return deleted;
}

HANDLE MakeHeldTemporary(const char* folder, const char* prefix, char (&path)[MAX_PATH]) {
    // A sweep that comes between the name and the open takes the empty file, and the name may
    // be another process's by then: a new name is taken instead.
    for (int tries = 0; folder && tries < kTries; ++tries) {
        if (!GetTempFileNameA(folder, prefix, 0, path)) break;
        HANDLE held = CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held != INVALID_HANDLE_VALUE) return held;
    }
    path[0] = 0;
    return INVALID_HANDLE_VALUE;
}

}  // namespace scancommon
