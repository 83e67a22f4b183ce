// How setupcore's classes and functions are marked for export: every installer deliverable
// links the one implementation in setupcore, so a string or exception made in one module can be
// changed and destroyed in another.
#pragma once

#include <windows.h>

#include "wtext.h"

#if defined(_WIN32) && !defined(SETUPCORE_BUILD)
#define SETUPCORE_API __declspec(dllimport)
#else
#define SETUPCORE_API __declspec(dllexport)
#endif
