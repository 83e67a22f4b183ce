// A test module: exports by name and by ordinal, and a DllMain that counts its calls.
#include <windows.h>

#include "modcount.h"

extern "C" {

__declspec(dllexport) int modtest_add(int a, int b) { return a + b; }
__declspec(dllexport) int modtest_version(void) { return 7; }

// Takes a reference to this module for a thread that waits for `gate` and then frees the module
// from inside its own code; returns the thread's handle.
static DWORD WINAPI freesItselfOnThread(LPVOID gate) {
    WaitForSingleObject(static_cast<HANDLE>(gate), INFINITE);
    FreeLibraryAndExitThread(modcount_instance, 9);
}
__declspec(dllexport) HANDLE modtest_free_on_thread(HANDLE gate) {
    if (!LoadLibraryW(u"modtest.dll")) return nullptr;
    return CreateThread(nullptr, 0, freesItselfOnThread, gate, 0, nullptr);
}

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
