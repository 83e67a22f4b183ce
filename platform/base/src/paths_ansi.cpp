// The ANSI forms of the path, environment and name calls, over their wide forms.
#include <algorithm>
#include <vector>

#include "paths_internal.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/plat.h"
#include "win/text.h"

namespace plat::paths {

std::u16string acpToWide(std::string_view s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(std::max(n, 0)), u'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string wideToAcp(std::u16string_view s) {
    if (s.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::optional<std::u16string> wideArg(const char* s) {
    if (!s) return std::nullopt;
    return acpToWide(s);
}

DWORD copyOutA(std::string_view s, char* buf, DWORD size) {
    if (!buf || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
    std::copy(s.begin(), s.end(), buf);
    buf[s.size()] = 0;
    return static_cast<DWORD>(s.size());
}

}  // namespace plat::paths

using namespace plat::paths;

namespace {

const WCHAR* ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

// Runs a wide call that fills a buffer and returns its length, and hands back its result.
template <class Call>
std::optional<std::u16string> wideResult(Call call) {
    std::vector<WCHAR> buf(MAX_PATH);
    for (;;) {
        DWORD n = call(buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) {
            if (GetLastError() != ERROR_SUCCESS) return std::nullopt;
            return std::u16string();
        }
        if (n < buf.size()) return std::u16string(buf.data(), n);
        buf.resize(n);
    }
}

}  // namespace

extern "C" UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    plat::paths::ensureLayout();
    return copyOutA(wideToAcp(windowsDirectory()), lpBuffer, uSize);
}

extern "C" UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    plat::paths::ensureLayout();
    return copyOutA(wideToAcp(systemDirectory()), lpBuffer, uSize);
}

extern "C" DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    auto path = wideResult([](WCHAR* b, DWORD n) { return GetTempPathW(n, b); });
    return copyOutA(wideToAcp(path ? *path : std::u16string()), lpBuffer, nBufferLength);
}

extern "C" UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto path = wideArg(lpPathName), prefix = wideArg(lpPrefixString);
    WCHAR name[MAX_PATH];
    UINT number = GetTempFileNameW(ptr(path), ptr(prefix), uUnique, name);
    if (number == 0) return 0;
    std::string a = wideToAcp(name);
    if (a.size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::copy(a.begin(), a.end(), lpTempFileName);
    lpTempFileName[a.size()] = 0;
    return number;
}

extern "C" DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto src = wideArg(lpSrc);
    DWORD needed = ExpandEnvironmentStringsW(src->c_str(), nullptr, 0);
    std::u16string out(needed, u'\0');
    ExpandEnvironmentStringsW(src->c_str(), out.data(), needed);
    out.resize(needed - 1);
    std::string a = wideToAcp(out);
    if (lpDst && nSize > 0) {
        size_t n = std::min<size_t>(a.size(), nSize - 1);
        std::copy_n(a.begin(), n, lpDst);
        lpDst[n] = 0;
    }
    return static_cast<DWORD>(a.size() + 1);
}

extern "C" DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    auto name = wideArg(lpName);
    auto value = name ? getEnv(*name) : std::nullopt;
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return copyOutA(wideToAcp(*value), lpBuffer, nSize);
}

extern "C" BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
    auto name = wideArg(lpName), value = wideArg(lpValue);
    return SetEnvironmentVariableW(ptr(name), ptr(value));
}

extern "C" BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = wideToAcp(plat::hostComputerName());
    if (!lpBuffer || *nSize <= name.size()) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    *nSize = copyOutA(name, lpBuffer, *nSize);
    return TRUE;
}

extern "C" BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = wideToAcp(plat::hostUserName());
    if (!lpBuffer || *pcbBuffer <= name.size()) {
        *pcbBuffer = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *pcbBuffer = copyOutA(name, lpBuffer, *pcbBuffer) + 1;
    return TRUE;
}
