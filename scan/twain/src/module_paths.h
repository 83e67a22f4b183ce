// Paths of the source's companions: files in the folder of the source's own module file.
#pragma once

#include <windows.h>

namespace twainsource {

// The folder of the module's file up to and including its last backslash, followed by `name`,
// into `out`; false when it does not fit.
bool ModuleSiblingPath(HMODULE module, const char* name, char* out, size_t size);

}  // namespace twainsource
