// pki::Certificate: owns one certificate context, never shared (every construction and
// assignment makes a fresh one from the source's encoded bytes), and hands out its issuer,
// subject, common names, serial number and validity. Failures are CertificateExceptions.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "PkiByteArray.h"
#include "PkiError.h"

namespace pki {

class Certificate {
public:
    Certificate();
    explicit Certificate(PCCERT_CONTEXT context);       // CERT-0201, CERT-0202
    Certificate(const uint8_t* bytes, int32_t length);  // CERT-0401
    Certificate(const Certificate& other);              // CERT-0601, CERT-0602
    Certificate& operator=(const Certificate& other);   // CERT-0701; an empty source empties
    ~Certificate();

    BOOL isEmpty() const { return context_ == nullptr ? TRUE : FALSE; }
    PCCERT_CONTEXT getContext() const { return context_; }
    // Both empty, or both held with the same issuer and serial number.
    bool operator==(const Certificate& other) const;
    bool operator!=(const Certificate& other) const { return !(*this == other); }

    // X.500 texts, relative names in reverse order.
    std::string getIssuer() const;
    ByteArray getIssuerBinary() const;
    std::string getIssuerCN() const;
    // Upper-case hex, most significant byte first, leading zeros kept.
    std::string getSerial() const;
    // Least significant byte first, as the platform keeps it.
    ByteArray getSerialBinary() const;
    std::string getSubject() const;
    std::string getSubjectCN() const;
    void getValidity(FILETIME& notBefore, FILETIME& notAfter) const;

private:
    std::string nameText(bool issuer, const char* id, const char* method) const;
    std::string displayName(bool issuer, const char* id, const char* method) const;
    void requireHeld(const char* id, const char* method) const;
    PCCERT_CONTEXT context_;
};

// The encoding every certificate call of the layer passes.
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

}  // namespace pki
