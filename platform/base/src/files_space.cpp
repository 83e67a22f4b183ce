// The free space of a drive. A drive of the simulated machine has the free space of the host
// folder it lies in, unless the host setting names its own: $M714E_FREE_SPACE, or the file
// "free-space" of the host root (read at every call, so that space freed while a program runs is
// seen; it wins over the variable), each a list such as "C=104857,D=2000000000" of bytes a drive
// has free.
#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "win/errors.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/plat.h"

namespace {

// The bytes the setting gives the drive letter, if it names it.
std::optional<ULONGLONG> settingFor(char16_t drive, const std::string& setting) {
    size_t at = 0;
    while (at < setting.size()) {
        const size_t end = std::min(setting.find(',', at), setting.size());
        const std::string item = setting.substr(at, end - at);
        at = end + 1;
        const size_t equals = item.find('=');
        if (equals != 1 || item.size() < 3) continue;
        const char letter = char(item[0] >= 'a' && item[0] <= 'z' ? item[0] - 32 : item[0]);
        if (char16_t(letter) != drive) continue;
        char* stop = nullptr;
        const unsigned long long bytes = std::strtoull(item.c_str() + 2, &stop, 10);
        if (stop && *stop == 0 && item[2] != '-') return ULONGLONG(bytes);
    }
    return std::nullopt;
}

std::optional<ULONGLONG> configuredFree(char16_t drive) {
    std::ifstream file(plat::hostRoot() / "free-space");
    std::string line;
    if (file && std::getline(file, line))
        if (auto bytes = settingFor(drive, line)) return bytes;
    const char* v = std::getenv("M714E_FREE_SPACE");
    return v ? settingFor(drive, v) : std::nullopt;
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                                      PULARGE_INTEGER lpTotalNumberOfBytes,
                                                      PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    WCHAR full[MAX_PATH * 2];
    const DWORD n = lpDirectoryName ? GetFullPathNameW(lpDirectoryName, MAX_PATH * 2, full, nullptr)
                                    : GetCurrentDirectoryW(MAX_PATH * 2, full);
    if (n == 0 || n >= MAX_PATH * 2 || full[1] != u':') {
        SetLastError(n == 0 ? GetLastError() : DWORD(ERROR_INVALID_NAME));
        return FALSE;
    }
    const std::filesystem::path host = plat::hostPath(std::u16string_view(full, n));
    std::error_code ec;
    if (host.empty() || !std::filesystem::is_directory(host, ec)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statvfs fs {};
    if (::statvfs(host.c_str(), &fs) != 0) {
        SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    const char16_t drive = full[0] >= u'a' && full[0] <= u'z' ? char16_t(full[0] - 32) : full[0];
    ULONGLONG total = ULONGLONG(fs.f_blocks) * fs.f_frsize;
    ULONGLONG free = ULONGLONG(fs.f_bavail) * fs.f_frsize;
    if (const auto configured = configuredFree(drive)) {
        free = *configured;
        if (total < free) total = free;
    }
    if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = free;
    if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = total;
    if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = free;
    return TRUE;
}
