// A test module: exports by name and by ordinal, and a DllMain that counts its calls.
#include <windows.h>

#include "modcount.h"

extern "C" {

__declspec(dllexport) int modtest_add(int a, int b) { return a + b; }
__declspec(dllexport) int modtest_version(void) { return 7; }

__declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ++modcount_attach;
        modcount_instance = instance;
        // Code in DllMain asks about its own module, as modules do to find their resources.
        modcount_self_found = GetModuleHandleW(u"modtest.dll") == instance &&
                              reinterpret_cast<void*>(GetProcAddress(instance, "modtest_add")) ==
                                  reinterpret_cast<void*>(&modtest_add);
    } else if (reason == DLL_PROCESS_DETACH) {
        ++modcount_detach;
    }
    return TRUE;
}

}  // extern "C"

MODULE_ORDINALS({1, "modtest_add"}, {2, "modtest_version"});
