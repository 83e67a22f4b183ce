// A module whose thread-local object outlives its last FreeLibrary: the dynamic linker keeps it
// mapped until the thread that touched the object ends, where Windows unloads it.
#include <windows.h>

#include <string>

#include "modcount.h"

namespace {

struct PerThread {
    std::string text = "held";
    ~PerThread() { text.clear(); }
};

thread_local PerThread perThread;

}  // namespace

extern "C" {

__declspec(dllexport) int modlinger_touch(void) { return int(perThread.text.size()); }

__declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ++modcount_attach;
    else if (reason == DLL_PROCESS_DETACH) ++modcount_detach;
    return TRUE;
}
}
