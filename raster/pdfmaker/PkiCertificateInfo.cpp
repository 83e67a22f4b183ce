// pki::CertificateInfo, pki::CertificateManager, pki::Configuration and PkiCertInfo.
#include "PkiCertificateInfo.h"

#include <winreg.h>
#include <wincrypt.h>

#include <cstring>
#include <new>

#include "PkiCertificateDB.h"
#include "PkiChainVerifier.h"
#include "PkiPrivateKey.h"

namespace pki {

namespace {

// The record's texts, in code page 932 as the format manager shows them.
// この証明書は使用できます。
const char kUsableText[] =
    "\x82\xb1\x82\xcc\x8f\xd8\x96\xbe\x8f\x91\x82\xcd\x8eg\x97p\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
// この証明書は使用できません。
const char kNotUsableText[] =
    "\x82\xb1\x82\xcc\x8f\xd8\x96\xbe\x8f\x91\x82\xcd\x8eg\x97p\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// 証明書の失効確認なし (ends with one blank)
const char kMethodNone[] = "\x8f\xd8\x96\xbe\x8f\x91\x82\xcc\x8e\xb8\x8c\xf8\x8am\x94" "F\x82\xc8\x82\xb5 ";
// 証明書の失効確認あり(オフライン)
const char kMethodOffline[] =
    "\x8f\xd8\x96\xbe\x8f\x91\x82\xcc\x8e\xb8\x8c\xf8\x8am\x94" "F\x82\xa0\x82\xe8(\x83I\x83t\x83\x89\x83" "C\x83\x93)";
// 証明書の失効確認あり(オンライン)
const char kMethodOnline[] =
    "\x8f\xd8\x96\xbe\x8f\x91\x82\xcc\x8e\xb8\x8c\xf8\x8am\x94" "F\x82\xa0\x82\xe8(\x83I\x83\x93\x83\x89\x83" "C\x83\x93)";
// 証明機関の証明書が見つかりません。
const char kReasonNoCA[] =
    "\x8f\xd8\x96\xbe\x8b@\x8a\xd6\x82\xcc\x8f\xd8\x96\xbe\x8f\x91\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82"
    "\xb9\x82\xf1\x81" "B";
// 証明書の有効期間外です。
const char kReasonValidity[] = "\x8f\xd8\x96\xbe\x8f\x91\x82\xcc\x97L\x8c\xf8\x8a\xfa\x8a\xd4\x8aO\x82\xc5\x82\xb7\x81" "B";
// 証明書が失効しています。
const char kReasonRevoked[] =
    "\x8f\xd8\x96\xbe\x8f\x91\x82\xaa\x8e\xb8\x8c\xf8\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";
// 中間証明書が失効しています。
const char kReasonIntermediateRevoked[] =
    "\x92\x86\x8a\xd4\x8f\xd8\x96\xbe\x8f\x91\x82\xaa\x8e\xb8\x8c\xf8\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";
// 証明書が不正です。
const char kReasonInvalid[] = "\x8f\xd8\x96\xbe\x8f\x91\x82\xaa\x95s\x90\xb3\x82\xc5\x82\xb7\x81" "B";
// この証明書は文書の署名目的に使用できません。
const char kReasonNotForSigning[] =
    "\x82\xb1\x82\xcc\x8f\xd8\x96\xbe\x8f\x91\x82\xcd\x95\xb6\x8f\x91\x82\xcc\x8f\x90\x96\xbc\x96\xda\x93I\x82\xc9\x8e"
    "g\x97p\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// この証明書は文書の暗号化目的に使用できません。
const char kReasonNotForEncryption[] =
    "\x82\xb1\x82\xcc\x8f\xd8\x96\xbe\x8f\x91\x82\xcd\x95\xb6\x8f\x91\x82\xcc\x88\xc3\x8d\x86\x89\xbb\x96\xda\x93I\x82"
    "\xc9\x8eg\x97p\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// 証明書の失効確認ができません。
const char kReasonUndetermined[] =
    "\x8f\xd8\x96\xbe\x8f\x91\x82\xcc\x8e\xb8\x8c\xf8\x8am\x94" "F\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B";

enum : int32_t {  // reasons
    kReasonNone = 0,
    kReasonUsable = 1,
    kReasonCodeNoCA = 2,
    kReasonCodeUndetermined = 3,
    kReasonCodeValidity = 4,
    kReasonCodeRevoked = 5,
    kReasonCodeInvalid = 6,
    kReasonCodeKeyUsage = 7,
    kReasonCodeIntermediateRevoked = 8,
};

const char kInternetExplorerKey[] = "SOFTWARE\\Microsoft\\Internet Explorer";

}  // namespace

CertificateInfo::CertificateInfo()
    : usability_(kNotVerified), revocationSource_(0), checkLevel_(0), reserved_(2), certificate_(new Certificate),
      reason_(kReasonNone) {}

void CertificateInfo::copyFields(const CertificateInfo& other) {
    issuer_ = other.issuer_;
    issuerCN_ = other.issuerCN_;
    serial_ = other.serial_;
    subject_ = other.subject_;
    subjectCN_ = other.subjectCN_;
    validFrom_ = other.validFrom_;
    validTo_ = other.validTo_;
    usability_ = other.usability_;
    methodText_ = other.methodText_;
    usabilityText_ = other.usabilityText_;
    reasonText_ = other.reasonText_;
    revocationSource_ = other.revocationSource_;
    checkLevel_ = other.checkLevel_;
    reserved_ = other.reserved_;
    reason_ = other.reason_;
}

CertificateInfo::CertificateInfo(const CertificateInfo& other) : certificate_(new Certificate) {
    copyFields(other);
    try {
        *certificate_ = *other.certificate_;
    } catch (const CertificateException& e) {
        traceError(traceText("CERT-0201", e));
    }
}

CertificateInfo& CertificateInfo::operator=(const CertificateInfo& other) {
    if (this == &other) return *this;
    copyFields(other);
    try {
        *certificate_ = *other.certificate_;
    } catch (const CertificateException& e) {
        traceError(traceText("CERT-0301", e));
    }
    return *this;
}

CertificateInfo::~CertificateInfo() { delete certificate_; }

int32_t CertificateInfo::set_certificate(const uint8_t* bytes, int32_t length) {
    try {
        ByteArray copy;
        copy.assign(bytes, length);
        *certificate_ = Certificate(copy.data(), copy.length());
        return 1;
    } catch (const CertificateException& e) {
        traceError(traceText("CERT-2101", e));
        return 0;
    }
}

int32_t CertificateInfo::fill_texts() {
    try {
        issuer_ = certificate_->getIssuer();
        issuerCN_ = certificate_->getIssuerCN();
        serial_ = certificate_->getSerial();
        subject_ = certificate_->getSubject();
        subjectCN_ = certificate_->getSubjectCN();
        FILETIME notBefore, notAfter;
        certificate_->getValidity(notBefore, notAfter);
        validFrom_.clear();
        validTo_.clear();
        return 1;
    } catch (const CertificateException& e) {
        traceError(traceText("CERT-1301", e));
        return 0;
    }
}

int32_t CertificateInfo::verify(int32_t checkLevel, int32_t revocationSource) {
    checkLevel_ = checkLevel;
    revocationSource_ = revocationSource;
    if (checkLevel == 0 || revocationSource == 0) return 0;
    std::vector<CertificateInfo> chain;
    int32_t found = 0;
    CertificateManager manager;
    if (manager.get_chain(*this, nullptr, chain, found) == 0) return 0;
    if (found == 0) {
        set_result(kChainNoRoot, kUsageSigning, 0);
        return 1;
    }
    chain.pop_back();  // the root, verified or (the store's fallback) not
    ChainVerifier verifier;
    int32_t result = 0;
    DWORD index = 0;
    int32_t done;
    if (checkLevel == kCheckNoRevocation)
        done = verifier.verifyChain(chain, nullptr, kUsageSigning, result);
    else if (revocationSource == kSourceLocal)
        done = verifier.verifyChainWithLocal(chain, nullptr, kUsageSigning, result, index);
    else
        done = verifier.verifyChainWithNetwork(chain, nullptr, kUsageSigning, result, index);
    if (done == 0) return 0;
    set_result(result, kUsageSigning, index);
    return 1;
}

void CertificateInfo::set_result(int32_t result, int32_t usage, DWORD revokedIndex) {
    usability_ = kNotUsable;
    methodText_.clear();
    usabilityText_.clear();
    reasonText_.clear();
    if (checkLevel_ == kCheckNoRevocation)
        methodText_ = kMethodNone;
    else if ((checkLevel_ == kCheckTolerant || checkLevel_ == kCheckStrict) && revocationSource_ == kSourceLocal)
        methodText_ = kMethodOffline;
    else if ((checkLevel_ == kCheckTolerant || checkLevel_ == kCheckStrict) && revocationSource_ == kSourceNetwork)
        methodText_ = kMethodOnline;
    if (result == kChainAccepted) {
        usability_ = kUsable;
        usabilityText_ = kUsableText;
        reason_ = kReasonUsable;
        return;
    }
    usabilityText_ = kNotUsableText;
    switch (result) {
    case kChainNoRoot:
        reason_ = kReasonCodeNoCA;
        reasonText_ = kReasonNoCA;
        break;
    case kChainValidity:
        reason_ = kReasonCodeValidity;
        reasonText_ = kReasonValidity;
        break;
    case kChainRevoked:
        reason_ = revokedIndex == 0 ? kReasonCodeRevoked : kReasonCodeIntermediateRevoked;
        reasonText_ = revokedIndex == 0 ? kReasonRevoked : kReasonIntermediateRevoked;
        break;
    case kChainBadSignature:
        reason_ = kReasonCodeInvalid;
        reasonText_ = kReasonInvalid;
        break;
    case kChainKeyUsage:
        reason_ = kReasonCodeKeyUsage;
        reasonText_ = usage == kUsageSigning ? kReasonNotForSigning : kReasonNotForEncryption;
        break;
    case kChainUndetermined:
    case kChainOffline:
    case kChainNoProvider:
    case kChainNotInDatabase:
    case kChainOtherRevocationError:
        if (checkLevel_ == kCheckTolerant) {
            usability_ = kUsableUndetermined;
            usabilityText_ = kUsableText;
        }
        reason_ = kReasonCodeUndetermined;
        reasonText_ = kReasonUndetermined;
        break;
    default:
        break;  // no reason: it stays as it was
    }
}

int32_t CertificateManager::find_in_my_store(const CertificateInfo& record, int32_t& found) {
    try {
        const ByteArray issuer = record.certificate().getIssuerBinary();
        const ByteArray serial = record.certificate().getSerialBinary();
        Certificate out;
        CertificateDB db;
        found = db.getCertificateFromMY(issuer, serial, out) == 0 ? 1 : 0;
        return 1;
    } catch (const CertificateException& e) {
        traceError(traceText("CMGR-0201", e));
    } catch (const CertificateDBException& e) {
        traceError(traceText("CMGR-0202", e));
    }
    return 0;
}

int32_t CertificateManager::get_chain(const CertificateInfo& record, const CertificateInfo* issuer,
                                      std::vector<CertificateInfo>& chain, int32_t& found) {
    chain.clear();
    try {
        const Certificate certificate(record.certificate());
        Certificate issuerCertificate;
        const bool haveIssuer = issuer != nullptr && !issuer->certificate().isEmpty();
        if (haveIssuer) issuerCertificate = issuer->certificate();
        std::vector<Certificate> list;
        CertificateDB db;
        if (db.getChainCertList(certificate, haveIssuer ? &issuerCertificate : nullptr, list, 1) != 0) {
            found = 0;
            return 1;
        }
        for (const Certificate& c : list) {
            CertificateInfo member;
            member.setCertificate(c);
            chain.push_back(member);
        }
        found = 1;
        return 1;
    } catch (const CertificateException& e) {
        traceError(traceText("CMGR-0701", e));
    } catch (const CertificateDBException& e) {
        traceError(traceText("CMGR-0702", e));
    }
    return 0;
}

int32_t Configuration::check_environment() {
    OSVERSIONINFOA version;
    std::memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return 0;
    if (version.dwMajorVersion <= 3) return 0;
    if (version.dwMajorVersion == 4 && version.dwMinorVersion == 0 && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return 0;
    HKEY key = nullptr;
    if (open_key(HKEY_LOCAL_MACHINE, kInternetExplorerKey, key) == 0) return 0;
    std::string value;
    const int32_t read = query_value(key, kInternetExplorerKey, "Version", REG_SZ, value);
    close_key(key);
    if (read == 0) return 0;
    // 5.5 and later: more than two bytes, the first above '5', or '5' with the third above '4'.
    if (value.size() <= 2) return 0;
    const signed char major = static_cast<signed char>(value[0]), minor = static_cast<signed char>(value[2]);
    if (!(major > '5' || (major == '5' && minor > '4'))) return 0;
    return check_enhanced_provider();
}

int32_t Configuration::open_key(HKEY root, const std::string& keyName, HKEY& out) {
    if (RegOpenKeyExA(root, keyName.c_str(), 0, KEY_QUERY_VALUE, &out) != ERROR_SUCCESS) {
        traceError("ErrorID = CONF-1301\r\nKeyName = " + keyName);
        return 0;
    }
    return 1;
}

int32_t Configuration::query_value(HKEY key, const std::string& keyName, const std::string& valueName,
                                   DWORD expectedType, std::string& data) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        traceError("ErrorID = CONF-1401\r\nKeyName = " + keyName + "\r\nName    = " + valueName);
        return 0;
    }
    if (type != expectedType) return 0;
    ByteArray buffer;
    buffer.resize(int32_t(size));
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, buffer.data(), &size) != ERROR_SUCCESS) {
        traceError("ErrorID = CONF-1402\r\nKeyName = " + keyName + "\r\nName    = " + valueName);
        return 0;
    }
    // The value's bytes as they are, its terminator included: the length test counts them.
    data.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return 1;
}

