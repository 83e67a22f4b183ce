// How setupcore's classes and functions are marked for export: every installer deliverable
// links the one implementation in setupcore, so a string or exception made in one module can be
// changed and destroyed in another.
#pragma once

#include <windows.h>

#include "wtext.h"

#if defined(_WIN32)
// The Windows build exports setupcore's symbols through the linker and imports them into the
// other modules by reference, so the declarations carry no marks there.
#define SETUPCORE_API
#else
#define SETUPCORE_API __declspec(dllexport)
#endif
