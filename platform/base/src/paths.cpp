// Windows paths of the simulated machine mapped onto the host file system, the machine's fixed
// folders and the process's Windows-form current directory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "paths_internal.h"
#include "win/crt.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/plat.h"

namespace plat::paths {

char16_t foldChar(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    return towupper(c);
}

bool foldEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
}

std::u16string foldString(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = foldChar(c);
    return out;
}

namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool isDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t upperDrive(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

std::mutex& cwdLock() {
    static std::mutex m;
    return m;
}
std::u16string& cwdStorage() {
    static std::u16string cwd;
    return cwd;
}

// The Linux path in its Z: form: Z:\work\main for /work/main.
std::u16string zForm(const std::filesystem::path& linux) {
    std::u16string out = u"Z:";
    std::u16string tail = fromUtf8(linux.lexically_normal().string());
    for (auto& c : tail)
        if (c == u'/') c = u'\\';
    while (tail.size() > 1 && tail.back() == u'\\') tail.pop_back();
    out += tail.empty() ? u"\\" : tail;
    return out;
}

std::u16string currentDirectory() {
    std::lock_guard g(cwdLock());
    auto& cwd = cwdStorage();
    if (cwd.empty()) {
        std::error_code ec;
        auto linux = std::filesystem::current_path(ec);
        cwd = ec ? std::u16string(u"C:\\") : zForm(linux);
    }
    return cwd;
}

// Splits a full path into its root ("X:" or "\\server\share") and the rest after it.
void splitRoot(std::u16string_view full, std::u16string& root, std::u16string& rest) {
    if (full.size() >= 2 && full[0] == u'\\' && full[1] == u'\\') {
        size_t a = full.find(u'\\', 2);
        size_t b = a == std::u16string_view::npos ? a : full.find(u'\\', a + 1);
        root = std::u16string(full.substr(0, b == std::u16string_view::npos ? full.size() : b));
        rest = b == std::u16string_view::npos ? std::u16string() : std::u16string(full.substr(b + 1));
        return;
    }
    root = std::u16string(full.substr(0, 2));
    rest = full.size() > 3 ? std::u16string(full.substr(3)) : std::u16string();
}

std::vector<std::u16string> splitComponents(std::u16string_view s) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(u'\\', start);
        if (end == std::u16string_view::npos) end = s.size();
        if (end > start) parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

void resetCurrentDirectory() {
    std::lock_guard g(cwdLock());
    cwdStorage().clear();
}

std::u16string fullWindowsPath(std::u16string_view in) {
    if (in.empty()) return {};
    std::u16string s;
    if (in[0] == u'/' && (in.size() == 1 || !isSeparator(in[1])))
        s = u"Z:" + std::u16string(in);  // a Linux path
    else
        s = std::u16string(in);
    for (auto& c : s)
        if (c == u'/') c = u'\\';
    if (s.starts_with(u"\\\\?\\")) {
        s.erase(0, 4);
        if (s.size() >= 4 && foldEqual(std::u16string_view(s).substr(0, 4), u"UNC\\")) s = u"\\\\" + s.substr(4);
        if (s.empty()) return {};
    }
    const bool trailing = isSeparator(s.back());

    std::u16string root, rest;
    if (s.size() >= 2 && s[0] == u'\\' && s[1] == u'\\') {
        splitRoot(s, root, rest);
        size_t a = root.find(u'\\', 2);
        if (a == std::u16string::npos || a == 2 || a + 1 >= root.size()) return {};  // needs server and share
    } else if (s.size() >= 2 && isDriveLetter(s[0]) && s[1] == u':') {
        root = {upperDrive(s[0]), u':'};
        if (s.size() >= 3 && s[2] == u'\\') {
            rest = s.substr(3);
        } else {
            // "C:name" is relative to the current directory when that is on the same drive.
            std::u16string cwd = currentDirectory();
            std::u16string cwdRoot, cwdRest;
            splitRoot(cwd, cwdRoot, cwdRest);
            rest = (cwdRoot == root ? cwdRest + u"\\" : std::u16string()) + s.substr(2);
        }
    } else {
        std::u16string cwd = currentDirectory();
        std::u16string cwdRest;
        splitRoot(cwd, root, cwdRest);
        rest = s[0] == u'\\' ? s.substr(1) : cwdRest + u"\\" + s;
    }

    std::vector<std::u16string> parts;
    for (auto& part : splitComponents(rest)) {
        if (part == u".") continue;
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::u16string out = root;
    const bool unc = root.starts_with(u"\\\\");
    if (!unc || !parts.empty()) out += u'\\';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += u'\\';
        out += parts[i];
    }
    if (trailing && !parts.empty()) out += u'\\';
    return out;
}

bool hasInvalidNameChars(std::u16string_view full) {
    size_t start = 0;
    if (full.size() >= 2 && full[1] == u':') start = 2;
    for (size_t i = start; i < full.size(); ++i) {
        char16_t c = full[i];
        if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
            return true;
    }
    return false;
}

std::u16string_view lastComponent(std::u16string_view path) {
    size_t pos = path.find_last_of(u"\\/");
    return pos == std::u16string_view::npos ? path : path.substr(pos + 1);
}

DWORD missingError(const std::filesystem::path& hostPath) {
    struct stat st;
    auto parent = hostPath.parent_path();
    if (parent.empty() || (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

DWORD errorFromErrno(int e) {
    switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    default: return ERROR_GEN_FAILURE;
    }
}

// 1601-01-01 to 1970-01-01 in 100 ns units.
static constexpr uint64_t kEpochDelta = 116444736000000000ULL;

FILETIME toFileTime(const struct timespec& ts) {
    int64_t ticks = static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100 + static_cast<int64_t>(kEpochDelta);
    if (ticks < 0) ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

struct timespec fromFileTime(const FILETIME& ft) {
    int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) -
                    static_cast<int64_t>(kEpochDelta);
    struct timespec ts;
    ts.tv_sec = ticks / 10000000;
    ts.tv_nsec = (ticks % 10000000) * 100;
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += 1000000000;
        ts.tv_sec -= 1;
    }
    return ts;
}

std::u16string windowsDirectory() { return u"C:\\Windows"; }
std::u16string systemDirectory() { return u"C:\\Windows\\System32"; }

std::u16string userProfileDirectory() {
    // The user name comes from the host's settings; keep it one plain folder name.
    std::u16string user = hostUserName();
    for (auto& c : user)
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
    if (user.empty() || user == u"." || user == u"..") user = u"User";
    return u"C:\\Users\\" + user;
}

void ensureLayout() {
    static std::mutex m;
    static std::string doneFor;
    auto root = hostRoot();
    std::lock_guard g(m);
    auto drive = root / "drive_c";
    auto profile = drive / "Users" / toUtf8(std::u16string_view(userProfileDirectory()).substr(9));
    auto temp = profile / "AppData" / "Local" / "Temp";
    std::error_code ec;
    if (doneFor == root.string() && std::filesystem::is_directory(temp, ec)) return;
    // Both driver environments' folders, as Windows keeps them; a 32-bit machine uses W32X86.
    for (const auto& dir : {drive / "Windows" / "System32" / "spool" / "drivers" / "x64" / "3",
                            drive / "Windows" / "System32" / "spool" / "drivers" / "W32X86" / "3",
                            drive / "Windows" / "System32" / "spool" / "PRINTERS", profile / "AppData" / "Roaming",
                            temp, drive / "ProgramData", drive / "Program Files", drive / "Program Files (x86)"})
        createOwnerDirectories(dir, ec);
    doneFor = root.string();
}

}  // namespace plat::paths

namespace plat {

using namespace plat::paths;

std::filesystem::path hostPath(std::u16string_view in) {
    if (in.empty()) return {};
    if (in[0] == u'/' && (in.size() == 1 || !(in[1] == u'/' || in[1] == u'\\')))
        return std::filesystem::path(toUtf8(in)).lexically_normal();
    std::u16string full = fullWindowsPath(in);
    if (full.size() < 3 || full[1] != u':') return {};  // network paths have no host form

    std::filesystem::path cur;
    if (full[0] == u'Z') {
        cur = "/";
    } else {
        if (full[0] == u'C') ensureLayout();
        cur = hostRoot() / (std::string("drive_") + static_cast<char>(full[0] - u'A' + 'a'));
    }
    bool existing = true;
    std::u16string_view rest = std::u16string_view(full).substr(3);
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find(u'\\', start);
        if (end == std::u16string_view::npos) end = rest.size();
        std::u16string_view part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::string name = toUtf8(part);
        if (existing) {
            struct stat st;
            auto exact = cur / name;
            if (::lstat(exact.c_str(), &st) == 0) {
                cur = std::move(exact);
                continue;
            }
            // An existing name in another case is the same file to Windows.
            std::string match;
            if (DIR* d = ::opendir(cur.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    if (foldEqual(fromUtf8(e->d_name), part)) {
                        match = e->d_name;
                        break;
                    }
                }
                ::closedir(d);
            }
            if (!match.empty()) {
                cur /= match;
                continue;
            }
            existing = false;
        }
        cur /= name;
    }
    return cur;
}

std::u16string windowsPath(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path abs = p.is_absolute() ? p : std::filesystem::absolute(p, ec);
    abs = abs.lexically_normal();
    std::filesystem::path root = hostRoot().lexically_normal();
    if (root.filename().empty()) root = root.parent_path();
    std::filesystem::path rel = abs.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != ".." && *rel.begin() != ".") {
        std::string first = rel.begin()->string();
        if (first.size() == 7 && first.starts_with("drive_") && first[6] >= 'a' && first[6] <= 'z') {
            std::u16string out{static_cast<char16_t>(u'A' + (first[6] - 'a')), u':'};
            std::u16string tail;
            for (auto it = std::next(rel.begin()); it != rel.end(); ++it) {
                if (it->empty()) continue;
                tail += u'\\';
                tail += fromUtf8(it->string());
            }
            return out + (tail.empty() ? std::u16string(u"\\") : tail);
        }
    }
    return zForm(abs);
}

}  // namespace plat

