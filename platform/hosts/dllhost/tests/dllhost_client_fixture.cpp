// A second client of the calculator for the surrogate's tests, a program of its own as an
// application is:
//   dllhost_client_fixture add    the calculator made as a local server, 2 + 3 asked; prints
//                                 "sum 5" (exit 0) or "failed 0x..." (exit 1)
//   dllhost_client_fixture hold   made and held; prints "ready <pid>" and waits to be killed
#include <windows.h>
#include <objbase.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "com_test_calc.h"

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "add") != 0 && std::strcmp(argv[1], "hold") != 0)) {
        std::fputs("usage: dllhost_client_fixture add|hold\n", stderr);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ICalc* calc = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Calc, nullptr, CLSCTX_LOCAL_SERVER, IID_ICalc, reinterpret_cast<void**>(&calc));
    LONG sum = 0;
    if (SUCCEEDED(hr)) hr = calc->Add(2, 3, &sum);
    if (FAILED(hr)) {
        std::printf("failed 0x%08lx\n", static_cast<unsigned long>(static_cast<ULONG>(hr)));
        return 1;
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("ready %d\n", int(::getpid()));
        std::fflush(stdout);
        for (;;) ::pause();
    }
    std::printf("sum %ld\n", static_cast<long>(sum));
    calc->Release();
    CoUninitialize();
    return 0;
}
