// The application extension's state as a PDEV starts it, and the layout overrides of the
// application escapes entering the job's device mode when a job begins and leaving it when the
// document ends, so that the next job without them prints as the user set it.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

struct EscapeExtState;

// An override slot that forces nothing.
inline constexpr WORD kNoOverride = 0xFFFF;

// The extension off, the three facts stored, no override and no colour mode; 0, -1 without a
// record.
[[nodiscard]] int AppLayout_Init(EscapeExtState* ext, DWORD version, DWORD setting4103, DWORD colourDevice);
// Job begin: the device mode's own values kept and the overrides written over them (after
// taking back any still in place); 0, or the failed take-back's result.
[[nodiscard]] int AppLayout_ApplySettings(DrvDevmode* devmode, EscapeExtState* ext);
// Document end: the kept values back in the device mode; 0.
int AppLayout_RestoreSettings(DrvDevmode* devmode, EscapeExtState* ext);
