// The loader's entry points behind the W and A forms of the module calls.
#pragma once

#include "win/types.h"

namespace plat::modsearch {

// LoadLibraryExW for a caller at `caller` (the address it will return to).
HMODULE loadModule(LPCWSTR name, HANDLE file, DWORD flags, const void* caller);
// GetModuleHandleExW; false with the last error set.
bool getModuleHandleEx(DWORD flags, LPCWSTR name, HMODULE* result);

// Counts the modules and data images the loader has let go of: what was found in a module
// while the count stood still is still there.
unsigned long long unloadGeneration();

}  // namespace plat::modsearch
