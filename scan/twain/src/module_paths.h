// The source's companions: their files in the folder of the source's own module file, and their
// entries bound by name.
#pragma once

#include <windows.h>

namespace twainsource {

// The folder of the module's file up to and including its last backslash, followed by `name`,
// into `out`; false when it does not fit.
bool ModuleSiblingPath(HMODULE module, const char* name, char* out, size_t size);

// The export `name` of the module as the function type F, or null. The address passes through
// the generic function type, as an export's true type is the caller's to know.
template <class F>
F BindExport(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace twainsource
