// Folder searches: FindFirstFile's snapshot of one folder's matching entries, with Windows
// wildcard rules.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files_internal.h"
#include "paths_internal.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/plat.h"

namespace plat::files {

namespace {

// Windows turns a search pattern into its own wildcards before matching: '?' that also matches
// nothing before a dot or the end, '*' before a dot that stops at the name's last dot, and a dot
// that also matches the end of the name ("*.*" and "name.*" then match names without one).
constexpr char16_t kDosStar = 0xF001;
constexpr char16_t kDosQm = 0xF002;
constexpr char16_t kDosDot = 0xF003;

std::u16string translatePattern(std::u16string_view p) {
    if (p == u"*.*") return u"*";
    std::u16string out;
    for (size_t i = 0; i < p.size(); ++i) {
        char16_t c = p[i];
        char16_t next = i + 1 < p.size() ? p[i + 1] : 0;
        if (c == u'?')
            out += kDosQm;
        else if (c == u'*' && next == u'.')
            out += kDosStar;
        else if (c == u'.' && (next == u'?' || next == u'*' || next == 0))
            out += kDosDot;
        else
            out += paths::foldChar(c);
    }
    return out;
}

class Matcher {
public:
    Matcher(std::u16string_view pattern, std::u16string_view name)
        : p_(pattern), n_(paths::foldString(name)), memo_((p_.size() + 1) * (n_.size() + 1), -1) {
        lastDot_ = n_.rfind(u'.');
    }
    bool run() { return match(0, 0); }

private:
    bool match(size_t pi, size_t ni) {
        int8_t& m = memo_[pi * (n_.size() + 1) + ni];
        if (m < 0) m = compute(pi, ni) ? 1 : 0;
        return m == 1;
    }
    bool compute(size_t pi, size_t ni) {
        if (pi == p_.size()) return ni == n_.size();
        const char16_t c = p_[pi];
        const bool more = ni < n_.size();
        switch (c) {
        case u'*':
            for (size_t k = ni; k <= n_.size(); ++k)
                if (match(pi + 1, k)) return true;
            return false;
        case kDosStar:
            // Any run that does not swallow the name's last dot.
            for (size_t k = ni; k <= n_.size(); ++k) {
                if (match(pi + 1, k)) return true;
                if (k < n_.size() && k == lastDot_) return false;
            }
            return false;
        case kDosQm:
            if (more && n_[ni] != u'.') return match(pi + 1, ni + 1);
            return match(pi + 1, ni);
        case kDosDot:
            if (more && n_[ni] == u'.') return match(pi + 1, ni + 1);
            return !more && match(pi + 1, ni);
        default: return more && n_[ni] == c && match(pi + 1, ni + 1);
        }
    }

    std::u16string p_;
    std::u16string n_;
    size_t lastDot_;
    std::vector<int8_t> memo_;
};

class FindObject : public plat::KernelObject {
public:
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

bool fillEntry(const std::filesystem::path& host, std::u16string_view name, WIN32_FIND_DATAW& out) {
    if (name.size() >= MAX_PATH) return false;  // not representable to a Windows caller
    Info info;
    if (!queryPath(host, info)) return false;  // vanished, or a dangling link
    out = WIN32_FIND_DATAW{};
    out.dwFileAttributes = info.attributes;
    // A symbolic link is listed as Windows lists one: with the attributes of what it leads to and
    // the reparse-point mark, so that a walk can pass it over.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(host, ec))) {
        out.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        out.dwReserved0 = 0xA000000C;  // IO_REPARSE_TAG_SYMLINK
    }
    out.ftCreationTime = info.creation;
    out.ftLastAccessTime = info.access;
    out.ftLastWriteTime = info.write;
    out.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(info.size);
    std::copy(name.begin(), name.end(), out.cFileName);
    return true;
}

}  // namespace

}  // namespace plat::files

using plat::files::FindObject;

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    using namespace plat::files;
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string full = plat::paths::fullWindowsPath(lpFileName);
    if (full.empty() || full.starts_with(u"\\\\")) {
        SetLastError(full.empty() ? ERROR_PATH_NOT_FOUND : ERROR_BAD_NETPATH);
        return INVALID_HANDLE_VALUE;
    }
    size_t cut = full.rfind(u'\\');
    std::u16string folder = full.substr(0, cut + 1);  // keeps the drive root's backslash
    std::u16string pattern = full.substr(cut + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (plat::paths::hasInvalidNameChars(folder)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    auto hostFolder = plat::hostPath(folder);
    struct stat st;
    if (hostFolder.empty() || ::stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(hostFolder.c_str());
    if (!dir) {
        SetLastError(plat::paths::errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string translated = translatePattern(pattern);
    const bool driveRoot = folder.size() == 3;  // "X:\" lists no "." or ".."
    std::vector<std::pair<std::u16string, WIN32_FIND_DATAW>> found;
    while (dirent* e = ::readdir(dir)) {
        std::u16string name = plat::fromUtf8(e->d_name);
        const bool dots = name == u"." || name == u"..";
        if (dots && driveRoot) continue;
        if (!Matcher(translated, name).run()) continue;
        WIN32_FIND_DATAW data;
        if (!fillEntry(hostFolder / e->d_name, name, data)) continue;
        // "." and ".." come first, as on NTFS; then names in case-insensitive order.
        found.emplace_back((dots ? std::u16string(1, u'\x01') : std::u16string()) + plat::paths::foldString(name),
                           data);
    }
    ::closedir(dir);
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto search = std::make_shared<FindObject>();
    for (auto& [key, data] : found) search->entries.push_back(data);
    *lpFindFileData = search->entries[0];
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return plat::registerHandle(search);
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto search = plat::lookupHandleAs<FindObject>(hFindFile);
    if (!search || !lpFindFileData) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = search->entries[search->next++];
    return TRUE;
}

extern "C" BOOL WINAPI FindClose(HANDLE hFindFile) {
    if (!plat::lookupHandleAs<FindObject>(hFindFile) || !plat::unregisterHandle(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
