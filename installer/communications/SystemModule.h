// Windows' own modules as netcomm loads them: by full path in the system folder, so that a
// module of the same name beside the program is never the one that runs; and their entry
// points bound by name.
#pragma once

#include <windows.h>

// The module of that file name (e.g. "iphlpapi.dll") in the system folder, or null.
HMODULE LoadSystemModule(const WCHAR* fileName);

template <class F> bool BindEntry(HMODULE module, const char* name, F& out) {
    out = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    return out != nullptr;
}
