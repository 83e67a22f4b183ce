// The module's attach and detach work: its paths, the settings binding and their trace lines.
// It sits above all three so that none of them calls back into another's caller.
#include "module_attach.h"

#include "drvdma.h"
#include "drvtrace.h"
#include "module_paths.h"
#include "wtext.h"

void Module_Attach(HINSTANCE instance) {
    // The paths come first: the trace finds its configuration beside the module.
    Module_InitPaths(instance, nullptr);
    (void)Trace_Enter(WTEXT("DllInitialize_ATTACH"));
    (void)DmaLib_Load(instance);
    (void)Trace_Leave(WTEXT("DllInitialize_ATTACH"));
}

void Module_Detach() {
    (void)Trace_Enter(WTEXT("DllInitialize_DETACH"));
    Module_ReleaseAll();
    DmaLib_Release();
    (void)Trace_Leave(WTEXT("DllInitialize_DETACH"));
}
