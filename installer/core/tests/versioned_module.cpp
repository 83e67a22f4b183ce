// A module that carries nothing but its version resource, for the file-version questions.
#include <windows.h>

extern "C" __declspec(dllexport) int versioned_module_marker() { return 1; }
