// A test module built twice under one name, in two folders, each answering its own value.
#include <windows.h>

extern "C" __declspec(dllexport) int modsib_value(void) { return MODSIB_VALUE; }
