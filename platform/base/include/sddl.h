// Windows' header name for the security descriptor string conversions, which the platform
// declares in win/security.h.
#pragma once

#include <windows.h>
