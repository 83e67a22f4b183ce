// The process's Windows environment, the machine's names and its temporary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <random>

#include "paths_internal.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/plat.h"

namespace plat::paths {

namespace {

struct Variable {
    std::u16string name;  // as first set, for the spelling callers see
    std::u16string value;
};

struct Environment {
    std::mutex lock;
    std::map<std::u16string, Variable> vars;  // keyed by folded name
    bool seeded = false;

    void set(std::u16string_view name, std::u16string value) {
        auto key = foldString(name);
        auto it = vars.find(key);
        if (it == vars.end())
            vars.emplace(std::move(key), Variable{std::u16string(name), std::move(value)});
        else
            it->second.value = std::move(value);
    }

    // Seeded once with what a Windows process finds in its environment.
    void seed() {
        if (seeded) return;
        seeded = true;
        const std::u16string profile = userProfileDirectory();
        const std::u16string temp = profile + u"\\AppData\\Local\\Temp";
        set(u"SystemRoot", windowsDirectory());
        set(u"windir", windowsDirectory());
        set(u"SystemDrive", u"C:");
        set(u"TEMP", temp);
        set(u"TMP", temp);
        set(u"USERPROFILE", profile);
        set(u"APPDATA", profile + u"\\AppData\\Roaming");
        set(u"LOCALAPPDATA", profile + u"\\AppData\\Local");
        set(u"ProgramFiles", u"C:\\Program Files");
        set(u"ProgramFiles(x86)", u"C:\\Program Files (x86)");
        set(u"ProgramData", u"C:\\ProgramData");
        set(u"COMPUTERNAME", hostComputerName());
        set(u"USERNAME", hostUserName());
        set(u"OS", u"Windows_NT");
        set(u"PROCESSOR_ARCHITECTURE", u"AMD64");
    }
};

Environment& environment() {
    static Environment* env = new Environment;  // outlives static destructors run at exit
    return *env;
}

}  // namespace

void resetEnvironment() {
    auto& env = environment();
    std::lock_guard g(env.lock);
    env.vars.clear();
    env.seeded = false;
}

std::optional<std::u16string> getEnv(std::u16string_view name) {
    auto& env = environment();
    std::lock_guard g(env.lock);
    env.seed();
    auto it = env.vars.find(foldString(name));
    if (it == env.vars.end()) return std::nullopt;
    return it->second.value;
}

}  // namespace plat::paths

using plat::paths::getEnv;

namespace {

std::u16string expand(std::u16string_view src) {
    std::u16string out;
    size_t i = 0;
    while (i < src.size()) {
        if (src[i] != u'%') {
            out += src[i++];
            continue;
        }
        size_t close = src.find(u'%', i + 1);
        if (close == std::u16string_view::npos) {
            out.append(src.substr(i));
            break;
        }
        auto name = src.substr(i + 1, close - i - 1);
        if (auto value = name.empty() ? std::nullopt : getEnv(name)) {
            out += *value;
            i = close + 1;
        } else {
            // An unknown name stays as it is, and its closing '%' may open the next one.
            out += u'%';
            ++i;
        }
    }
    return out;
}

}  // namespace

extern "C" DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string out = expand(lpSrc);
    if (lpDst && nSize > 0) {
        size_t n = std::min<size_t>(out.size(), nSize - 1);
        std::copy_n(out.begin(), n, lpDst);
        lpDst[n] = 0;
    }
    return static_cast<DWORD>(out.size() + 1);
}

extern "C" DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
    auto value = lpName ? getEnv(lpName) : std::nullopt;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (!lpBuffer || nSize <= value->size()) return static_cast<DWORD>(value->size() + 1);
    std::copy(value->begin(), value->end(), lpBuffer);
    lpBuffer[value->size()] = 0;
    SetLastError(ERROR_SUCCESS);  // an empty value returns 0 too
    return static_cast<DWORD>(value->size());
}

extern "C" BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
    std::u16string_view name = lpName ? std::u16string_view(lpName) : std::u16string_view();
    if (name.empty() || name.find(u'=', 1) != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& env = plat::paths::environment();
    std::lock_guard g(env.lock);
    env.seed();
    if (lpValue)
        env.set(name, lpValue);
    else
        env.vars.erase(plat::paths::foldString(name));
    return TRUE;
}

extern "C" BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = plat::hostComputerName();
    if (!lpBuffer || *nSize <= name.size()) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), lpBuffer);
    lpBuffer[name.size()] = 0;
    *nSize = static_cast<DWORD>(name.size());
    return TRUE;
}

extern "C" BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = plat::hostUserName();
    if (!lpBuffer || *pcbBuffer <= name.size()) {
        *pcbBuffer = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), lpBuffer);
    lpBuffer[name.size()] = 0;
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

extern "C" DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
    plat::paths::ensureLayout();
    std::optional<std::u16string> dir;
    for (const char16_t* name : {u"TMP", u"TEMP", u"USERPROFILE"})
        if ((dir = getEnv(name)) && !dir->empty()) break;
    if (!dir || dir->empty()) dir = plat::paths::windowsDirectory();
    std::u16string full = plat::paths::fullWindowsPath(*dir);
    if (full.empty()) full = plat::paths::windowsDirectory();
    if (full.back() != u'\\') full += u'\\';
    if (!lpBuffer || nBufferLength <= full.size()) return static_cast<DWORD>(full.size() + 1);
    std::copy(full.begin(), full.end(), lpBuffer);
    lpBuffer[full.size()] = 0;
    return static_cast<DWORD>(full.size());
}

extern "C" UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                        LPWSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string dir = lpPathName;
    if (dir.empty() || (dir.back() != u'\\' && dir.back() != u'/')) dir += u'\\';
    std::u16string prefix = lpPrefixString ? std::u16string(lpPrefixString).substr(0, 3) : std::u16string();
    uUnique &= 0xFFFF;
    if (dir.size() + prefix.size() + 8 >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    auto nameFor = [&](UINT number) {
        static const char16_t digits[] = u"0123456789ABCDEF";
        std::u16string name = dir + prefix;
        for (int shift = 12; shift >= 0; shift -= 4) name += digits[(number >> shift) & 0xF];
        return name + u".TMP";
    };
    auto deliver = [&](const std::u16string& name, UINT number) {
        std::copy(name.begin(), name.end(), lpTempFileName);
        lpTempFileName[name.size()] = 0;
        return number;
    };
    if (uUnique != 0) return deliver(nameFor(uUnique), uUnique);

    auto hostDir = plat::hostPath(dir);
    struct stat st;
    if (hostDir.empty() || ::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    std::random_device seed;
    const UINT start = seed() % 0xFFFF;
    for (UINT k = 0; k < 0xFFFF; ++k) {
        UINT number = (start + k) % 0xFFFF + 1;  // 1..0xFFFF: 0 means "form the name only"
        std::u16string name = nameFor(number);
        auto host = plat::hostPath(name);
        int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);  // exactly owner-only whatever the umask
            ::close(fd);
            return deliver(name, number);
        }
        if (errno != EEXIST) {
            SetLastError(plat::paths::errorFromErrno(errno));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

extern "C" WINBASEAPI void m714e_srand(unsigned int seed) noexcept;

// The test main's hook between two cases: the process's Windows environment starts again as a
// fresh process finds it, in the current directory a fresh process starts in, and the calling
// thread's random numbers from the C runtime's first seed.
extern "C" WINBASEAPI void m714e_test_reset_process() {
    plat::paths::resetEnvironment();
    plat::paths::resetCurrentDirectory();
    m714e_srand(1);
}
