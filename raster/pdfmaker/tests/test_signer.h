// The PKI tests' signer as the PDF maker's callers select it: by its certificate's issuer and
// serial texts, signing at a fixed time in a zone nine hours east.
#pragma once

#include <openssl/evp.h>

#include <string>

#include "FmtLibPdfSig.h"
#include "PkiCertificate.h"
#include "pki_fixtures.h"

struct TestSigner {
    std::string issuer, serial;
    FmtLibPdfIssuerAndSerial pair{};
    FmtLibPdfCertSelect select{};
    FmtLibPdfSigParam param{};  // a signature on page 1, invisible
    FmtLibPdfSigTime time{};

    TestSigner() {
        const pki_test::Bytes der = pki_test::fixture("signer.der");
        const pki::Certificate cert(der.data(), int32_t(der.size()));
        issuer = cert.getIssuer();
        serial = cert.getSerial();
        pair = {issuer.c_str(), serial.c_str()};
        select = {2, 1, &pair, nullptr, 0, 0};
        param = on(1);
        time.time = 1700000000;
        time.timezone = 540;
    }
    // The signature on a page, at 0.1 inch from the top left corner, half an inch by a quarter.
    FmtLibPdfSigParam on(int32_t page, const FmtLibPdfSigAppea* stamp = nullptr) const {
        return {1, 0, &select, page, 254, 254, 1270, 635, stamp};
    }
};

// The SHA-1 digest of the bytes in lower-case hexadecimal, as a signature's content holds it.
inline std::string sha1Hex(const std::string& bytes) {
    uint8_t md[20];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha1(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) out += digits[md[i] >> 4], out += digits[md[i] & 15];
    return out;
}
