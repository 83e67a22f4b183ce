// WaitForInputIdle: the processes this machine starts take no input of its windows.
#include <windows.h>

#include <winuser.h>

extern "C" DWORD WINAPI WaitForInputIdle(HANDLE hProcess, DWORD) {
    DWORD code = 0;
    if (!GetExitCodeProcess(hProcess, &code)) return WAIT_FAILED;
    return 0;
}
