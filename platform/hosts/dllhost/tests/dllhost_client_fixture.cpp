// A second client of the calculator for the surrogate's tests, a program of its own as an
// application is:
//   dllhost_client_fixture add    the calculator made as a local server, 2 + 3 asked; prints
//                                 "sum 5" (exit 0) or "failed 0x..." (exit 1)
//   dllhost_client_fixture hold   made and held; prints "ready <pid>" and waits to be killed
//   dllhost_client_fixture elevate  bound through the elevation moniker (the consent asked);
//                                 prints "server administrator <0|1>, client administrator <0|1>,
//                                 as the caller <0|1>, sum 5" (exit 0) or "failed 0x..." (exit 1);
//                                 the third is the server's answer while it impersonates the client
#include <windows.h>
#include <objbase.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "com_test_calc.h"

int main(int argc, char** argv) {
    const bool elevate = argc == 2 && std::strcmp(argv[1], "elevate") == 0;
    if (argc != 2 || (std::strcmp(argv[1], "add") != 0 && std::strcmp(argv[1], "hold") != 0 && !elevate)) {
        std::fputs("usage: dllhost_client_fixture add|hold|elevate\n", stderr);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ICalc* calc = nullptr;
    HRESULT hr;
    if (elevate) {
        BIND_OPTS3 options{};
        options.cbStruct = sizeof options;
        options.dwClassContext = CLSCTX_LOCAL_SERVER;
        hr = CoGetObject(u"Elevation:Administrator!new:{A201536A-716C-40B1-AC51-9D6E4795E024}",
                         reinterpret_cast<BIND_OPTS*>(&options), IID_ICalc, reinterpret_cast<void**>(&calc));
    } else {
        hr = CoCreateInstance(CLSID_Calc, nullptr, CLSCTX_LOCAL_SERVER, IID_ICalc, reinterpret_cast<void**>(&calc));
    }
    LONG sum = 0;
    if (SUCCEEDED(hr)) hr = calc->Add(2, 3, &sum);
    VARIANT_BOOL server = VARIANT_FALSE, caller = VARIANT_TRUE;
    if (SUCCEEDED(hr) && elevate) hr = calc->Elevated(&server);
    if (SUCCEEDED(hr) && elevate) hr = calc->CallerElevated(&caller);
    if (FAILED(hr)) {
        std::printf("failed 0x%08lx\n", static_cast<unsigned long>(static_cast<ULONG>(hr)));
        return 1;
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("ready %d\n", int(::getpid()));
        std::fflush(stdout);
        for (;;) ::pause();
    }
    if (elevate) {
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID admins = nullptr;
        BOOL client = FALSE;
        if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                     &admins)) {
            CheckTokenMembership(nullptr, admins, &client);
            FreeSid(admins);
        }
        std::printf("server administrator %d, client administrator %d, as the caller %d, ", server ? 1 : 0,
                    client ? 1 : 0, caller ? 1 : 0);
    }
    std::printf("sum %ld\n", static_cast<long>(sum));
    calc->Release();
    CoUninitialize();
    return 0;
}
