// PKCS#7 signed messages for encoding, over OpenSSL's CMS: one signer named by issuer and
// serial number, no authenticated attributes, the certificates in the order given, the content
// carried inside (or detached) as data. The length is measured by making the message over
// zero bytes of the content's length, which gives the exact length: the signature's length is
// the key's, whatever the content.
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypt_objects.h"

namespace platcrypt {

namespace {

struct MsgObj {
    DWORD flags = 0;
    std::vector<X509*> certs;  // in blob order
    X509* signer = nullptr;
    EVP_PKEY* key = nullptr;
    const EVP_MD* md = nullptr;
    Bytes content, encoded;
    bool finished = false;
    ~MsgObj() {
        for (X509* c : certs) X509_free(c);
        X509_free(signer);
        EVP_PKEY_free(key);
        OPENSSL_cleanse(content.data(), content.size());
    }
};

BOOL fail(HRESULT code) {
    SetLastError(DWORD(code));
    return FALSE;
}

const EVP_MD* digestOf(LPCSTR oid) {
    if (oid == nullptr) return nullptr;
    if (std::strcmp(oid, szOID_OIWSEC_sha1) == 0) return EVP_sha1();
    if (std::strcmp(oid, szOID_RSA_MD5) == 0) return EVP_md5();
    return nullptr;  // MD2 signing is not available, nor any other
}

// The description checked and taken over into a message; null with the last error set.
MsgObj* prepare(DWORD encoding, DWORD flags, DWORD type, const void* info) {
    if (!validEncoding(encoding) || !(encoding & PKCS_7_ASN_ENCODING) || info == nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    if (type != CMSG_SIGNED) {
        SetLastError(DWORD(CRYPT_E_INVALID_MSG_TYPE));
        return nullptr;
    }
    const auto* signedInfo = static_cast<const CMSG_SIGNED_ENCODE_INFO*>(info);
    if (signedInfo->cbSize < sizeof(CMSG_SIGNED_ENCODE_INFO) || signedInfo->cSigners != 1 ||
        signedInfo->rgSigners == nullptr || signedInfo->rgSigners->cbSize < sizeof(CMSG_SIGNER_ENCODE_INFO) ||
        signedInfo->rgSigners->pCertInfo == nullptr || (signedInfo->cCertEncoded > 0 && !signedInfo->rgCertEncoded) ||
        signedInfo->cCrlEncoded != 0 || signedInfo->rgSigners->cAuthAttr != 0 ||
        signedInfo->rgSigners->cUnauthAttr != 0) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    const CMSG_SIGNER_ENCODE_INFO& signer = *signedInfo->rgSigners;
    const EVP_MD* md = digestOf(signer.HashAlgorithm.pszObjId);
    if (md == nullptr) {
        SetLastError(DWORD(CRYPT_E_UNKNOWN_ALGO));
        return nullptr;
    }
    EVP_PKEY* key = providerKey(signer.hCryptProv);
    if (key == nullptr) {
        SetLastError(DWORD(NTE_BAD_KEYSET));
        return nullptr;
    }
    auto* msg = new MsgObj;
    msg->flags = flags;
    msg->md = md;
    EVP_PKEY_up_ref(key);
    msg->key = key;
    for (DWORD i = 0; i < signedInfo->cCertEncoded; ++i) {
        const CERT_BLOB& blob = signedInfo->rgCertEncoded[i];
        const unsigned char* p = blob.pbData;
        X509* cert = p != nullptr ? d2i_X509(nullptr, &p, long(blob.cbData)) : nullptr;
        if (cert == nullptr) {
            delete msg;
            SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
            return nullptr;
        }
        msg->certs.push_back(cert);
        CertObj* parsed = newCert(blob.pbData, blob.cbData);
        const bool isSigner = parsed != nullptr && msg->signer == nullptr &&
                              CertCompareCertificate(encoding, &parsed->info, signer.pCertInfo);
        delete parsed;
        if (isSigner) {
            X509_up_ref(cert);
            msg->signer = cert;
        }
    }
    // The signer's certificate comes with the message's certificates; without it there is no
    // public half to name the signer by.
    if (msg->signer == nullptr || X509_check_private_key(msg->signer, msg->key) != 1) {
        delete msg;
        SetLastError(DWORD(CRYPT_E_NOT_FOUND));
        return nullptr;
    }
    return msg;
}

bool encode(const MsgObj& msg, const Bytes& content, Bytes& out) {
    const unsigned flags = CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP | CMS_NOATTR | CMS_NOCERTS |
                           ((msg.flags & CMSG_DETACHED_FLAG) ? CMS_DETACHED : 0);
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, flags);
    bool ok = cms != nullptr && CMS_add1_signer(cms, msg.signer, msg.key, msg.md, flags) != nullptr;
    for (X509* cert : msg.certs) ok = ok && CMS_add1_cert(cms, cert) == 1;
    BIO* data = ok ? BIO_new_mem_buf(content.empty() ? "" : reinterpret_cast<const char*>(content.data()),
                                     int(content.size()))
                   : nullptr;
    ok = ok && data != nullptr && CMS_final(cms, data, nullptr, flags) == 1;
    unsigned char* der = nullptr;
    const int n = ok ? i2d_CMS_ContentInfo(cms, &der) : 0;
    ok = ok && n > 0;
    if (ok) out.assign(der, der + n);
    OPENSSL_free(der);
    BIO_free(data);
    CMS_ContentInfo_free(cms);
    ERR_clear_error();
    return ok;
}

}  // namespace

}  // namespace platcrypt

