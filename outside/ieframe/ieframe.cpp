// A stand-in for the browser's frame module: this process counts as the browser's protected
// process when the host setting M714E_IE_PROTECTED is "1", and as none otherwise.
#include <windows.h>

#include <cstdlib>
#include <cstring>

extern "C" WINBASEAPI HRESULT WINAPI IEIsProtectedModeProcess(BOOL* protectedMode) {
    if (!protectedMode) return E_POINTER;
    const char* setting = std::getenv("M714E_IE_PROTECTED");
    *protectedMode = setting != nullptr && std::strcmp(setting, "1") == 0 ? TRUE : FALSE;
    return S_OK;
}
