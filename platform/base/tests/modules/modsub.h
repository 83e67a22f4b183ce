// A module in a subfolder that loads other modules by bare name, for itself.
#pragma once

#include <windows.h>

extern "C" __declspec(dllexport) HMODULE modsub_load(LPCWSTR name);