int32_t Configuration::close_key(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS ? 1 : 0; }

int32_t Configuration::check_enhanced_provider() {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, kEnhancedProvider, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        traceError("ErrorID = CONF-4701\r\nMessage = " + std::to_string(GetLastError()));
        return 0;
    }
    if (!CryptReleaseContext(provider, 0))
        traceError("ErrorID = CONF-4702\r\nMessage = " + std::to_string(GetLastError()));
    return 1;
}

}  // namespace pki

PkiCertInfo* PkiCertInfo::create(const std::vector<uint8_t>& der, int32_t* status) {
    if (status == nullptr) return nullptr;
    if (der.empty()) {
        *status = 2;
        return nullptr;
    }
    *status = 1;
    pki::Configuration configuration;
    if (configuration.check_environment() == 0) {
        *status = 4;
        return nullptr;
    }
    auto* record = new (std::nothrow) pki::CertificateInfo;
    if (record == nullptr) return nullptr;
    PCCERT_CONTEXT probe = CertCreateCertificateContext(pki::kEncoding, der.data(), DWORD(der.size()));
    const bool parsed = probe != nullptr;
    if (probe != nullptr) CertFreeCertificateContext(probe);
    if (!parsed || record->set_certificate(der.data(), int32_t(der.size())) == 0 || record->fill_texts() == 0) {
        delete record;
        *status = 5;
        return nullptr;
    }
    auto* handle = new (std::nothrow) PkiCertInfo(status, record);
    if (handle == nullptr) delete record;
    return handle;
}

