// An image filter library for the tests that lacks fgf_ZoomAndDelBack and has every other entry
// the source binds: the binding must refuse it whole.
#include <windows.h>

extern "C" {
__declspec(dllexport) int WINAPI fgf_Create(void*) { return 1; }
__declspec(dllexport) int WINAPI fgf_Run(void*) { return 1; }
__declspec(dllexport) int WINAPI fgf_Release(void) { return 1; }
__declspec(dllexport) int WINAPI fgf_FullToGray(void*) { return 1; }
__declspec(dllexport) int WINAPI MonocromeNoiseReduction(const BYTE*, BYTE*, DWORD, DWORD) { return 1; }
}