namespace {

// Copies a string for the calls that return its length when it fits and the size needed with
// the terminator when it does not.
UINT copyOut(std::u16string_view s, LPWSTR buf, UINT size) {
    if (!buf || size <= s.size()) return static_cast<UINT>(s.size() + 1);
    std::copy(s.begin(), s.end(), buf);
    buf[s.size()] = 0;
    return static_cast<UINT>(s.size());
}

}  // namespace

extern "C" UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    plat::paths::ensureLayout();
    return copyOut(plat::paths::windowsDirectory(), lpBuffer, uSize);
}

extern "C" UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    return GetWindowsDirectoryW(lpBuffer, uSize);
}

extern "C" UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    plat::paths::ensureLayout();
    return copyOut(plat::paths::systemDirectory(), lpBuffer, uSize);
}

extern "C" DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    return copyOut(plat::paths::currentDirectory(), lpBuffer, nBufferLength);
}

extern "C" BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string full = plat::paths::fullWindowsPath(lpPathName);
    if (full.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    auto host = plat::hostPath(full);
    struct stat st;
    if (host.empty() || ::stat(host.c_str(), &st) != 0) {
        SetLastError(host.empty() ? ERROR_BAD_NETPATH
                                  : (errno == ENOENT ? plat::paths::missingError(host) : plat::paths::errorFromErrno(errno)));
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (full.size() > 3 && full.back() == u'\\') full.pop_back();
    std::lock_guard g(plat::paths::cwdLock());
    plat::paths::cwdStorage() = full;
    return TRUE;
}

extern "C" DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                         LPWSTR* lpFilePart) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string full = plat::paths::fullWindowsPath(lpFileName);
    if (full.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    DWORD n = copyOut(full, lpBuffer, nBufferLength);
    if (lpFilePart && n == full.size()) {
        size_t last = plat::paths::lastComponent(full).size();
        *lpFilePart = last ? lpBuffer + (full.size() - last) : nullptr;
    }
    return n;
}

extern "C" DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
    if (!lpszLongPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Copied before anything is written: the caller may pass one buffer for both.
    const std::u16string path(lpszLongPath);
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto host = plat::hostPath(path);
    if (host.empty()) {
        SetLastError(ERROR_BAD_NETPATH);
        return 0;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? plat::paths::missingError(host) : plat::paths::errorFromErrno(errno));
        return 0;
    }
    return copyOut(path, lpszShortPath, cchBuffer);
}