bool PkiCertInfo::verify_for_sign(int32_t mode, int32_t online) {
    const int32_t checkLevel = mode == 0 ? pki::kCheckNoRevocation : mode == 2 ? pki::kCheckStrict : pki::kCheckTolerant;
    const int32_t source = online == 1 ? pki::kSourceNetwork : pki::kSourceLocal;
    if (record_->verify(checkLevel, source) == 0) {
        *status_ = 14;
        return false;
    }
    if (record_->usability() == pki::kNotUsable) {
        // Reasons 2-8 are statuses 7-13; 0 and 1 never come with an unusable certificate.
        const int32_t reason = record_->reason();
        *status_ = reason == 0 ? 1 : reason == 1 ? 0 : reason >= 2 && reason <= 8 ? reason + 5 : 14;
        return false;
    }
    int32_t found = 0;
    pki::CertificateManager manager;
    if (manager.find_in_my_store(*record_, found) == 0) {
        *status_ = 14;
        return false;
    }
    if (found != 1) {
        *status_ = 6;
        return false;
    }
    *status_ = 0;
    return true;
}

std::string PkiCertInfo::first_text() const { return record_->issuer(); }
std::string PkiCertInfo::second_text() const { return record_->serial(); }

PkiCertInfo::~PkiCertInfo() { delete record_; }

void PkiCertInfo::destroy(PkiCertInfo* handle) { delete handle; }
