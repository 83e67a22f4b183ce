// Window stations: the one the process runs on, seen by the user unless the host plays a service.
#include <windows.h>
#include <winuser.h>

#include <cstring>
#include <memory>
#include <string>

#include "win/plat.h"

namespace {

class WindowStation : public plat::KernelObject {};

// One station for the process, as Windows hands out one handle that the caller never closes.
HWINSTA processStation() {
    static const HWINSTA station = plat::registerHandle(std::make_shared<WindowStation>());
    return station;
}

}  // namespace

extern "C" WINBASEAPI HWINSTA WINAPI GetProcessWindowStation(void) { return processStation(); }

extern "C" WINBASEAPI BOOL WINAPI GetUserObjectInformationW(HANDLE hObj, int nIndex, PVOID pvInfo, DWORD nLength,
                                                            LPDWORD lpnLengthNeeded) {
    if (!plat::lookupHandleAs<WindowStation>(hObj)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const bool service = plat::hostRunsAsService();
    const std::u16string name = service ? u"Service-0x0-3e7$" : u"WinSta0";
    USEROBJECTFLAGS flags{FALSE, FALSE, service ? 0 : DWORD(WSF_VISIBLE)};
    const void* answer = nullptr;
    DWORD bytes = 0;
    if (nIndex == UOI_FLAGS) {
        answer = &flags;
        bytes = sizeof flags;
    } else if (nIndex == UOI_NAME) {
        answer = name.c_str();
        bytes = DWORD((name.size() + 1) * sizeof(char16_t));
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpnLengthNeeded) *lpnLengthNeeded = bytes;
    if (nLength < bytes || !pvInfo) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pvInfo, answer, bytes);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
