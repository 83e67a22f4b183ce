// What the PDF writer learns of a signer certificate before it signs: pki::CertificateInfo
// (the certificate's texts, the result of the check and its texts), pki::CertificateManager
// (is the certificate in the personal store with a key, what is its chain),
// pki::Configuration (the environment: Windows version, Internet Explorer version, the
// enhanced provider), and PkiCertInfo, the handle the format manager holds, with the status
// codes it receives. Every PKI exception is traced here and turned into a result.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "PkiCertificate.h"

namespace pki {

enum : int32_t {  // usability
    kUsable = 0,
    kNotUsable = 1,
    kUsableUndetermined = 2,
    kNotVerified = 3,
};

enum : int32_t {  // check levels and revocation sources
    kCheckNoRevocation = 1,
    kCheckTolerant = 2,
    kCheckStrict = 3,
    kSourceLocal = 1,
    kSourceNetwork = 2,
};

class CertificateInfo {
public:
    CertificateInfo();
    CertificateInfo(const CertificateInfo& other);
    CertificateInfo& operator=(const CertificateInfo& other);
    ~CertificateInfo();

    int32_t set_certificate(const uint8_t* bytes, int32_t length);  // 1, or 0 (traced CERT-2101)
    int32_t fill_texts();                                           // 1, or 0 (traced CERT-1301)
    int32_t verify(int32_t checkLevel, int32_t revocationSource);   // 1 done, 0 failed
    void set_result(int32_t result, int32_t usage, DWORD revokedIndex);

    const Certificate& certificate() const { return *certificate_; }
    void setCertificate(const Certificate& c) { *certificate_ = c; }
    const std::string& issuer() const { return issuer_; }
    const std::string& issuer_cn() const { return issuerCN_; }
    const std::string& serial() const { return serial_; }
    const std::string& subject() const { return subject_; }
    const std::string& subject_cn() const { return subjectCN_; }
    const std::string& valid_from() const { return validFrom_; }
    const std::string& valid_to() const { return validTo_; }
    int32_t usability() const { return usability_; }
    const std::string& method_text() const { return methodText_; }
    const std::string& usability_text() const { return usabilityText_; }
    const std::string& reason_text() const { return reasonText_; }
    int32_t revocation_source() const { return revocationSource_; }
    int32_t check_level() const { return checkLevel_; }
    int32_t reason() const { return reason_; }

private:
    void copyFields(const CertificateInfo& other);
    std::string issuer_, issuerCN_, serial_, subject_, subjectCN_, validFrom_, validTo_;
    int32_t usability_;
    std::string methodText_, usabilityText_, reasonText_;
    int32_t revocationSource_, checkLevel_, reserved_;
    Certificate* certificate_;
    int32_t reason_;
};

class CertificateManager {
public:
    int32_t find_in_my_store(const CertificateInfo& record, int32_t& found);
    int32_t get_chain(const CertificateInfo& record, const CertificateInfo* issuer, std::vector<CertificateInfo>& chain,
                      int32_t& found);
};

class Configuration {
public:
    int32_t check_environment();
    int32_t open_key(HKEY root, const std::string& keyName, HKEY& out);
    int32_t query_value(HKEY key, const std::string& keyName, const std::string& valueName, DWORD expectedType,
                        std::string& data);
    int32_t close_key(HKEY key);
    int32_t check_enhanced_provider();
};

}  // namespace pki

// The handle the PDF writer's format manager holds.
class PkiCertInfo {
public:
    // Status: 1 created, 2 no bytes, 4 environment unsuitable, 5 no certificate or no texts.
    static PkiCertInfo* create(const std::vector<uint8_t>& der, int32_t* status);
    // Mode 0 no revocation check, 2 strict, other tolerant; online 1 asks the providers. The
    // status becomes 0 (may sign), 6 (no key in the personal store), 7-13 (not usable) or 14.
    bool verify_for_sign(int32_t mode, int32_t online);
    std::string first_text() const;   // the issuer text
    std::string second_text() const;  // the serial text
    static void destroy(PkiCertInfo* handle);
    const pki::CertificateInfo& record() const { return *record_; }

private:
    PkiCertInfo(int32_t* status, pki::CertificateInfo* record) : status_(status), record_(record) {}
    ~PkiCertInfo();
    int32_t* status_;
    pki::CertificateInfo* record_;
};
