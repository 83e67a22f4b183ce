// pki::P7Signed.
#include "PkiP7Signed.h"

#include <cstring>

namespace pki {

namespace {

enum : int32_t {
    kCodeRelease = 2,
    kCodeLength = 3,
    kCodeClose = 4,
    kCodeUpdate = 5,
    kCodeRead = 6,
    kCodeEmpty = 7,
    kCodeAlloc = 8,
    kCodeCaughtCertificate = 10,
    kCodeCaughtKey = 12,
};

constexpr DWORD kMessageEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

const char* digestIdentifier(int32_t algorithm) {
    switch (algorithm) {
    case kDigestMD2: return szOID_RSA_MD2;
    case kDigestMD5: return szOID_RSA_MD5;
    case kDigestSHA1: return szOID_OIWSEC_sha1;
    default: return "";
    }
}

}  // namespace

P7Signed::P7Signed()
    : digest_(0), output_(nullptr), provider_(0), message_(nullptr), signedInfo_{}, signerTemplate_{}, signerInfo_{},
      expected_(0) {}

P7Signed::~P7Signed() noexcept(false) {
    releaseArrays();
    if (message_ != nullptr && !CryptMsgClose(message_))
        throw P7SignedException(kCodeClose, "P7S-0201", "destructor:CryptMsgClose", GetLastError());
    message_ = nullptr;
    if (provider_ != 0) {
        try {
            closeCSP(provider_);
        } catch (const P7SignedException& e) {
            throw convert<P7SignedException>(e, e.getErrorCode(), "P7S-0202", "destructor:closeCSP");
        }
    }
}

void P7Signed::closeCSP(HCRYPTPROV provider) {
    if (!CryptReleaseContext(provider, 0))
        throw P7SignedException(kCodeRelease, "P7S-2001", "closeCSP:CryptReleaseContext", GetLastError());
}

void P7Signed::setSignerCert(const Certificate& certificate) {
    if (certificate.isEmpty())
        throw P7SignedException(kCodeEmpty, "P7S-0501", "setSignerCert:if(in_signercert.isEmpty() == TRUE)", 0);
    try {
        signer_ = certificate;
    } catch (const CertificateException& e) {
        throw convert<P7SignedException>(e, kCodeCaughtCertificate, "P7S-0502", "setSignerCert:CertificateException");
    }
}

void P7Signed::setChainCertList(const std::vector<Certificate>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].isEmpty())
            throw P7SignedException(kCodeEmpty, "P7S-1101",
                                    "setChainCertList:if(in_chaincertlist[i].isEmpty() == TRUE)", uint32_t(i));
    try {
        chain_.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i) chain_[i] = list[i];
    } catch (const CertificateException& e) {
        throw convert<P7SignedException>(e, kCodeCaughtCertificate, "P7S-1102",
                                         "setChainCertList:CertificateException");
    }
}

void P7Signed::buildAttributes(Attributes& table, BuiltAttributes& built) {
    built.identifiers.reserve(table.size());
    built.values.resize(table.size());
    for (size_t a = 0; a < table.size(); ++a) {
        built.identifiers.push_back(table[a].first);
        for (ByteArray& value : table[a].second)
            built.values[a].push_back(CRYPT_ATTR_BLOB{DWORD(value.length()), value.data()});
    }
    for (size_t a = 0; a < table.size(); ++a)
        built.records.push_back(CRYPT_ATTRIBUTE{built.identifiers[a].data(), DWORD(built.values[a].size()),
                                                built.values[a].empty() ? nullptr : built.values[a].data()});
}

void P7Signed::setAttribute() {
    digestIdentifier_ = digestIdentifier(digest_);
    {
        AllocationFailureHandler handler;
        try {
            certificateBlobs_.assign(chain_.size() + 1, CERT_BLOB{0, nullptr});
            buildAttributes(authenticated_, authenticatedBuilt_);
            buildAttributes(unauthenticated_, unauthenticatedBuilt_);
        } catch (const pki::bad_alloc&) {
            releaseArrays();
            throw P7SignedException(kCodeAlloc, "P7S-2301", "encodeSignedData:new", 0);
        }
    }
    std::memset(&signerTemplate_, 0, sizeof signerTemplate_);
    signerTemplate_.cbSize = sizeof signerTemplate_;
    signerTemplate_.pCertInfo = signer_.isEmpty() ? nullptr : signer_.getContext()->pCertInfo;
    try {
        signerTemplate_.hCryptProv = key_.getKeyHandle(signer_);
    } catch (const PrivateKeyException& e) {
        releaseArrays();
        throw convert<P7SignedException>(e, kCodeCaughtKey, "P7S-2302", "encodeSignedData:PrivateKeyException");
    }
    signerTemplate_.dwKeySpec = AT_KEYEXCHANGE;
    signerTemplate_.HashAlgorithm.pszObjId = digestIdentifier_.data();
    signerTemplate_.HashAlgorithm.Parameters = CRYPT_OBJID_BLOB{0, nullptr};
    signerTemplate_.pvHashAuxInfo = nullptr;
    if (!authenticatedBuilt_.records.empty()) {
        signerTemplate_.cAuthAttr = DWORD(authenticatedBuilt_.records.size());
        signerTemplate_.rgAuthAttr = authenticatedBuilt_.records.data();
    }
    if (!unauthenticatedBuilt_.records.empty()) {
        signerTemplate_.cUnauthAttr = DWORD(unauthenticatedBuilt_.records.size());
        signerTemplate_.rgUnauthAttr = unauthenticatedBuilt_.records.data();
    }
    signerInfo_ = signerTemplate_;
    certificateBlobs_[0] = CERT_BLOB{signer_.getContext()->cbCertEncoded, signer_.getContext()->pbCertEncoded};
    for (size_t i = 0; i < chain_.size(); ++i)
        certificateBlobs_[i + 1] = CERT_BLOB{chain_[i].getContext()->cbCertEncoded, chain_[i].getContext()->pbCertEncoded};
    std::memset(&signedInfo_, 0, sizeof signedInfo_);
    signedInfo_.cbSize = sizeof signedInfo_;
    signedInfo_.cSigners = 1;
    signedInfo_.rgSigners = &signerInfo_;
    signedInfo_.cCertEncoded = DWORD(certificateBlobs_.size());
    signedInfo_.rgCertEncoded = certificateBlobs_.data();
}

