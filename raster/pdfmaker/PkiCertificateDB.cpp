// pki::CertificateDB.
#include "PkiCertificateDB.h"

#include <cstring>
#include <string>

#include "PkiPrivateKey.h"

namespace pki {

namespace {

enum : int32_t {
    kProviderAcquire = 1,
    kProviderRelease = 2,
    kStoreOpen = 3,
    kStoreClose = 4,
    kAllocation = 5,
    kStoreNumber = 6,
    kCaughtCertificate = 7,
    kCaughtCRL = 8,
};

using DBError = CertificateDBException;

const char* storeName(int32_t store) {
    switch (store) {
    case kStoreMY: return "MY";
    case kStoreAddressBook: return "AddressBook";
    case kStoreCA: return "CA";
    case kStoreROOT: return "ROOT";
    default: return nullptr;
    }
}

// A failure in an operation's work phase: the store closes with everything it still holds and
// the provider goes, before the operation throws.
void abandon(HCRYPTPROV provider, HCERTSTORE store) {
    CertCloseStore(store, CERT_CLOSE_STORE_FORCE_FLAG);
    CryptReleaseContext(provider, 0);
}

BYTE* copyOf(const ByteArray& bytes) {
    BYTE* copy = new BYTE[bytes.length() > 0 ? bytes.length() : 1];
    if (bytes.length() > 0) std::memcpy(copy, bytes.data(), size_t(bytes.length()));
    return copy;
}

bool verifies(const Certificate& subject, const Certificate& issuer, bool& callFailed) {
    DWORD flags = CERT_STORE_SIGNATURE_FLAG | CERT_STORE_TIME_VALIDITY_FLAG;
    callFailed = !CertVerifySubjectCertificateContext(subject.getContext(), issuer.getContext(), &flags);
    return !callFailed && flags == 0;
}

}  // namespace

CertificateDB::CertificateDB() : provider_(0), store_(nullptr), context_(nullptr) {}

CertificateDB::~CertificateDB() noexcept(false) {
    if (context_ != nullptr) CertFreeCertificateContext(context_);
    if (store_ != nullptr) {
        try {
            closeCertificateDB(provider_, store_);
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-0201", "destructor:closeCertificateDB");
        }
    }
    if (provider_ != 0) {
        try {
            closeCSP(provider_);
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-0202", "destructor:closeCSP");
        }
    }
}

void CertificateDB::openCSP(HCRYPTPROV& provider) {
    if (!CryptAcquireContextA(&provider, nullptr, kBaseProvider, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        throw DBError(kProviderAcquire, "DB-1901", "openCSP:CryptAcquireContext", GetLastError());
}

void CertificateDB::closeCSP(HCRYPTPROV provider) {
    if (!CryptReleaseContext(provider, 0))
        throw DBError(kProviderRelease, "DB-2001", "closeCSP:CryptReleaseContext", GetLastError());
}

void CertificateDB::openCertificateDB(HCRYPTPROV provider, const int32_t& store, HCERTSTORE& out) {
    const char* name = storeName(store);
    if (name == nullptr) {
        CryptReleaseContext(provider, 0);
        throw DBError(kStoreNumber, "DB-2101", "openCertificateDB:CertOpenSystemStore", uint32_t(store));
    }
    out = CertOpenSystemStoreA(provider, name);
    if (out == nullptr) {
        const DWORD error = GetLastError();
        CryptReleaseContext(provider, 0);
        throw DBError(kStoreOpen, "DB-2102", "openCertificateDB:CertOpenSystemStore", error);
    }
}

void CertificateDB::closeCertificateDB(HCRYPTPROV provider, HCERTSTORE store) {
    if (!CertCloseStore(store, CERT_CLOSE_STORE_FORCE_FLAG)) {
        const DWORD error = GetLastError();
        CryptReleaseContext(provider, 0);
        throw DBError(kStoreClose, "DB-2201", "closeCertificateDB:CertCloseStore", error);
    }
}

int32_t CertificateDB::getCertificateFromMY(const ByteArray& issuer, const ByteArray& serial, Certificate& out) {
    try {
        return getCertificate(kStoreMY, kCheckHasKey, issuer, serial, out);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-0301", "getCertificateFromMY:getCertificate");
    }
}

int32_t CertificateDB::getCertificate(const int32_t& storeNumber, const int32_t& mode, const ByteArray& issuer,
                                      const ByteArray& serial, Certificate& out) {
    int32_t result = 1;
    HCRYPTPROV provider = 0;
    HCERTSTORE store = nullptr;
    try {
        openCSP(provider);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2301", "getCertificate:openCSP");
    }
    try {
        openCertificateDB(provider, storeNumber, store);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2302", "getCertificate:openCertificateDB");
    }
    {
        AllocationFailureHandler handler;
        BYTE* issuerCopy = nullptr;
        BYTE* serialCopy = nullptr;
        auto freeCopies = [&] {
            delete[] issuerCopy;
            delete[] serialCopy;
        };
        try {
            issuerCopy = copyOf(issuer);
            serialCopy = copyOf(serial);
        } catch (const pki::bad_alloc&) {
            freeCopies();
            abandon(provider, store);
            throw DBError(kAllocation, "DB-2303", "getCertificate:new", 0);
        }
        CERT_INFO id;
        std::memset(&id, 0, sizeof id);
        id.SerialNumber.cbData = DWORD(serial.length());
        id.SerialNumber.pbData = serialCopy;
        id.Issuer.cbData = DWORD(issuer.length());
        id.Issuer.pbData = issuerCopy;
        PCCERT_CONTEXT found = CertGetSubjectCertificateFromStore(store, kEncoding, &id);
        if (found != nullptr) {
            try {
                if (checkCertificate(found, mode) == 1) {
                    out = Certificate(found);
                    result = 0;
                }
            } catch (const CertificateException& e) {
                CertFreeCertificateContext(found);
                freeCopies();
                abandon(provider, store);
                throw convert<DBError>(e, kCaughtCertificate, "DB-2304", "getCertificate:CertificateException");
            } catch (const DBError& e) {
                CertFreeCertificateContext(found);
                freeCopies();
                abandon(provider, store);
                throw convert<DBError>(e, e.getErrorCode(), "DB-2305", "getCertificate:CertificateDBException");
            }
            CertFreeCertificateContext(found);
        }
        freeCopies();
    }
    try {
        closeCertificateDB(provider, store);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2306", "getCertificate:closeCertificateDB");
    }
    try {
        closeCSP(provider);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2307", "getCertificate:closeCSP");
    }
    return result;
}

int32_t CertificateDB::getCertificateListFromCA(const ByteArray* name, std::vector<Certificate>& out,
                                                const int32_t& bySubject, const int32_t& maximum) {
    try {
        return getCertificateList(kStoreCA, kCheckNotEndEntity, name, out, bySubject, maximum);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-0701", "getCertificateListFromCA:getCertificateList");
    }
}

int32_t CertificateDB::getCertificateListFromROOT(const ByteArray* name, std::vector<Certificate>& out,
                                                  const int32_t& bySubject, const int32_t& maximum) {
    try {
        return getCertificateList(kStoreROOT, kCheckSelfIssued, name, out, bySubject, maximum);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-0801", "getCertificateListFromROOT:getCertificateList");
    }
}

int32_t CertificateDB::getCertificateList(const int32_t& storeNumber, const int32_t& mode, const ByteArray* name,
                                          std::vector<Certificate>& out, const int32_t& bySubject,
                                          const int32_t& maximum) {
    out.clear();
    int32_t result = 0;
    int32_t count = 0;
    HCRYPTPROV provider = 0;
    HCERTSTORE store = nullptr;
    try {
        openCSP(provider);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2401", "getCertificateList:openCSP");
    }
    try {
        openCertificateDB(provider, storeNumber, store);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2402", "getCertificateList:openCertificateDB");
    }
    {
        AllocationFailureHandler handler;
        BYTE* nameCopy = nullptr;
        if (name != nullptr) {
            try {
                nameCopy = copyOf(*name);
            } catch (const pki::bad_alloc&) {
                abandon(provider, store);
                throw DBError(kAllocation, "DB-2403", "getCertificateList:new", uint32_t(name->length()));
            }
        }
        CERT_NAME_BLOB blob{DWORD(name != nullptr ? name->length() : 0), nameCopy};
        const DWORD findType = bySubject != 0 ? CERT_FIND_SUBJECT_NAME : CERT_FIND_ISSUER_NAME;
        PCCERT_CONTEXT candidate = nullptr;
        try {
            while (true) {
                candidate = name != nullptr
                                ? CertFindCertificateInStore(store, kEncoding, 0, findType, &blob, candidate)
                                : CertEnumCertificatesInStore(store, candidate);
                if (candidate == nullptr) break;
                if (checkCertificate(candidate, mode) == 1) {
                    out.push_back(Certificate(candidate));
                    ++count;
                }
                // The candidate still held here goes with the store's forced close.
                if (maximum > 0 && maximum == count) {
                    result = 2;
                    break;
                }
            }
        } catch (const CertificateException& e) {
            delete[] nameCopy;
            abandon(provider, store);
            throw convert<DBError>(e, kCaughtCertificate, "DB-2404", "getCertificateList:CertificateException");
        } catch (const DBError& e) {
            delete[] nameCopy;
            abandon(provider, store);
            throw convert<DBError>(e, e.getErrorCode(), "DB-2405", "getCertificateList::CertificateDBException");
        }
        delete[] nameCopy;
    }
    try {
        closeCertificateDB(provider, store);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2406", "getCertificateList:closeCertificateDB");
    }
    try {
        closeCSP(provider);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2407", "getCertificateList:closeCSP");
    }
    return result;
}

void CertificateDB::getCRLListFromCA(const Certificate* issuer, std::vector<CRL>& out) {
    try {
        getCRLList(kStoreCA, issuer, out);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-1401", "getCRLListFromCA:getCRLList");
    }
}

void CertificateDB::getCRLList(const int32_t& storeNumber, const Certificate* issuer, std::vector<CRL>& out) {
    out.clear();
    HCRYPTPROV provider = 0;
    HCERTSTORE store = nullptr;
    try {
        openCSP(provider);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2701", "getCRLList:openCSP");
    }
    try {
        openCertificateDB(provider, storeNumber, store);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2702", "getCRLList:openCertificateDB");
    }
    const bool byIssuer = issuer != nullptr && !issuer->isEmpty();
    PCCERT_CONTEXT issuerContext = byIssuer ? issuer->getContext() : nullptr;
    PCCRL_CONTEXT crl = nullptr;
    try {
        while (true) {
            // The flags that come back are not looked at: a CRL whose signature fails is listed too.
            DWORD flags = byIssuer ? CERT_STORE_SIGNATURE_FLAG : CERT_STORE_NO_ISSUER_FLAG;
            crl = CertGetCRLFromStore(store, issuerContext, crl, &flags);
            if (crl == nullptr) break;
            out.push_back(CRL(crl));
        }
    } catch (const CRLException& e) {
        abandon(provider, store);
        throw convert<DBError>(e, kCaughtCRL, "DB-2703", "getCRLList:CRLException");
    }
    try {
        closeCertificateDB(provider, store);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2704", "getCRLList:closeCertificateDB");
    }
    try {
        closeCSP(provider);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-2705", "getCRLList:closeCSP");
    }
}

int32_t CertificateDB::checkCertificate(PCCERT_CONTEXT context, const int32_t& mode) {
    if (context == nullptr) return 0;
    switch (mode) {
    case kCheckHasKey: {
        DWORD size = 0;
        return CertGetCertificateContextProperty(context, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size) ? 1 : 0;
    }
    case kCheckAny:
        return 1;
    case kCheckEndEntity:
        try {
            return checkbasicConstraints(context) == kConstraintsEndEntity ? 1 : 0;
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-2901", "checkCertificate:checkbasicConstraints");
        }
    case kCheckNotEndEntity:
        try {
            return checkbasicConstraints(context) != kConstraintsEndEntity ? 1 : 0;
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-2902", "checkCertificate:checkbasicConstraints");
        }
    case kCheckSelfIssued:
        return CertCompareCertificateName(kEncoding, &context->pCertInfo->Subject, &context->pCertInfo->Issuer) ? 1
                                                                                                              : 0;
    default:
        return 0;
    }
}

int32_t CertificateDB::checkbasicConstraints(PCCERT_CONTEXT context) {
    const CERT_INFO* info = context->pCertInfo;
    for (DWORD i = 0; i < info->cExtension; ++i) {
        const CERT_EXTENSION& ext = info->rgExtension[i];
        if (std::strcmp(ext.pszObjId, szOID_BASIC_CONSTRAINTS2) == 0) {
            CERT_BASIC_CONSTRAINTS2_INFO constraints;
            DWORD size = sizeof constraints;
            if (!CryptDecodeObject(kEncoding, szOID_BASIC_CONSTRAINTS2, ext.Value.pbData, ext.Value.cbData,
                                   CRYPT_DECODE_NOCOPY_FLAG, &constraints, &size))
                return kConstraintsNone;
            return constraints.fCA == 1 ? kConstraintsCA : kConstraintsEndEntity;
        }
        if (std::strcmp(ext.pszObjId, szOID_BASIC_CONSTRAINTS) == 0) {
            DWORD size = 0;
            if (!CryptDecodeObject(kEncoding, szOID_BASIC_CONSTRAINTS, ext.Value.pbData, ext.Value.cbData,
                                   CRYPT_DECODE_NOCOPY_FLAG, nullptr, &size))
                return kConstraintsNone;
            AllocationFailureHandler handler;
            BYTE* buffer = nullptr;
            try {
                buffer = new BYTE[size];
            } catch (const pki::bad_alloc&) {
                throw DBError(kAllocation, "DB-3001", "checkbasicConstraints:new", size);
            }
            int32_t result = kConstraintsNone;
            if (CryptDecodeObject(kEncoding, szOID_BASIC_CONSTRAINTS, ext.Value.pbData, ext.Value.cbData,
                                  CRYPT_DECODE_NOCOPY_FLAG, buffer, &size)) {
                const auto* constraints = reinterpret_cast<const CERT_BASIC_CONSTRAINTS_INFO*>(buffer);
                if (constraints->SubjectType.cbData >= 1)
                    result = (constraints->SubjectType.pbData[0] & CERT_CA_SUBJECT_FLAG) ? kConstraintsCA
                                                                                          : kConstraintsEndEntity;
            }
            delete[] buffer;
            return result;
        }
    }
    return kConstraintsNone;
}

int32_t CertificateDB::getChainCertList(const Certificate& certificate, const Certificate* issuer,
                                        std::vector<Certificate>& chain, const int32_t& topLevel) {
    if (topLevel == 1) chain.clear();
    if (certificate.isEmpty()) return 1;
    try {
        chain.push_back(certificate);
    } catch (const CertificateException& e) {
        throw convert<DBError>(e, kCaughtCertificate, "DB-1801", "getChainCertList:CertificateException");
    }
    const bool issuerGiven = issuer != nullptr && !issuer->isEmpty();
    std::vector<Certificate> roots;
    ByteArray name;
    if (issuerGiven) {
        try {
            roots.push_back(*issuer);
        } catch (const CertificateException& e) {
            throw convert<DBError>(e, kCaughtCertificate, "DB-1804", "getChainCertList:CertificateException");
        }
    } else {
        try {
            name = certificate.getIssuerBinary();
        } catch (const CertificateException& e) {
            throw convert<DBError>(e, kCaughtCertificate, "DB-1802", "getChainCertList:CertificateException");
        }
        try {
            getCertificateListFromROOT(&name, roots, 0, 0);
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-1803", "getChainCertList:getCertificateListFromROOT");
        }
    }
    bool callFailed = false;
    for (const Certificate& root : roots) {
        const bool ok = verifies(certificate, root, callFailed);
        if (callFailed) return 1;
        if (ok) {
            try {
                chain.push_back(root);
            } catch (const CertificateException& e) {
                throw convert<DBError>(e, kCaughtCertificate, "DB-1805", "getChainCertList:CertificateException");
            }
            return 0;
        }
    }
    // With an issuer given the name is empty, which is no certificate's subject.
    std::vector<Certificate> authorities;
    try {
        getCertificateListFromCA(&name, authorities, 1, 0);
    } catch (const DBError& e) {
        throw convert<DBError>(e, e.getErrorCode(), "DB-1806", "getChainCertList:getCertificateListFromCA");
    }
    for (const Certificate& authority : authorities) {
        const bool ok = verifies(certificate, authority, callFailed);
        if (callFailed) return 1;
        if (!ok) continue;
        // A certificate already in the chain ends the walk: the store holds a loop.
        for (const Certificate& held : chain)
            if (held == authority) return 1;
        int32_t inner;
        try {
            inner = getChainCertList(authority, issuer, chain, 0);
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-1807", "getChainCertList:getChainCertList");
        }
        if (inner == 0) return 0;
        chain.pop_back();
    }
    if (topLevel == 1 && !roots.empty()) {
        try {
            chain.push_back(roots.front());
        } catch (const CertificateException& e) {
            throw convert<DBError>(e, kCaughtCertificate, "DB-1808", "getChainCertList:CertificateException");
        }
        return 0;
    }
    if (topLevel == 1 && !authorities.empty()) {
        try {
            return getChainCertList(authorities.front(), issuer, chain, 0);
        } catch (const DBError& e) {
            throw convert<DBError>(e, e.getErrorCode(), "DB-1809", "getChainCertList:getChainCertList");
        }
    }
    return 1;
}

}  // namespace pki
