// The module's activation context: the manifest this module carries (resource 2) binds the
// windows, dialogs and common controls it makes to version 6 of the common controls, so each
// such call runs with that context active on the calling thread.
#pragma once

#include <windows.h>

// Activates the module's context, made on first use and kept for the module's life, and stores
// the activation's cookie (0 when the module carries no manifest: the call then runs in the
// caller's context, as an isolation-aware call does). 1, or 0 with the last error when the
// context cannot be made or activated.
[[nodiscard]] int ModuleActCtx_Activate(ULONG_PTR* cookie);
// Ends an activation of ModuleActCtx_Activate (nothing for cookie 0), keeping the last error.
void ModuleActCtx_Deactivate(ULONG_PTR cookie);
