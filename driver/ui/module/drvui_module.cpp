// drvui's entry routine, DllInitialize, which is also exported under that name: attach sets up
// the module's paths and the document events' lock, takes a reference on modeaccess (named by
// the module's string 32766) and gives the common library's conflict messages the sheets'
// presenter, detach releases them;
// thread notifications leave the module alone. The export GetUpgradedPrinterData is the common
// library's own (devmode_upgrade.cpp); the module's link keeps it.
#include <windows.h>

#include "doc_events.h"
#include "module_attach.h"
#include "sheet_messages.h"

extern "C" __declspec(dllexport) BOOL WINAPI DllInitialize(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        Module_Attach(instance);
        DocEvent_Initialize();
        ConflictMessages_SetPresenter(SheetMessages_Presenter());
    }
    if (reason == DLL_PROCESS_DETACH) {
        ConflictMessages_SetPresenter(nullptr);
        DocEvent_Terminate();
        Module_Detach();
    }
    // A failed binding is not the loader's business: the first call that needs modeaccess
    // reports it.
    return TRUE;
}
