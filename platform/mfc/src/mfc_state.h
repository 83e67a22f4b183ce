// What the library's own sources share of a module's and a thread's state; no module calls it.
#pragma once

#include <windows.h>

// The instance AfxWinInit was given (the module that links the library until then).
void AfxSetInstanceHandle(HINSTANCE instance);
