// The state each module that links the class library keeps of itself: its instance and the
// module its resource lookups search. The library is linked statically, so every module has
// its own copy, as every module of the library's own has its own state.
#include "afx.h"
#include "mfc_state.h"

namespace {

HINSTANCE gInstance = nullptr;
HINSTANCE gResourceHandle = nullptr;

// The module this copy of the library was linked into.
HINSTANCE linkedModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&linkedModule), &module))
        return GetModuleHandleW(nullptr);
    return module;
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return gInstance ? gInstance : linkedModule(); }
void AfxSetInstanceHandle(HINSTANCE instance) { gInstance = instance; }

HINSTANCE AfxGetResourceHandle() { return gResourceHandle ? gResourceHandle : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE instance) { gResourceHandle = instance; }
