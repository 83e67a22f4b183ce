// psextras' entry routine: the family's common core lives from attach to detach.
#include <windows.h>

#include "ps_core.h"

extern "C" __declspec(dllexport) BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return CoreInitialize(instance);
    if (reason == DLL_PROCESS_DETACH) CoreTerminate();
    return TRUE;
}
