// A server module of the COM tests whose registry script has a fault: its registration fails
// and leaves nothing behind.
#include <atlbase.h>

namespace {

HMODULE self() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&self), &m);
    return m;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllRegisterServer() {
    return AtlUpdateRegistryFromResourceD(self(), MAKEINTRESOURCEW(1), TRUE, nullptr, nullptr);
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllUnregisterServer() {
    return AtlUpdateRegistryFromResourceD(self(), MAKEINTRESOURCEW(1), FALSE, nullptr, nullptr);
}
