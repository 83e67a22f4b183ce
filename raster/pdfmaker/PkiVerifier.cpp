// pki::Verifier.
#include "PkiVerifier.h"

#include <winreg.h>

#include <cstring>

#include "PkiCertificateDB.h"

namespace pki {

namespace {

enum : int32_t {
    kCodeVerifyCall = 1,
    kCodeVerAllocation = 2,
    kCodeCaughtCertificate = 3,
    kCodeCaughtStore = 4,
};

// The entry every revocation provider exports, with CertVerifyRevocation's arguments.
typedef BOOL(WINAPI* VerifyRevocationEntry)(DWORD, DWORD, DWORD, PVOID*, DWORD, PCERT_REVOCATION_PARA,
                                            PCERT_REVOCATION_STATUS);

const char kProvidersKey[] = "SOFTWARE\\Microsoft\\Cryptography\\OID\\EncodingType 1\\CertDllVerifyRevocation\\DEFAULT";

int32_t revocationResult(DWORD error) {
    switch (HRESULT(error)) {
    case NTE_BAD_SIGNATURE: return kVerifyBadSignature;
    case CRYPT_E_REVOKED: return kVerifyRevoked;
    case CRYPT_E_NO_REVOCATION_DLL: return kVerifyNoProvider;
    case CRYPT_E_NO_REVOCATION_CHECK: return kVerifyUndetermined;
    case CRYPT_E_REVOCATION_OFFLINE: return kVerifyOffline;
    case CRYPT_E_NOT_IN_REVOCATION_DATABASE: return kVerifyNotInDatabase;
    default: return kVerifyOtherRevocationError;
    }
}

// Subject against issuer: the flags that come back name the checks that failed. False when the
// call itself failed.
bool verifyLink(const Certificate& subject, const Certificate& issuer, DWORD& flags) {
    flags = CERT_STORE_SIGNATURE_FLAG | CERT_STORE_TIME_VALIDITY_FLAG;
    return CertVerifySubjectCertificateContext(subject.getContext(), issuer.getContext(), &flags) != FALSE;
}

// Where both checks fail, the validity period decides.
int32_t linkResult(DWORD flags) {
    if (flags & CERT_STORE_TIME_VALIDITY_FLAG) return kVerifyValidity;
    if (flags & CERT_STORE_SIGNATURE_FLAG) return kVerifyBadSignature;
    return kVerifyGood;
}

}  // namespace

void Verifier::rootCandidates(const std::vector<Certificate>& chain, const Certificate* root,
                              std::vector<Certificate>& out, const char* method, const char* certificateId,
                              const char* storeId) {
    try {
        if (root != nullptr && !root->isEmpty()) {
            out.push_back(*root);
            return;
        }
        const Certificate last(chain.back());
        const ByteArray name = last.getIssuerBinary();
        CertificateDB db;
        db.getCertificateListFromROOT(&name, out, 0, 0);
    } catch (const CertificateException& e) {
        throw convert<VerifierException>(e, kCodeCaughtCertificate, certificateId,
                                         std::string(method) + ":CertificateException");
    } catch (const CertificateDBException& e) {
        throw convert<VerifierException>(e, kCodeCaughtStore, storeId, std::string(method) + ":CertificateDBException");
    }
}

int32_t Verifier::certificateVerifier(const std::vector<Certificate>& chain, const Certificate* root, DWORD* index) {
    std::vector<Certificate> roots;
    rootCandidates(chain, root, roots, "certificateVerifier", "VER-0301", "VER-0302");
    if (roots.empty()) return kVerifyNoRoot;
    int32_t result = kVerifyNoRoot;
    DWORD flags = 0;
    for (size_t j = 0; j + 1 < chain.size(); ++j) {
        if (!verifyLink(chain[j], chain[j + 1], flags))
            throw VerifierException(kCodeVerifyCall, "VER-0303",
                                    "certificateVerifier:CertVerifySubjectCertificateContext", GetLastError());
        if (index != nullptr) *index = DWORD(j);
        if (flags != 0) return linkResult(flags);
        result = kVerifyGood;
    }
    if (index != nullptr) *index = DWORD(chain.size() - 1);
    for (const Certificate& candidate : roots) {
        if (!verifyLink(chain.back(), candidate, flags))
            throw VerifierException(kCodeVerifyCall, "VER-0304",
                                    "certificateVerifier:CertVerifySubjectCertificateContext", GetLastError());
        if (flags == 0) return kVerifyGood;
        result = linkResult(flags);
    }
    return result;
}

int32_t Verifier::certificateVerifierWithLocal(const std::vector<Certificate>& chain, const Certificate* root,
                                               DWORD* index) {
    const std::string method = "certificateVerifierWithLocal";
    std::vector<Certificate> roots;
    rootCandidates(chain, root, roots, method.c_str(), "VER-0401", "VER-0402");
    if (roots.empty()) return kVerifyNoRoot;
    int32_t result = kVerifyNoRoot;
    DWORD flags = 0;
    // The CRLs the intermediate store holds of an issuer, and the certificate's state on them.
    auto revocation = [&](const Certificate& subject, const Certificate& issuer, const char* copyId,
                          const char* listId, const char* checkId) {
        Certificate local;
        try {
            local = issuer;
        } catch (const CertificateException& e) {
            throw convert<VerifierException>(e, kCodeCaughtCertificate, copyId, method + ":CertificateException");
        }
        std::vector<CRL> crls;
        try {
            CertificateDB db;
            db.getCRLListFromCA(&local, crls);
        } catch (const CertificateDBException& e) {
            throw convert<VerifierException>(e, kCodeCaughtStore, listId, method + ":CertificateDBException");
        }
        if (crls.empty()) return int32_t(kVerifyUndetermined);
        try {
            return certificateRevocationCheck(subject, crls);
        } catch (const VerifierException& e) {
            throw convert<VerifierException>(e, e.getErrorCode(), checkId, method + ":certificateRevocationCheck");
        }
    };
    for (size_t j = 0; j + 1 < chain.size(); ++j) {
        if (!verifyLink(chain[j], chain[j + 1], flags))
            throw VerifierException(kCodeVerifyCall, "VER-0403", method + ":CertVerifySubjectCertificateContext",
                                    GetLastError());
        if (index != nullptr) *index = DWORD(j);
        if (flags != 0) return linkResult(flags);
        result = revocation(chain[j], chain[j + 1], "VER-0404", "VER-0405", "VER-0406");
        if (result != kVerifyGood) return result;
    }
    if (index != nullptr) *index = DWORD(chain.size() - 1);
    for (const Certificate& candidate : roots) {
        if (!verifyLink(chain.back(), candidate, flags))
            throw VerifierException(kCodeVerifyCall, "VER-0407", method + ":CertVerifySubjectCertificateContext",
                                    GetLastError());
        if (flags == 0) return revocation(chain.back(), candidate, "VER-0408", "VER-0409", "VER-0410");
        result = linkResult(flags);
    }
    return result;
}

int32_t Verifier::certificateRevocationCheck(const Certificate& certificate, const std::vector<CRL>& crls) {
    AllocationFailureHandler handler;
    PCRL_INFO* current = nullptr;
    try {
        current = new PCRL_INFO[crls.size() > 0 ? crls.size() : 1];
    } catch (const pki::bad_alloc&) {
        throw VerifierException(kCodeVerAllocation, "VER-0601", "certificateRevocationCheck:new", uint32_t(crls.size()));
    }
    DWORD count = 0;
    for (const CRL& crl : crls)
        if (!crl.isEmpty() && CertVerifyCRLTimeValidity(nullptr, crl.getContext()->pCrlInfo) == 0)
            current[count++] = crl.getContext()->pCrlInfo;
    int32_t result = kVerifyUndetermined;
    if (count > 0)
        result = CertVerifyCRLRevocation(kEncoding, certificate.getContext()->pCertInfo, count, current)
                     ? kVerifyGood
                     : kVerifyRevoked;
    delete[] current;
    return result;
}

int32_t Verifier::certificateVerifierWithNetwork(const std::vector<Certificate>& chain, const Certificate* root,
                                                 DWORD* index) {
    CERT_REVOCATION_PARA parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.cbSize = sizeof parameters;
    if (root != nullptr && !root->isEmpty()) parameters.pIssuerCert = root->getContext();
    CERT_REVOCATION_STATUS status;
    std::memset(&status, 0, sizeof status);
    status.cbSize = sizeof status;
    AllocationFailureHandler handler;
    PVOID* contexts = nullptr;
    try {
        contexts = new PVOID[chain.size() > 0 ? chain.size() : 1];
    } catch (const pki::bad_alloc&) {
        throw VerifierException(kCodeVerAllocation, "VER-0501", "certificateVerifierWithNetwork:new",
                                uint32_t(chain.size()));
    }
    for (size_t i = 0; i < chain.size(); ++i) contexts[i] = const_cast<CERT_CONTEXT*>(chain[i].getContext());
    int32_t result = kVerifyGood;
    if (!CertVerifyRevocation(kEncoding, CERT_CONTEXT_REVOCATION_TYPE, DWORD(chain.size()), contexts,
                              CERT_VERIFY_REV_CHAIN_FLAG, &parameters, &status))
        result = revocationResult(status.dwError);
    if (index != nullptr) *index = status.dwIndex;
    if (result == kVerifyNoProvider)
        result = verifyRevocationByProviders(DWORD(chain.size()), contexts, &parameters, index);
    delete[] contexts;
    return result;
}

int32_t Verifier::verifyRevocationByProviders(DWORD count, PVOID contexts[], PCERT_REVOCATION_PARA parameters,
                                              DWORD* index) {
    std::vector<std::string> names;
    if (!getRevocationProviderList(names)) return kVerifyNoProvider;
    int32_t result = kVerifyNoProvider;
    for (const std::string& name : names) {
        result = verifyRevocationByProvider(name, count, contexts, parameters, index);
        if (result == kVerifyGood || result == kVerifyRevoked) break;
    }
    return result;
}

int32_t Verifier::verifyRevocationByProvider(const std::string& name, DWORD count, PVOID contexts[],
                                             PCERT_REVOCATION_PARA parameters, DWORD* index) {
    // A provider is a module of the system's own folder named by the registry: a path would
    // load code from wherever the value points.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos) return kVerifyNoProvider;
    HMODULE module = LoadLibraryA(name.c_str());
    if (module == nullptr) return kVerifyNoProvider;
    auto verify = reinterpret_cast<VerifyRevocationEntry>(
        reinterpret_cast<void*>(GetProcAddress(module, "CertDllVerifyRevocation")));
    if (verify == nullptr) {
        FreeLibrary(module);
        return kVerifyNoProvider;
    }
    CERT_REVOCATION_STATUS status;
    std::memset(&status, 0, sizeof status);
    status.cbSize = sizeof status;
    const int32_t result = verify(kEncoding, CERT_CONTEXT_REVOCATION_TYPE, count, contexts,
                                  CERT_VERIFY_REV_CHAIN_FLAG, parameters, &status)
                               ? kVerifyGood
                               : revocationResult(status.dwError);
    if (index != nullptr) *index = status.dwIndex;
    FreeLibrary(module);
    if (result == kVerifyUndetermined && count > 1 && status.dwIndex > 0 && status.dwIndex < count) {
        const DWORD skipped = status.dwIndex;
        const int32_t inner = verifyRevocationByProvider(name, count - skipped, contexts + skipped, parameters, index);
        if (index != nullptr) *index += skipped;
        return inner;
    }
    return result;
}

int32_t Verifier::getRevocationProviderList(std::vector<std::string>& list) {
    list.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProvidersKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, "Dll", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return 0;
    }
    ByteArray value;
    value.resize(int32_t(size));
    if (RegQueryValueExA(key, "Dll", nullptr, &type, value.data(), &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return 0;
    }
    RegCloseKey(key);
    if (size >= 2) {
        // The last byte ends the list; characters behind the last zero scanned are dropped.
        std::string name;
        for (DWORD i = 0; i + 1 < size; ++i) {
            const char c = char(value.data()[i]);
            if (c != '\0') {
                name.push_back(c);
            } else {
                list.push_back(name);
                name.clear();
            }
        }
    }
    return 1;
}

}  // namespace pki