using namespace platcrypt;

extern "C" DWORD WINAPI CryptMsgCalculateEncodedLength(DWORD encoding, DWORD flags, DWORD type, const void* info,
                                                       LPSTR inner, DWORD cbData) {
    if (inner != nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return 0;
    }
    MsgObj* msg = prepare(encoding, flags, type, info);
    if (msg == nullptr) return 0;
    Bytes encoded;
    const bool ok = encode(*msg, Bytes(cbData, 0), encoded);
    delete msg;
    if (!ok) {
        SetLastError(DWORD(CRYPT_E_MSG_ERROR));
        return 0;
    }
    return DWORD(encoded.size());
}

extern "C" HCRYPTMSG WINAPI CryptMsgOpenToEncode(DWORD encoding, DWORD flags, DWORD type, const void* info,
                                                 LPSTR inner, PCMSG_STREAM_INFO stream) {
    if (inner != nullptr || stream != nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    return prepare(encoding, flags, type, info);
}

extern "C" BOOL WINAPI CryptMsgUpdate(HCRYPTMSG handle, const BYTE* data, DWORD n, BOOL final) {
    auto* msg = static_cast<MsgObj*>(handle);
    if (msg == nullptr || (n > 0 && data == nullptr)) return fail(E_INVALIDARG);
    if (msg->finished) return fail(CRYPT_E_MSG_ERROR);
    if (n > 0) msg->content.insert(msg->content.end(), data, data + n);
    if (!final) return TRUE;
    msg->finished = true;
    if (!encode(*msg, msg->content, msg->encoded)) return fail(CRYPT_E_MSG_ERROR);
    return TRUE;
}

extern "C" BOOL WINAPI CryptMsgGetParam(HCRYPTMSG handle, DWORD type, DWORD index, void* data, DWORD* size) {
    auto* msg = static_cast<MsgObj*>(handle);
    if (msg == nullptr || size == nullptr || index != 0) return fail(E_INVALIDARG);
    if (type != CMSG_CONTENT_PARAM) return fail(CRYPT_E_INVALID_MSG_TYPE);
    if (!msg->finished || msg->encoded.empty()) return fail(CRYPT_E_MSG_ERROR);
    const DWORD needed = DWORD(msg->encoded.size());
    if (data == nullptr) {
        *size = needed;
        return TRUE;
    }
    if (*size < needed) {
        *size = needed;
        return fail(ERROR_MORE_DATA);
    }
    std::memcpy(data, msg->encoded.data(), needed);
    *size = needed;
    return TRUE;
}

extern "C" BOOL WINAPI CryptMsgClose(HCRYPTMSG handle) {
    delete static_cast<MsgObj*>(handle);
    return TRUE;
}
