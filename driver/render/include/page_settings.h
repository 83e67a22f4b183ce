// The settings the pipeline reads at every side and logical page, taken once a document instead:
// the tray settings, the side frames, the feed-direction setting and the description's
// capability words. The device mode they come from changes between pages only when a reset
// brings a new one (which marks the setup pending) or the user interface's device mode or
// printer data escape replaces it; each of these takes them again.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// Takes them from the PDEV's device mode, printer data and description; -1 for a null PDEV.
int PageSettings_Read(DrvPdev* pdev);
// A capability bit from the words taken: 0 with *out set; -1 (and *out 0) when the description
// gave none, as Caps_Test answers.
[[nodiscard]] int PageSettings_TestCapability(const DrvPdev* pdev, DWORD capability, int* out);
