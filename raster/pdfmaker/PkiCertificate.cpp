// pki::Certificate.
#include "PkiCertificate.h"

#include <cstring>

namespace pki {

namespace {

PCCERT_CONTEXT fromBytes(const BYTE* bytes, DWORD length) {
    return CertCreateCertificateContext(kEncoding, bytes, length);
}

}  // namespace

Certificate::Certificate() : context_(nullptr) {}

Certificate::Certificate(PCCERT_CONTEXT context) : context_(nullptr) {
    if (context == nullptr)
        throw CertificateException(kCodePrecondition, "CERT-0201", "constructor:if(in_pccert_context == NULL)", 0);
    context_ = fromBytes(context->pbCertEncoded, context->cbCertEncoded);
    if (context_ == nullptr)
        throw CertificateException(kCodePlatformCall, "CERT-0202", "constructor:CertCreateCertificateContext",
                                   GetLastError());
}

Certificate::Certificate(const uint8_t* bytes, int32_t length) : context_(nullptr) {
    context_ = fromBytes(bytes, DWORD(length));
    if (context_ == nullptr)
        throw CertificateException(kCodePlatformCall, "CERT-0401", "constructor:CertCreateCertificateContext",
                                   GetLastError());
}

Certificate::Certificate(const Certificate& other) : context_(nullptr) {
    if (other.isEmpty())
        throw CertificateException(kCodePrecondition, "CERT-0601",
                                   "copyConstructor:if(in_certificate.isEmpty() == TRUE)", 0);
    context_ = fromBytes(other.context_->pbCertEncoded, other.context_->cbCertEncoded);
    if (context_ == nullptr)
        throw CertificateException(kCodePlatformCall, "CERT-0602", "copyConstructor:CertCreateCertificateContext",
                                   GetLastError());
}

Certificate& Certificate::operator=(const Certificate& other) {
    if (this == &other) return *this;
    if (context_ != nullptr) {
        CertFreeCertificateContext(context_);
        context_ = nullptr;
    }
    if (other.isEmpty()) return *this;
    context_ = fromBytes(other.context_->pbCertEncoded, other.context_->cbCertEncoded);
    if (context_ == nullptr)
        throw CertificateException(kCodePlatformCall, "CERT-0701", "operator=:CertCreateCertificateContext",
                                   GetLastError());
    return *this;
}

Certificate::~Certificate() {
    if (context_ != nullptr) CertFreeCertificateContext(context_);
}

bool Certificate::operator==(const Certificate& other) const {
    if (isEmpty() || other.isEmpty()) return isEmpty() && other.isEmpty();
    return CertCompareCertificate(kEncoding, context_->pCertInfo, other.context_->pCertInfo) != FALSE;
}

void Certificate::requireHeld(const char* id, const char* method) const {
    if (isEmpty())
        throw CertificateException(kCodePrecondition, id, std::string(method) + ":if(isEmpty() == TRUE)", 0);
}

// Size, allocate, zero, convert: the text is whatever the zeroed buffer holds after the
// conversion, whose result is not tested.
std::string Certificate::nameText(bool issuer, const char* id, const char* method) const {
    CERT_NAME_BLOB* name = issuer ? &context_->pCertInfo->Issuer : &context_->pCertInfo->Subject;
    const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
    const DWORD size = CertNameToStrA(kEncoding, name, type, nullptr, 0);
    AllocationFailureHandler handler;
    char* buffer = nullptr;
    try {
        buffer = new char[size];
    } catch (const pki::bad_alloc&) {
        throw CertificateException(kCodeAllocation, id, std::string(method) + ":new", size);
    }
    std::memset(buffer, 0, size);
    CertNameToStrA(kEncoding, name, type, buffer, size);
    std::string text(buffer, strnlen(buffer, size));
    delete[] buffer;
    return text;
}

std::string Certificate::displayName(bool issuer, const char* id, const char* method) const {
    const DWORD flags = issuer ? CERT_NAME_ISSUER_FLAG : 0;
    const DWORD size = CertGetNameStringA(context_, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, nullptr, 0);
    AllocationFailureHandler handler;
    char* buffer = nullptr;
    try {
        buffer = new char[size];
    } catch (const pki::bad_alloc&) {
        throw CertificateException(kCodeAllocation, id, std::string(method) + ":new", size);
    }
    std::memset(buffer, 0, size);
    CertGetNameStringA(context_, CERT_NAME_SIMPLE_DISPLAY_TYPE, flags, nullptr, buffer, size);
    std::string text(buffer, strnlen(buffer, size));
    delete[] buffer;
    return text;
}

std::string Certificate::getIssuer() const {
    requireHeld("CERT-0901", "getIssuer");
    return nameText(true, "CERT-0902", "getIssuer");
}

ByteArray Certificate::getIssuerBinary() const {
    requireHeld("CERT-1001", "getIssuerBinary");
    ByteArray out;
    const CERT_NAME_BLOB& name = context_->pCertInfo->Issuer;
    out.assign(name.pbData, int32_t(name.cbData));
    return out;
}

std::string Certificate::getIssuerCN() const {
    requireHeld("CERT-1101", "getIssuerCN");
    return displayName(true, "CERT-1102", "getIssuerCN");
}

std::string Certificate::getSerial() const {
    requireHeld("CERT-1201", "getSerial");
    static const char kHex[] = "0123456789ABCDEF";
    const CRYPT_INTEGER_BLOB& serial = context_->pCertInfo->SerialNumber;
    std::string text;
    for (DWORD i = 0; i < serial.cbData; ++i) {
        text.insert(text.begin(), kHex[serial.pbData[i] & 15]);
        text.insert(text.begin(), kHex[serial.pbData[i] >> 4]);
    }
    return text;
}

ByteArray Certificate::getSerialBinary() const {
    requireHeld("CERT-1301", "getSerialBinary");
    ByteArray out;
    const CRYPT_INTEGER_BLOB& serial = context_->pCertInfo->SerialNumber;
    out.assign(serial.pbData, int32_t(serial.cbData));
    return out;
}

std::string Certificate::getSubject() const {
    requireHeld("CERT-1401", "getSubject");
    return nameText(false, "CERT-1402", "getSubject");
}

std::string Certificate::getSubjectCN() const {
    requireHeld("CERT-1601", "getSubjectCN");
    return displayName(false, "CERT-1602", "getSubjectCN");
}

void Certificate::getValidity(FILETIME& notBefore, FILETIME& notAfter) const {
    requireHeld("CERT-1701", "getValidity");
    notBefore = context_->pCertInfo->NotBefore;
    notAfter = context_->pCertInfo->NotAfter;
}

}  // namespace pki