void P7Signed::releaseArrays() {
    certificateBlobs_.clear();
    authenticatedBuilt_ = BuiltAttributes();
    unauthenticatedBuilt_ = BuiltAttributes();
    signedInfo_.rgCertEncoded = nullptr;
    signedInfo_.cCertEncoded = 0;
    output_ = nullptr;
    expected_ = 0;
}

DWORD P7Signed::getSignedDataSize(ByteArray* output, const int32_t& length, const int32_t& flags) {
    try {
        setAttribute();
    } catch (const P7SignedException& e) {
        throw convert<P7SignedException>(e, e.getErrorCode(), "P7S-1201", "getSignedDataSize:setAttribute");
    }
    const DWORD encoded =
        CryptMsgCalculateEncodedLength(kMessageEncoding, DWORD(flags), CMSG_SIGNED, &signedInfo_, nullptr, DWORD(length));
    if (encoded == 0) {
        const DWORD error = GetLastError();
        releaseArrays();
        if (output != nullptr)
            throw P7SignedException(kCodeLength, "P7S-1203", "getSignedDataSize:CryptMsgCalculateEncodedLength", error);
        throw P7SignedException(kCodeLength, "P7S-1202", "getSignedDataSize:CryptMsgCalculateEncodedLength(NULL)",
                                error);
    }
    if (output == nullptr) {
        releaseArrays();
        return encoded;
    }
    output_ = output;
    expected_ = encoded;
    message_ = CryptMsgOpenToEncode(kMessageEncoding, DWORD(flags), CMSG_SIGNED, &signedInfo_, nullptr, nullptr);
    if (message_ == nullptr) {
        const DWORD error = GetLastError();
        releaseArrays();
        throw P7SignedException(kCodeLength, "P7S-1204", "createSignedData:CryptMsgOpenToEncode", error);
    }
    return encoded;
}

void P7Signed::encodeSignedData(const uint8_t* bytes, const int32_t& length, const int32_t& final) {
    if (!CryptMsgUpdate(message_, bytes, DWORD(length), final != 0 ? TRUE : FALSE)) {
        const DWORD error = GetLastError();
        releaseArrays();
        if (message_ != nullptr) CryptMsgClose(message_);
        message_ = nullptr;
        throw P7SignedException(kCodeUpdate, "P7S-1401", "encodeSignedData:CryptMsgUpdate", error);
    }
    if (final == 0) return;
    if (output_ != nullptr) {
        AllocationFailureHandler handler;
        DWORD size = expected_;
        BYTE* buffer = nullptr;
        try {
            buffer = new BYTE[size > 0 ? size : 1];
        } catch (const pki::bad_alloc&) {
            releaseArrays();
            CryptMsgClose(message_);
            message_ = nullptr;
            throw P7SignedException(kCodeAlloc, "P7S-1403", "encodeSignedData:new", size);
        }
        if (!CryptMsgGetParam(message_, CMSG_CONTENT_PARAM, 0, buffer, &size)) {
            const DWORD error = GetLastError();
            delete[] buffer;
            releaseArrays();
            CryptMsgClose(message_);
            message_ = nullptr;
            throw P7SignedException(kCodeRead, "P7S-1402", "encodeSignedData:CryptMsgGetParam", error);
        }
        output_->assign(buffer, int32_t(size));
        delete[] buffer;
    }
    releaseArrays();
    if (!CryptMsgClose(message_))
        throw P7SignedException(kCodeClose, "P7S-1404", "encodeSignedData:CryptMsgClose", GetLastError());
    message_ = nullptr;
}

}  // namespace pki
