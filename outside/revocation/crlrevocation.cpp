// A revocation provider as the machine registers one: CertDllVerifyRevocation answers for
// each certificate of the array, in order, from the CRLs its issuer signed that the current
// user's intermediate ("CA") store holds. The issuer is the next certificate of the array with
// CERT_VERIFY_REV_CHAIN_FLAG, else the parameters' issuer, else the store certificate whose
// subject is the certificate's issuer. No current CRL with a good signature: the state cannot
// be checked (CRYPT_E_NO_REVOCATION_CHECK), or, when the issuer's CRLs are all past their next
// update, the list cannot be had fresh (CRYPT_E_REVOCATION_OFFLINE); listed: CRYPT_E_REVOKED.
#include <windows.h>
#include <wincrypt.h>

namespace {

PCCERT_CONTEXT storeIssuer(HCERTSTORE store, PCCERT_CONTEXT subject) {
    return CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_NAME,
                                      &subject->pCertInfo->Issuer, nullptr);
}

// 0, or the error that answers for this certificate.
DWORD check(HCERTSTORE ca, PCCERT_CONTEXT subject, PCCERT_CONTEXT issuer) {
    bool anySigned = false, anyCurrent = false;
    PCCRL_CONTEXT crl = nullptr;
    while (true) {
        DWORD flags = CERT_STORE_SIGNATURE_FLAG | CERT_STORE_TIME_VALIDITY_FLAG;
        crl = CertGetCRLFromStore(ca, issuer, crl, &flags);
        if (crl == nullptr) break;
        if (flags & CERT_STORE_SIGNATURE_FLAG) continue;  // not the issuer's: not believed
        anySigned = true;
        if (flags & CERT_STORE_TIME_VALIDITY_FLAG) continue;
        anyCurrent = true;
        PCRL_INFO info = crl->pCrlInfo;
        if (!CertVerifyCRLRevocation(X509_ASN_ENCODING, subject->pCertInfo, 1, &info)) {
            CertFreeCRLContext(crl);
            return DWORD(CRYPT_E_REVOKED);
        }
    }
    if (anyCurrent) return 0;
    return anySigned ? DWORD(CRYPT_E_REVOCATION_OFFLINE) : DWORD(CRYPT_E_NO_REVOCATION_CHECK);
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI CertDllVerifyRevocation(DWORD, DWORD revType, DWORD count,
                                                                      PVOID contexts[], DWORD flags,
                                                                      PCERT_REVOCATION_PARA para,
                                                                      PCERT_REVOCATION_STATUS status) {
    if (status == nullptr || revType != CERT_CONTEXT_REVOCATION_TYPE || (count > 0 && contexts == nullptr)) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    HCERTSTORE ca = CertOpenSystemStoreA(0, "CA");
    HCERTSTORE root = CertOpenSystemStoreA(0, "ROOT");
    DWORD error = 0, index = 0;
    for (DWORD i = 0; i < count && error == 0; ++i) {
        auto subject = static_cast<PCCERT_CONTEXT>(contexts[i]);
        PCCERT_CONTEXT issuer = nullptr;
        PCCERT_CONTEXT found = nullptr;
        if ((flags & CERT_VERIFY_REV_CHAIN_FLAG) && i + 1 < count) {
            issuer = static_cast<PCCERT_CONTEXT>(contexts[i + 1]);
        } else if (para != nullptr && para->cbSize >= sizeof(CERT_REVOCATION_PARA) && para->pIssuerCert != nullptr) {
            issuer = para->pIssuerCert;
        } else {
            found = ca != nullptr ? storeIssuer(ca, subject) : nullptr;
            if (found == nullptr && root != nullptr) found = storeIssuer(root, subject);
            issuer = found;
        }
        error = ca == nullptr || issuer == nullptr ? DWORD(CRYPT_E_NO_REVOCATION_CHECK) : check(ca, subject, issuer);
        if (found != nullptr) CertFreeCertificateContext(found);
        index = i;
    }
    if (ca != nullptr) CertCloseStore(ca, CERT_CLOSE_STORE_FORCE_FLAG);
    if (root != nullptr) CertCloseStore(root, CERT_CLOSE_STORE_FORCE_FLAG);
    status->dwIndex = error != 0 ? index : 0;
    status->dwError = error;
    status->dwReason = error == DWORD(CRYPT_E_REVOKED) ? CRL_REASON_UNSPECIFIED : 0;
    if (error == 0) return TRUE;
    SetLastError(error);
    return FALSE;
}
