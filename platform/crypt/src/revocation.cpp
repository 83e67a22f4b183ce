// CertVerifyRevocation over the revocation providers the machine registers: the names listed in
// the "Dll" value of the CertDllVerifyRevocation\DEFAULT key, each a module loaded by its bare
// name from the platform's own module folder (a value naming a path is not followed). A
// provider that cannot check a certificate hands the rest of the chain, from that one on, to
// the next provider, as Windows does; nothing here reaches the network.
#include <string>
#include <vector>

#include "crypt_objects.h"

#include <winreg.h>

namespace {

const char kProvidersKey[] = "SOFTWARE\\Microsoft\\Cryptography\\OID\\EncodingType 1\\CertDllVerifyRevocation\\DEFAULT";

std::vector<std::string> registeredProviders() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProvidersKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return names;
    DWORD type = 0, size = 0;
    std::vector<char> value;
    if (RegQueryValueExA(key, "Dll", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        value.resize(size + 2, '\0');
        if (RegQueryValueExA(key, "Dll", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
            value.clear();
    }
    RegCloseKey(key);
    std::string current;
    for (char c : value) {
        if (c != '\0') {
            current.push_back(c);
            continue;
        }
        if (current.empty()) break;
        // Only bare module names: a path in the value would load code from anywhere.
        if (current.find_first_of("/\\:") == std::string::npos) names.push_back(current);
        current.clear();
    }
    return names;
}

}  // namespace

extern "C" BOOL WINAPI CertVerifyRevocation(DWORD encoding, DWORD revType, DWORD count, PVOID contexts[],
                                            DWORD flags, PCERT_REVOCATION_PARA para,
                                            PCERT_REVOCATION_STATUS status) {
    if (status == nullptr || status->cbSize < sizeof(CERT_REVOCATION_STATUS) || (count > 0 && contexts == nullptr) ||
        revType != CERT_CONTEXT_REVOCATION_TYPE) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    status->dwIndex = 0;
    status->dwError = 0;
    status->dwReason = 0;
    if (count == 0) return TRUE;
    DWORD start = 0;
    DWORD error = DWORD(CRYPT_E_NO_REVOCATION_DLL);
    for (const std::string& name : registeredProviders()) {
        HMODULE module = LoadLibraryA(name.c_str());
        if (module == nullptr) continue;
        auto verify = reinterpret_cast<PFN_CERT_DLL_VERIFY_REVOCATION>(
            reinterpret_cast<void*>(GetProcAddress(module, CRYPT_OID_VERIFY_REVOCATION_FUNC)));
        if (verify == nullptr) {
            FreeLibrary(module);
            continue;
        }
        CERT_REVOCATION_STATUS answer{sizeof answer, 0, 0, 0};
        const BOOL ok = verify(encoding, revType, count - start, contexts + start, flags, para, &answer);
        FreeLibrary(module);
        if (ok) {
            status->dwIndex = 0;
            status->dwError = 0;
            return TRUE;
        }
        error = answer.dwError;
        status->dwIndex = start + answer.dwIndex;
        status->dwError = answer.dwError;
        status->dwReason = answer.dwReason;
        if (answer.dwError == DWORD(CRYPT_E_NO_REVOCATION_CHECK)) {
            start += answer.dwIndex;  // the next provider takes the rest from the one not checked
            continue;
        }
        if (answer.dwError == DWORD(CRYPT_E_REVOKED)) break;
    }
    if (error == DWORD(CRYPT_E_NO_REVOCATION_DLL)) {
        status->dwIndex = 0;
        status->dwError = error;
    }
    SetLastError(error);
    return FALSE;
}
