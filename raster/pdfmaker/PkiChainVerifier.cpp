// pki::ChainVerifier.
#include "PkiChainVerifier.h"

#include <cstring>

#include "PkiVerifier.h"

namespace pki {

namespace {

std::vector<Certificate> certificatesOf(const std::vector<CertificateInfo>& chain) {
    std::vector<Certificate> list;
    for (const CertificateInfo& record : chain) list.push_back(record.certificate());
    return list;
}

const Certificate* rootOf(const CertificateInfo* root) {
    return root != nullptr && !root->certificate().isEmpty() ? &root->certificate() : nullptr;
}

}  // namespace

int32_t ChainVerifier::convertResult(int32_t verifierResult, int32_t& result) {
    if (verifierResult >= kVerifyGood && verifierResult <= kVerifyNoProvider) {
        result = verifierResult;
        return 1;
    }
    if (verifierResult == kVerifyNotInDatabase) {
        result = kChainNotInDatabase;
        return 1;
    }
    if (verifierResult == kVerifyOtherRevocationError) {
        result = kChainOtherRevocationError;
        return 1;
    }
    return 0;
}

int32_t ChainVerifier::checkKeyUsage(const CertificateInfo& record, int32_t usage, int32_t& result) {
    try {
        const Certificate local(record.certificate());
        const CERT_INFO* info = local.getContext()->pCertInfo;
        const CERT_EXTENSION* keyUsage = nullptr;
        for (DWORD i = 0; i < info->cExtension && keyUsage == nullptr; ++i)
            if (std::strcmp(info->rgExtension[i].pszObjId, szOID_KEY_USAGE) == 0) keyUsage = &info->rgExtension[i];
        if (keyUsage == nullptr) {
            result = kChainAccepted;
            return 1;
        }
        DWORD size = 0;
        if (!CryptDecodeObject(kEncoding, szOID_KEY_USAGE, keyUsage->Value.pbData, keyUsage->Value.cbData,
                               CRYPT_DECODE_NOCOPY_FLAG, nullptr, &size))
            return 0;
        ByteArray buffer;
        buffer.resize(int32_t(size));
        if (!CryptDecodeObject(kEncoding, szOID_KEY_USAGE, keyUsage->Value.pbData, keyUsage->Value.cbData,
                               CRYPT_DECODE_NOCOPY_FLAG, buffer.data(), &size))
            return 0;
        const auto* bits = reinterpret_cast<const CRYPT_BIT_BLOB*>(buffer.data());
        result = kChainKeyUsage;
        if (bits->cbData > 0) {
            const BYTE first = bits->pbData[0];
            if ((first & CERT_DIGITAL_SIGNATURE_KEY_USAGE) && usage == kUsageSigning)
                result = kChainAccepted;
            else if ((first & CERT_KEY_ENCIPHERMENT_KEY_USAGE) && usage == kUsageEncryption)
                result = kChainAccepted;
        }
        return 1;
    } catch (const CertificateException& e) {
        traceError(traceText("CVER-0501", e));
        return 0;
    }
}

// Past the positions whose revocation state cannot be determined: each time the list loses the
// certificates up to the undetermined one and the rest is asked again.
int32_t ChainVerifier::walk(bool network, std::vector<Certificate>& list, const Certificate* root, int32_t r,
                            DWORD& index) {
    Verifier verifier;
    const DWORD first = index;
    DWORD skipped = 0, i = index;
    int32_t last = kVerifyUndetermined;
    while (true) {
        skipped += i + 1;
        list.erase(list.begin(), list.begin() + std::min<size_t>(list.size(), size_t(i) + 1));
        if (list.empty()) break;
        last = network ? verifier.certificateVerifierWithNetwork(list, root, &i)
                       : verifier.certificateVerifierWithLocal(list, root, &i);
        if (network && last == kVerifyBadSignature) last = kVerifyUndetermined;
        if (last != kVerifyUndetermined) break;
    }
    if (last != kVerifyGood && last != kVerifyUndetermined) {
        index = i + skipped;
        return last;
    }
    // Undetermined above the signer is tolerated when nothing further up fails; the signer's
    // own undetermined state stands.
    return first != 0 ? int32_t(kVerifyGood) : r;
}

int32_t ChainVerifier::verifyChain(const std::vector<CertificateInfo>& chain, const CertificateInfo* root,
                                   int32_t usage, int32_t& result) {
    try {
        if (checkKeyUsage(chain.front(), usage, result) == 0) return 0;
        if (result == kChainKeyUsage) return 1;
        const std::vector<Certificate> list = certificatesOf(chain);
        Verifier verifier;
        return convertResult(verifier.certificateVerifier(list, rootOf(root), nullptr), result);
    } catch (const CertificateException& e) {
        traceError(traceText("CVER-0201", e));
    } catch (const VerifierException& e) {
        traceError(traceText("CVER-0202", e));
    }
    return 0;
}

int32_t ChainVerifier::verifyChainWithLocal(const std::vector<CertificateInfo>& chain, const CertificateInfo* root,
                                            int32_t usage, int32_t& result, DWORD& index) {
    try {
        if (checkKeyUsage(chain.front(), usage, result) == 0) return 0;
        if (result == kChainKeyUsage) return 1;
        std::vector<Certificate> list = certificatesOf(chain);
        Verifier verifier;
        int32_t r = verifier.certificateVerifierWithLocal(list, rootOf(root), &index);
        if (r == kVerifyUndetermined) r = walk(false, list, rootOf(root), r, index);
        return convertResult(r, result);
    } catch (const CertificateException& e) {
        traceError(traceText("CVER-0301", e));
    } catch (const VerifierException& e) {
        traceError(traceText("CVER-0302", e));
    }
    return 0;
}

int32_t ChainVerifier::verifyChainWithNetwork(const std::vector<CertificateInfo>& chain, const CertificateInfo* root,
                                              int32_t usage, int32_t& result, DWORD& index) {
    try {
        if (verifyChainWithLocal(chain, root, usage, result, index) == 0) return 0;
        if (result != kChainUndetermined) return 1;
        std::vector<Certificate> list = certificatesOf(chain);
        Verifier verifier;
        int32_t r = verifier.certificateVerifierWithNetwork(list, rootOf(root), &index);
        // The providers' bad signature is no verdict on the chain's signatures here.
        if (r == kVerifyBadSignature) r = kVerifyUndetermined;
        if (r == kVerifyUndetermined) r = walk(true, list, rootOf(root), r, index);
        return convertResult(r, result);
    } catch (const CertificateException& e) {
        traceError(traceText("CVER-0401", e));
    } catch (const VerifierException& e) {
        traceError(traceText("CVER-0402", e));
    }
    return 0;
}

}  // namespace pki
