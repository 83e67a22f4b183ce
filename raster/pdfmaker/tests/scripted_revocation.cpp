// A revocation provider whose answers a test scripts: call k answers with line k of
// <host root>/revocation-script ("<error hex> <index>", error 0 for success), and every call is
// logged to <host root>/revocation-calls as "<count> <first certificate's subject CN>".
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string hostFile(const char* name) { return std::string(std::getenv("M714E_HOST_ROOT")) + "/" + name; }

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI CertDllVerifyRevocation(DWORD, DWORD, DWORD count, PVOID contexts[],
                                                                      DWORD, PCERT_REVOCATION_PARA,
                                                                      PCERT_REVOCATION_STATUS status) {
    std::vector<std::string> calls;
    {
        std::ifstream in(hostFile("revocation-calls"));
        for (std::string line; std::getline(in, line);) calls.push_back(line);
    }
    char cn[128] = {0};
    if (count > 0)
        CertGetNameStringA(static_cast<PCCERT_CONTEXT>(contexts[0]), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, cn,
                           sizeof cn);
    std::ofstream(hostFile("revocation-calls"), std::ios::app) << count << " " << cn << "\n";
    std::ifstream script(hostFile("revocation-script"));
    std::string line;
    for (size_t k = 0; k <= calls.size(); ++k)
        if (!std::getline(script, line)) line = "80092012 0";
    unsigned long error = 0, index = 0;
    std::sscanf(line.c_str(), "%lx %lu", &error, &index);
    status->dwError = DWORD(error);
    status->dwIndex = DWORD(index);
    if (error == 0) return TRUE;
    SetLastError(DWORD(error));
    return FALSE;
}
