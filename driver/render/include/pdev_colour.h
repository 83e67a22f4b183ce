// The graphics state a sheet begins with when the colour setting must be sent again.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// With `force`, or with a form overlaid, the cached state is forgotten so the next sheet sends
// its colour setting again.
[[nodiscard]] int Pdev_ResetColour(DrvPdev* pdev, int force);
