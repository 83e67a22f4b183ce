// drvui's module entry: attach sets up the module's paths and binds modeaccess (named by the
// module's string 32766), detach releases both. The one export so far, GetUpgradedPrinterData,
// is the common library's own (devmode_upgrade.cpp); the module's link keeps it.
#include <windows.h>

#include "module_attach.h"

// Exported because this platform's loader finds a module's entry routine by name.
extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Module_Attach(instance);
    if (reason == DLL_PROCESS_DETACH) Module_Detach();
    // A failed binding is not the loader's business: the first call that needs modeaccess
    // reports it.
    return TRUE;
}
