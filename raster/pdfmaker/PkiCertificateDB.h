// pki::CertificateDB: read access to the current user's system stores. It finds the signer's
// certificate with a private key in "MY" by issuer and serial number, lists issuer candidates
// from "CA" and "ROOT" and the CRLs of "CA", and builds a certificate's chain up to a root.
// Every operation opens its own provider and store and closes both before it returns, on every
// way out. Failures are CertificateDBExceptions (DB identifiers).
#pragma once

#include <vector>

#include "PkiByteArray.h"
#include "PkiCRL.h"
#include "PkiCertificate.h"

namespace pki {

enum : int32_t {  // store numbers
    kStoreMY = 1,
    kStoreAddressBook = 2,
    kStoreCA = 3,
    kStoreROOT = 4,
};

enum : int32_t {  // check modes: which candidates an operation accepts
    kCheckHasKey = 1,          // a private key is associated with it
    kCheckAny = 2,
    kCheckEndEntity = 3,       // the basic constraints say: not a CA
    kCheckNotEndEntity = 4,    // a CA, or no usable basic constraints
    kCheckSelfIssued = 5,      // subject name equals issuer name
};

enum : int32_t {  // what checkbasicConstraints finds
    kConstraintsNone = 0,
    kConstraintsCA = 1,
    kConstraintsEndEntity = 2,
};

class CertificateDB {
public:
    CertificateDB();
    ~CertificateDB() noexcept(false);  // DB-0201, DB-0202
    CertificateDB(const CertificateDB&) = delete;
    CertificateDB& operator=(const CertificateDB&) = delete;

    // 0 found and accepted (out assigned), 1 otherwise (out untouched).
    int32_t getCertificateFromMY(const ByteArray& issuer, const ByteArray& serial, Certificate& out);
    int32_t getCertificate(const int32_t& store, const int32_t& mode, const ByteArray& issuer,
                           const ByteArray& serial, Certificate& out);
    // 0 all candidates seen, 2 stopped at the maximum count (0 or less: no limit). Without name
    // bytes every certificate of the store is a candidate; with them, those whose subject
    // (bySubject not 0) or issuer is that name.
    int32_t getCertificateListFromCA(const ByteArray* name, std::vector<Certificate>& out, const int32_t& bySubject,
                                     const int32_t& maximum);
    int32_t getCertificateListFromROOT(const ByteArray* name, std::vector<Certificate>& out,
                                       const int32_t& bySubject, const int32_t& maximum);
    int32_t getCertificateList(const int32_t& store, const int32_t& mode, const ByteArray* name,
                               std::vector<Certificate>& out, const int32_t& bySubject, const int32_t& maximum);
    // Every CRL of the store, or those issued by the issuer when one is given and not empty.
    void getCRLListFromCA(const Certificate* issuer, std::vector<CRL>& out);
    void getCRLList(const int32_t& store, const Certificate* issuer, std::vector<CRL>& out);
    // The signer first, then each issuer, a root last when one was found: 0 built, 1 no chain.
    // Callers pass topLevel 1; the recursion passes 0.
    int32_t getChainCertList(const Certificate& certificate, const Certificate* issuer,
                             std::vector<Certificate>& chain, const int32_t& topLevel);

    int32_t checkCertificate(PCCERT_CONTEXT context, const int32_t& mode);
    static int32_t checkbasicConstraints(PCCERT_CONTEXT context);

    void openCSP(HCRYPTPROV& provider);
    void closeCSP(HCRYPTPROV provider);
    void openCertificateDB(HCRYPTPROV provider, const int32_t& store, HCERTSTORE& out);
    void closeCertificateDB(HCRYPTPROV provider, HCERTSTORE store);

private:
    // Set by no operation; the destructor releases them when set.
    HCRYPTPROV provider_;
    HCERTSTORE store_;
    PCCERT_CONTEXT context_;
    ByteArray name_;
};

}  // namespace pki
