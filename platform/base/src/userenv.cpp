// GetUserProfileDirectoryW over the host's user setting.
#include <userenv.h>

#include <cstring>

#include "paths_internal.h"

extern "C" BOOL WINAPI GetUserProfileDirectoryW(HANDLE, LPWSTR lpProfileDir, LPDWORD lpcchSize) {
    if (lpcchSize == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string profile = plat::paths::userProfileDirectory();
    const DWORD needed = DWORD(profile.size() + 1);
    const DWORD room = *lpcchSize;
    *lpcchSize = needed;
    if (lpProfileDir == nullptr || room < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpProfileDir, profile.c_str(), needed * sizeof(char16_t));
    return TRUE;
}
