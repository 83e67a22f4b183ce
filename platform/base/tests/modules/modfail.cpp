// A test module whose DllMain refuses to attach.
#include <windows.h>

#include "modcount.h"

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ++modcount_fail_attach;
        return FALSE;
    }
    if (reason == DLL_PROCESS_DETACH) ++modcount_fail_detach;
    return TRUE;
}
