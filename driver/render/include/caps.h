// One capability bit of the printer's description.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// 0 with *out set to the bit; -1 (and *out 0) when the description gives no capability words.
[[nodiscard]] int Caps_Test(DrvPdev* pdev, DWORD capability, int* out);
