// pki::Verifier: whether a certificate chain (the certificate to verify first, each following
// one the issuer of the one before) can be trusted for signing. Three variants: signatures and
// validity periods up to a root; the same with every link checked against the CRLs held in the
// intermediate store; and revocation alone through the system's revocation providers. Failures
// are VerifierExceptions (VER identifiers); the results are below.
#pragma once

#include <string>
#include <vector>

#include "PkiCRL.h"
#include "PkiCertificate.h"

namespace pki {

enum : int32_t {  // verification results
    kVerifyGood = 0,
    kVerifyNoRoot = 1,
    kVerifyUndetermined = 2,
    kVerifyValidity = 3,
    kVerifyRevoked = 4,
    kVerifyBadSignature = 5,
    kVerifyOffline = 6,
    kVerifyNoProvider = 7,
    kVerifyNotInDatabase = 8,
    kVerifyOtherRevocationError = 9,
};

class Verifier {
public:
    int32_t certificateVerifier(const std::vector<Certificate>& chain, const Certificate* root, DWORD* index);
    int32_t certificateVerifierWithLocal(const std::vector<Certificate>& chain, const Certificate* root, DWORD* index);
    int32_t certificateVerifierWithNetwork(const std::vector<Certificate>& chain, const Certificate* root,
                                           DWORD* index);
    // 0 on none of the current CRLs, 4 on one, 2 when none is current. Signatures unchecked.
    int32_t certificateRevocationCheck(const Certificate& certificate, const std::vector<CRL>& crls);
    int32_t verifyRevocationByProviders(DWORD count, PVOID contexts[], PCERT_REVOCATION_PARA parameters,
                                        DWORD* index);
    int32_t verifyRevocationByProvider(const std::string& name, DWORD count, PVOID contexts[],
                                       PCERT_REVOCATION_PARA parameters, DWORD* index);
    // 1 when the registry value was read (the names in it, in order), else 0.
    int32_t getRevocationProviderList(std::vector<std::string>& list);

private:
    void rootCandidates(const std::vector<Certificate>& chain, const Certificate* root, std::vector<Certificate>& out,
                        const char* method, const char* certificateId, const char* storeId);
};

}  // namespace pki
