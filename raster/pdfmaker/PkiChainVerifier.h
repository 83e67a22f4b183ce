// pki::ChainVerifier: judges a signer's chain (certificate-information records, the signer
// first, without the root) for signing. It tests the signer's key usage, runs one of the
// verifier's variants, moves past positions whose revocation state cannot be determined, and
// gives one result code; every PKI exception is traced and makes the call fail (0).
#pragma once

#include <vector>

#include "PkiCertificateInfo.h"

namespace pki {

enum : int32_t {  // chain results
    kChainAccepted = 0,
    kChainNoRoot = 1,
    kChainUndetermined = 2,
    kChainValidity = 3,
    kChainRevoked = 4,
    kChainBadSignature = 5,
    kChainOffline = 6,
    kChainNoProvider = 7,
    kChainKeyUsage = 8,
    kChainNotInDatabase = 9,
    kChainOtherRevocationError = 10,
};

enum : int32_t { kUsageEncryption = 0, kUsageSigning = 1 };

class ChainVerifier {
public:
    int32_t verifyChain(const std::vector<CertificateInfo>& chain, const CertificateInfo* root, int32_t usage,
                        int32_t& result);
    int32_t verifyChainWithLocal(const std::vector<CertificateInfo>& chain, const CertificateInfo* root, int32_t usage,
                                 int32_t& result, DWORD& index);
    int32_t verifyChainWithNetwork(const std::vector<CertificateInfo>& chain, const CertificateInfo* root,
                                   int32_t usage, int32_t& result, DWORD& index);
    int32_t checkKeyUsage(const CertificateInfo& record, int32_t usage, int32_t& result);
    int32_t convertResult(int32_t verifierResult, int32_t& result);

private:
    int32_t walk(bool network, std::vector<Certificate>& list, const Certificate* root, int32_t r, DWORD& index);
};

}  // namespace pki
