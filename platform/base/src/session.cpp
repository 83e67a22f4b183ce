// Terminal sessions: the one session every process of the host runs in, as the host setting
// says whether it plays a service.
#include <windows.h>

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "win/plat.h"

bool plat::hostRunsAsService() {
    const char* v = std::getenv("M714E_SERVICE");
    return v && std::strcmp(v, "1") == 0;
}

extern "C" WINBASEAPI BOOL WINAPI ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId) {
    if (!pSessionId || (dwProcessId != GetCurrentProcessId() && kill(pid_t(dwProcessId), 0) != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    const bool before6 = GetVersionExW(&version) && version.dwMajorVersion < 6;
    *pSessionId = plat::hostRunsAsService() || before6 ? 0 : 1;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
