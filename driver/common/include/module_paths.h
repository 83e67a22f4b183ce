// The module's own path and folder and its resource module.
#pragma once

#include <windows.h>

inline constexpr UINT kStrResourceModule = 32767;

void Module_InitPaths(HINSTANCE instance, LPCWSTR fallbackPath);
HINSTANCE Module_GetInstance();
// The module's folder with its trailing backslash; 0 when byteSize is below 520.
[[nodiscard]] int Module_GetDirectory(WCHAR* buffer, DWORD byteSize);
HMODULE ResModule_Get();
HMODULE ResModule_Instance();
void Module_ReleaseResources();
void Module_ReleaseAll();
