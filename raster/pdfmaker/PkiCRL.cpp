// pki::CRL.
#include "PkiCRL.h"

#include "PkiCertificate.h"

namespace pki {

CRL::CRL(PCCRL_CONTEXT context) : context_(nullptr) {
    if (context == nullptr)
        throw CRLException(kCodePrecondition, "CRL-0201", "constructor:if(in_pccrl_context == NULL)", 0);
    context_ = CertCreateCRLContext(kEncoding, context->pbCrlEncoded, context->cbCrlEncoded);
    if (context_ == nullptr)
        throw CRLException(kCodePlatformCall, "CRL-0202", "constructor:CertCreateCRLContext", GetLastError());
}

CRL::CRL(const CRL& other) : context_(nullptr) {
    if (other.isEmpty())
        throw CRLException(kCodePrecondition, "CRL-0601", "copyConstructor:if(in_crl.isEmpty() == TRUE)", 0);
    context_ = CertCreateCRLContext(kEncoding, other.context_->pbCrlEncoded, other.context_->cbCrlEncoded);
    if (context_ == nullptr)
        throw CRLException(kCodePlatformCall, "CRL-0602", "copyConstructor:CertCreateCRLContext", GetLastError());
}

CRL& CRL::operator=(const CRL& other) {
    if (this == &other) return *this;
    if (context_ != nullptr) {
        CertFreeCRLContext(context_);
        context_ = nullptr;
    }
    if (other.isEmpty()) return *this;
    context_ = CertCreateCRLContext(kEncoding, other.context_->pbCrlEncoded, other.context_->cbCrlEncoded);
    if (context_ == nullptr)
        throw CRLException(kCodePlatformCall, "CRL-0701", "operator=:CertCreateCRLContext", GetLastError());
    return *this;
}

CRL::~CRL() {
    if (context_ != nullptr) CertFreeCRLContext(context_);
}

}  // namespace pki
