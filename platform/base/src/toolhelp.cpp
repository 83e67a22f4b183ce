// The process snapshot and the process status calls, read from /proc. The processes of the
// simulated machine are those of this host root: this one, and every process this user may see
// that was started with the same host root setting (the programs the machine's processes start
// inherit it); nothing else of the host is listed, so that no caller stops a process of the host.
#include <tlhelp32.h>
#include <psapi.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

struct Entry {
    DWORD pid;
    DWORD parent;
    std::u16string exe;
};

class Snapshot : public plat::KernelObject {
public:
    std::vector<Entry> entries;
    std::mutex lock;
    size_t next = 0;
};

// The parent's id from /proc/<pid>/stat: the field after the state, which follows the last ')'
// (the command name may itself hold parentheses).
DWORD parentOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    unsigned long parent = 0;
    return std::sscanf(stat.c_str() + close + 1, " %c %lu", &state, &parent) == 2 ? DWORD(parent) : 0;
}

// The Windows path of the process's program, empty when it cannot be read.
std::u16string programOf(DWORD pid) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return ec ? std::u16string() : plat::windowsPath(exe);
}

// The host root setting a process was started with ("" when it had none); CreateProcessW gives
// every program it starts its creator's.
std::string hostRootSettingOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr char kName[] = "M714E_HOST_ROOT=";
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find('\0', at), all.size());
        if (all.compare(at, sizeof kName - 1, kName) == 0) return all.substr(at + sizeof kName - 1, end - at - (sizeof kName - 1));
        at = end + 1;
    }
    return {};
}

std::u16string fileName(const std::u16string& path) {
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

BOOL fill(HANDLE hSnapshot, LPPROCESSENTRY32W lppe, bool first) {
    auto snapshot = plat::lookupHandleAs<Snapshot>(hSnapshot);
    if (!snapshot) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    std::lock_guard hold(snapshot->lock);
    if (first) snapshot->next = 0;
    if (snapshot->next >= snapshot->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const Entry& e = snapshot->entries[snapshot->next++];
    const DWORD size = lppe->dwSize;
    std::memset(lppe, 0, sizeof(PROCESSENTRY32W));
    lppe->dwSize = size;
    lppe->th32ProcessID = e.pid;
    lppe->th32ParentProcessID = e.parent;
    lppe->cntThreads = 1;
    const size_t n = std::min(e.exe.size(), size_t(MAX_PATH - 1));
    e.exe.copy(lppe->szExeFile, n);
    return TRUE;
}

}  // namespace

extern "C" HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
    if (dwFlags != TH32CS_SNAPPROCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<Snapshot>();
    const std::string ownRoot = plat::hostRoot().string();
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* d = ::readdir(proc)) {
            const std::string name = d->d_name;
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
            const DWORD pid = DWORD(std::stoul(name));
            // This process's own setting is its environment's now, which /proc does not show.
            if (pid != GetCurrentProcessId() && hostRootSettingOf(name) != ownRoot) continue;
            std::u16string program = programOf(pid);
            if (program.empty()) continue;  // another user's, or gone meanwhile
            snapshot->entries.push_back(Entry{pid, parentOf(name), fileName(program)});
        }
        ::closedir(proc);
    }
    return plat::registerHandle(snapshot);
}

extern "C" BOOL WINAPI Process32FirstW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return fill(hSnapshot, lppe, true); }
extern "C" BOOL WINAPI Process32NextW(HANDLE hSnapshot, LPPROCESSENTRY32W lppe) { return fill(hSnapshot, lppe, false); }

extern "C" DWORD WINAPI GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD pid = GetProcessId(hProcess);
    if (pid == 0) return 0;  // GetProcessId said why
    if (hModule != nullptr) {
        if (pid != GetCurrentProcessId()) {
            SetLastError(ERROR_INVALID_HANDLE);  // another process's modules are not mapped here
            return 0;
        }
        const DWORD n = GetModuleFileNameW(hModule, lpFilename, nSize);
        return n < nSize ? n : nSize - 1;
    }
    const std::u16string program = programOf(pid);
    if (program.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const size_t n = std::min(program.size(), size_t(nSize - 1));
    program.copy(lpFilename, n);
    lpFilename[n] = 0;
    return DWORD(n);
}

extern "C" DWORD WINAPI K32GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    return GetModuleFileNameExW(hProcess, hModule, lpFilename, nSize);
}
