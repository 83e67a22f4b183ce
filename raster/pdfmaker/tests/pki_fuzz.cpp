// Fuzz body over the PKI layer's readers of outside bytes: the first byte picks the reader, the
// rest is its input. Certificates go through the wrapper and every getter, the basic-constraints
// and key-usage checks; CRLs through the wrapper and the revocation check; names through the
// name texts both ways; extension values through the decoder.
#include <windows.h>
#include <wincrypt.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PkiCRL.h"
#include "PkiCertificateDB.h"
#include "PkiCertificateInfo.h"
#include "PkiChainVerifier.h"

namespace {

void certificate(const uint8_t* d, size_t n) {
    pki::CertificateInfo record;
    if (record.set_certificate(d, int32_t(n)) == 0) return;
    record.fill_texts();
    const pki::Certificate& c = record.certificate();
    (void)c.getIssuerBinary();
    (void)c.getSerialBinary();
    (void)pki::CertificateDB::checkbasicConstraints(c.getContext());
    pki::ChainVerifier verifier;
    int32_t result = 0;
    verifier.checkKeyUsage(record, pki::kUsageSigning, result);
    DWORD flags = CERT_STORE_SIGNATURE_FLAG | CERT_STORE_TIME_VALIDITY_FLAG;
    CertVerifySubjectCertificateContext(c.getContext(), c.getContext(), &flags);
}

void crl(const uint8_t* d, size_t n) {
    PCCRL_CONTEXT context = CertCreateCRLContext(pki::kEncoding, d, DWORD(n));
    if (context == nullptr) return;
    try {
        const pki::CRL wrapper(context);
        const pki::CRL copy(wrapper);
        (void)CertVerifyCRLTimeValidity(nullptr, copy.getContext()->pCrlInfo);
    } catch (const pki::ErrorException&) {
    }
    CertFreeCRLContext(context);
}

void names(const uint8_t* d, size_t n) {
    CERT_NAME_BLOB blob{DWORD(n), const_cast<BYTE*>(d)};
    for (DWORD type : {DWORD(CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG), DWORD(CERT_OID_NAME_STR),
                       DWORD(CERT_SIMPLE_NAME_STR | CERT_NAME_STR_NO_QUOTING_FLAG)}) {
        const DWORD size = CertNameToStrA(pki::kEncoding, &blob, type, nullptr, 0);
        std::vector<char> text(size);
        CertNameToStrA(pki::kEncoding, &blob, type, text.data(), size);
    }
    const std::string text(reinterpret_cast<const char*>(d), n);
    DWORD size = 0;
    const DWORD type = CERT_OID_NAME_STR | CERT_NAME_STR_ENABLE_T61_UNICODE_FLAG | CERT_NAME_STR_REVERSE_FLAG;
    if (CertStrToNameA(pki::kEncoding, text.c_str(), type, nullptr, nullptr, &size, nullptr) && size > 0) {
        std::vector<BYTE> der(size);
        CertStrToNameA(pki::kEncoding, text.c_str(), type, nullptr, der.data(), &size, nullptr);
    }
}

void extension(const uint8_t* d, size_t n) {
    for (LPCSTR type : {szOID_KEY_USAGE, szOID_BASIC_CONSTRAINTS, szOID_BASIC_CONSTRAINTS2}) {
        DWORD size = 0;
        if (!CryptDecodeObject(pki::kEncoding, type, d, DWORD(n), CRYPT_DECODE_NOCOPY_FLAG, nullptr, &size)) continue;
        std::vector<BYTE> out(size);
        CryptDecodeObject(pki::kEncoding, type, d, DWORD(n), CRYPT_DECODE_NOCOPY_FLAG, out.data(), &size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* d = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 4) {
    case 0: certificate(d, n); break;
    case 1: crl(d, n); break;
    case 2: names(d, n); break;
    default: extension(d, n); break;
    }
    return 0;
}
