// pki::P7Signed: builds the PKCS#7 signed-data object a PDF signature carries. The signer
// certificate, the chain above it and the digest algorithm are set; then the encoded length is
// asked (to reserve room) or the message opened, and the content handed over. The signer's key
// is reached through the PrivateKey member. Failures are P7SignedExceptions (P7S identifiers).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PkiByteArray.h"
#include "PkiCertificate.h"
#include "PkiPrivateKey.h"

namespace pki {

enum : int32_t {  // digest algorithm numbers of the builder
    kDigestMD2 = 1,
    kDigestMD5 = 2,
    kDigestSHA1 = 3,
};

class P7Signed {
public:
    P7Signed();
    ~P7Signed() noexcept(false);  // P7S-0201, P7S-0202
    P7Signed(const P7Signed&) = delete;
    P7Signed& operator=(const P7Signed&) = delete;

    void setSignerCert(const Certificate& certificate);               // P7S-0501, P7S-0502
    void setChainCertList(const std::vector<Certificate>& list);      // P7S-1101, P7S-1102
    void setHashAlgorithm(const int32_t& algorithm) { digest_ = algorithm; }
    // The encoded length; with an output buffer the message is also opened (P7S-1201 to 1204).
    DWORD getSignedDataSize(ByteArray* output, const int32_t& length, const int32_t& flags);
    // The content; with final set the encoded message lands in the output buffer and the
    // message closes (P7S-1401 to 1404).
    void encodeSignedData(const uint8_t* bytes, const int32_t& length, const int32_t& final);

private:
    using Attributes = std::vector<std::pair<std::string, std::vector<ByteArray>>>;
    struct BuiltAttributes {
        std::vector<CRYPT_ATTRIBUTE> records;
        std::vector<std::vector<CRYPT_ATTR_BLOB>> values;
        std::vector<std::string> identifiers;
    };
    void setAttribute();  // P7S-2301, P7S-2302
    void buildAttributes(Attributes& table, BuiltAttributes& built);
    void releaseArrays();
    void closeCSP(HCRYPTPROV provider);  // P7S-2001

    int32_t digest_;
    Certificate signer_;
    Attributes authenticated_, unauthenticated_;
    std::vector<Certificate> chain_;
    ByteArray* output_;
    PrivateKey key_;
    HCRYPTPROV provider_;
    HCRYPTMSG message_;
    CMSG_SIGNED_ENCODE_INFO signedInfo_;
    CMSG_SIGNER_ENCODE_INFO signerTemplate_, signerInfo_;
    std::vector<CERT_BLOB> certificateBlobs_;
    std::string digestIdentifier_;
    BuiltAttributes authenticatedBuilt_, unauthenticatedBuilt_;
    DWORD expected_;
};

}  // namespace pki
