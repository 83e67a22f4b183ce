// Operating-system version probes and small file services.
#include "drvservices.h"

int Os_GetPlatformCode(WORD* code) {
    if (!code) return -1;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return -1;
    DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
    switch (info.dwPlatformId) {
        case VER_PLATFORM_WIN32_WINDOWS:
            if (major < 4) *code = 256;
            else if (major == 4 && minor == 0) *code = 257;
            else *code = 258;
            break;
        case VER_PLATFORM_WIN32_NT:
            *code = major < 4 ? 512 : (major == 4 ? 513 : 514);
            break;
        default: *code = 0; break;
    }
    return 1;
}

int Version_Classify(WORD* out) {
    WORD code = 0;
    if (!out || Os_GetPlatformCode(&code) != 1) return -1;
    BYTE high = BYTE(code >> 8), low = BYTE(code);
    if ((high == 1 || high == 2) && low < 2) return 0;
    *out = 512;
    return 1;
}

BOOL Os_IsAtLeast(DWORD major, DWORD minor) {
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.dwMajorVersion = major;
    want.dwMinorVersion = minor;
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask) ? TRUE : FALSE;
}

BOOL Env_GetCachedFlag() {
    static const BOOL answer = Os_IsAtLeast(5, 1);
    return answer;
}

BOOL Os_IsVistaOrLater() {
    static const BOOL answer = Os_IsAtLeast(6, 0);
    return answer;
}

BOOL File_Delete(LPCWSTR path) { return path ? DeleteFileW(path) : FALSE; }
