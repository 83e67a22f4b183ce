// The version answer from the host setting M714E_WINVER.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/errors.h"
#include "win/text.h"
#include "win/version.h"

namespace {

struct HostVersion {
    DWORD major = 6, minor = 0, build = 6000, platform = VER_PLATFORM_WIN32_NT;
    BYTE productType = VER_NT_WORKSTATION;
    bool is32Bit = false;
};

// Read on every call so a test can change the setting between questions.
HostVersion hostVersion() {
    HostVersion v;
    const char* text = std::getenv("M714E_WINVER");
    if (!text || !*text) return v;
    unsigned major = 0, minor = 0, build = 0;
    int used = 0;
    int n = std::sscanf(text, "%u.%u%n", &major, &minor, &used);
    if (n != 2) return v;  // a malformed setting keeps the default rather than a zero version
    v.major = major;
    v.minor = minor;
    const char* rest = text + used;
    if (*rest == '.') {
        int more = 0;
        if (std::sscanf(rest, ".%u%n", &build, &more) == 1) rest += more;
    } else {
        build = major >= 6 ? 6000 : (major == 5 ? 2600 : 1381);
    }
    v.build = build;
    // The words after the version, in any order; an unknown one is ignored.
    for (;;) {
        while (*rest == ' ') ++rest;
        if (*rest == 0) break;
        const char* end = rest;
        while (*end != 0 && *end != ' ') ++end;
        const std::string word(rest, end);
        if (word == "9x") v.platform = VER_PLATFORM_WIN32_WINDOWS;
        else if (word == "server") v.productType = VER_NT_SERVER;
        else if (word == "dc") v.productType = VER_NT_DOMAIN_CONTROLLER;
        else if (word == "x86") v.is32Bit = true;
        else if (word == "x64") v.is32Bit = false;
        rest = end;
    }
    return v;
}

void fill(OSVERSIONINFOW* info, const HostVersion& v) {
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
}

int compare(DWORD have, DWORD want) { return have < want ? -1 : (have > want ? 1 : 0); }

bool holds(int cmp, BYTE condition) {
    switch (condition) {
    case VER_EQUAL: return cmp == 0;
    case VER_GREATER: return cmp > 0;
    case VER_GREATER_EQUAL: return cmp >= 0;
    case VER_LESS: return cmp < 0;
    case VER_LESS_EQUAL: return cmp <= 0;
    default: return false;
    }
}

int typeIndex(DWORD type) {
    for (int i = 0; i < 8; ++i)
        if (type == (1u << i)) return i;
    return -1;
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    HostVersion v = hostVersion();
    fill(info, v);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
        ex->wServicePackMajor = 0;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = v.productType;
        ex->wReserved = 0;
    }
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOW wide{};
    wide.dwOSVersionInfoSize = sizeof wide;
    fill(&wide, hostVersion());
    info->dwMajorVersion = wide.dwMajorVersion;
    info->dwMinorVersion = wide.dwMinorVersion;
    info->dwBuildNumber = wide.dwBuildNumber;
    info->dwPlatformId = wide.dwPlatformId;
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.szCSDVersion, -1, info->szCSDVersion,
                                      int(sizeof info->szCSDVersion), nullptr, nullptr);
    if (n <= 0) info->szCSDVersion[0] = '\0';
    return TRUE;
}

extern "C" WINBASEAPI NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info) {
    if (!info) return static_cast<NTSTATUS>(0xC000000Du);  // STATUS_INVALID_PARAMETER
    HostVersion v = hostVersion();
    fill(info, v);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
        ex->wServicePackMajor = ex->wServicePackMinor = ex->wSuiteMask = 0;
        ex->wProductType = v.productType;
        ex->wReserved = 0;
    }
    return 0;
}

extern "C" WINBASEAPI ULONGLONG WINAPI VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition) {
    condition &= 7;
    for (int i = 0; i < 8; ++i)
        if (typeMask & (1u << i)) {
            mask &= ~(ULONGLONG{7} << (i * 3));
            mask |= ULONGLONG{condition} << (i * 3);
        }
    return mask;
}

extern "C" WINBASEAPI BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW want, DWORD typeMask, DWORDLONG conditions) {
    if (!want || typeMask == 0 || conditions == 0) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    HostVersion v = hostVersion();
    auto condOf = [&](DWORD type) { return static_cast<BYTE>((conditions >> (typeIndex(type) * 3)) & 7); };
    // Major, minor and service pack form one ordered version when asked together, as callers
    // testing "at least 5.1" rely on: 6.0 passes a 5.1 test although 0 < 1.
    const DWORD versionTypes = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
    if (typeMask & versionTypes) {
        DWORD first = (typeMask & VER_MAJORVERSION) ? VER_MAJORVERSION
                      : (typeMask & VER_MINORVERSION) ? VER_MINORVERSION
                      : (typeMask & VER_SERVICEPACKMAJOR) ? VER_SERVICEPACKMAJOR : VER_SERVICEPACKMINOR;
        BYTE cond = condOf(first);
        int cmp = 0;
        const DWORD have[4] = {v.major, v.minor, 0, 0};
        const DWORD asked[4] = {want->dwMajorVersion, want->dwMinorVersion, want->wServicePackMajor, want->wServicePackMinor};
        const DWORD types[4] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR};
        for (int i = 0; i < 4 && cmp == 0; ++i)
            if (typeMask & types[i]) cmp = compare(have[i], asked[i]);
        if (!holds(cmp, cond)) {
            SetLastError(ERROR_OLD_WIN_VERSION);
            return FALSE;
        }
    }
    if ((typeMask & VER_BUILDNUMBER) && !holds(compare(v.build, want->dwBuildNumber), condOf(VER_BUILDNUMBER))) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    if ((typeMask & VER_PLATFORMID) && !holds(compare(v.platform, want->dwPlatformId), condOf(VER_PLATFORMID))) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    if ((typeMask & VER_PRODUCT_TYPE) &&
        !holds(compare(v.productType, want->wProductType), condOf(VER_PRODUCT_TYPE))) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

namespace {

void fillSystemInfo(LPSYSTEM_INFO info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    const bool is32Bit = hostVersion().is32Bit;
    info->wProcessorArchitecture = is32Bit ? PROCESSOR_ARCHITECTURE_INTEL : PROCESSOR_ARCHITECTURE_AMD64;
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(is32Bit ? 0x7FFEFFFFull : 0x7FFFFFFEFFFFull);
    info->dwActiveProcessorMask = 1;
    info->dwNumberOfProcessors = 1;
    info->dwProcessorType = is32Bit ? 586 : 8664;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

}  // namespace

extern "C" WINBASEAPI void WINAPI GetSystemInfo(LPSYSTEM_INFO info) { fillSystemInfo(info); }
extern "C" WINBASEAPI void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info) { fillSystemInfo(info); }
