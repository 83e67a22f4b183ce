// A netservice without ReleaseMonInterface, for the walk-up discovery's test: its RunMod marks
// that it ran, which the discovery must never let happen with an export missing.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) void WINAPI RunMod(HANDLE stopEvent) {
    std::fputs("netservice without an export: RunMod ran\n", stderr);
    WaitForSingleObject(stopEvent, INFINITE);
}
extern "C" __declspec(dllexport) void* WINAPI InstallInterface() { return nullptr; }
extern "C" __declspec(dllexport) void WINAPI ReleaseInterface() {}
extern "C" __declspec(dllexport) void* WINAPI GetMonInterface() { return nullptr; }
