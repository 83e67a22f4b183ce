// The module's attach and detach work: its paths, the settings binding and their trace lines.
// It sits above all three so that none of them calls back into another's caller.
#include "module_attach.h"

#include "drvdma.h"
#include "drvtrace.h"
#include "module_paths.h"
#include "wtext.h"

void Module_Attach(HINSTANCE instance) {
    DrvTrace_Printf(WTEXT("DllInitialize_ATTACH"));
    Module_InitPaths(instance, nullptr);
    (void)DmaLib_Load(instance);
}

void Module_Detach() {
    DrvTrace_Printf(WTEXT("DllInitialize_DETACH"));
    Module_ReleaseAll();
    DmaLib_Release();
}
