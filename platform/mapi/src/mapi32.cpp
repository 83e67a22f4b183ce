// MAPI32's entry points over the simulation.
#include "mapi_sim.h"

extern "C" __declspec(dllexport) HRESULT WINAPI MAPIInitialize(LPVOID) { return plat::mapi::sim::initialize(); }

extern "C" __declspec(dllexport) void WINAPI MAPIUninitialize(void) { plat::mapi::sim::uninitialize(); }

extern "C" __declspec(dllexport) HRESULT WINAPI MAPILogonEx(ULONG_PTR, LPTSTR, LPTSTR, ULONG flags,
                                                           LPMAPISESSION* session) {
    return plat::mapi::sim::logon(flags, session);
}

extern "C" __declspec(dllexport) SCODE WINAPI MAPIAllocateBuffer(ULONG size, LPVOID* out) {
    return plat::mapi::sim::allocateBuffer(size, out);
}

extern "C" __declspec(dllexport) ULONG WINAPI MAPIFreeBuffer(LPVOID buffer) { return plat::mapi::sim::freeBuffer(buffer); }
