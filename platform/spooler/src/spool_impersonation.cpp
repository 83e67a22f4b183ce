// The spooler's side of impersonation: code it calls for a client drops the client's token to
// act as the spooler, and takes it back afterwards.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

extern "C" {

WINBASEAPI HANDLE WINAPI RevertToPrinterSelf(void) {
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_IMPERSONATE, TRUE, &token)) return nullptr;
    if (!SetThreadToken(nullptr, nullptr)) {
        const DWORD error = GetLastError();
        (void)CloseHandle(token);
        SetLastError(error);
        return nullptr;
    }
    return token;
}

WINBASEAPI BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
    const BOOL set = SetThreadToken(nullptr, hToken);
    const DWORD error = GetLastError();
    if (set) (void)CloseHandle(hToken);
    SetLastError(set ? DWORD(ERROR_SUCCESS) : error);
    return set;
}

}  // extern "C"
