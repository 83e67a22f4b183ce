// How queuewizard's classes are marked for export: setupmain and other installer programs link
// the classes by name, and the list objects they make come from this library's heap.
#pragma once

#include <windows.h>

#include "wtext.h"

#if defined(_WIN32)
#define QUEUEWIZARD_API
#else
#define QUEUEWIZARD_API __declspec(dllexport)
#endif
