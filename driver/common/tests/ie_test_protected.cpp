// Plays the browser's frame module for the protected-mode test: this process runs protected.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT WINAPI IEIsProtectedModeProcess(BOOL* result) {
    if (!result) return E_INVALIDARG;
    *result = TRUE;
    return S_OK;
}
