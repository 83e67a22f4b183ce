// How netcomm's classes are marked for export: the installer deliverables build and destroy
// netcomm's objects through the members of the one module that defines them.
#pragma once

#include <windows.h>

#include "wtext.h"

#if defined(_WIN32)
// The Windows build exports through the linker's definition of the module.
#define NETCOMM_API
#else
#define NETCOMM_API __declspec(dllexport)
#endif
