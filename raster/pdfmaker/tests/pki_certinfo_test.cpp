// The chain verifier's key-usage and tolerance rules and the certificate information the PDF
// writer asks before it signs, over openssl-made chains in the case's stores.
#include <gtest/gtest.h>

#include <string>

#include "PkiCertificateInfo.h"
#include "PkiChainVerifier.h"
#include "pki_fixtures.h"

#include <winreg.h>

using namespace pki;

namespace {

CertificateInfo record(const std::string& file) {
    const pki_test::Bytes der = pki_test::fixture(file);
    CertificateInfo r;
    EXPECT_EQ(r.set_certificate(der.data(), int32_t(der.size())), 1) << file;
    return r;
}

std::vector<CertificateInfo> chainOf(std::initializer_list<const char*> files) {
    std::vector<CertificateInfo> chain;
    for (const char* f : files) chain.push_back(record(f));
    return chain;
}

void setInternetExplorer(const char* version, DWORD bytes = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD size = bytes != 0 ? bytes : DWORD(std::strlen(version) + 1);
    ASSERT_EQ(RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string cp932(const char* utf8) { return pki_test::inCodePage(utf8, 932); }

}  // namespace

TEST(PkiChainVerifier, KeyUsageForSigning) {
    struct Case {
        const char* file;
        int32_t signing, encryption;
    } cases[] = {
        {"signer.der", 0, 0},  // digital signature and key encipherment
        {"nonrep.der", 8, 8},  // non-repudiation alone
        {"zeroku.der", 8, 8},  // a bit string of no bytes
        {"noku.der", 0, 0},    // no extension: nothing forbids
    };
    ChainVerifier v;
    for (const Case& c : cases) {
        int32_t result = -1;
        EXPECT_EQ(v.checkKeyUsage(record(c.file), kUsageSigning, result), 1) << c.file;
        EXPECT_EQ(result, c.signing) << c.file;
        EXPECT_EQ(v.checkKeyUsage(record(c.file), kUsageEncryption, result), 1) << c.file;
        EXPECT_EQ(result, c.encryption) << c.file;
    }
    // The key-usage test comes before any chain check: the root store is empty here.
    int32_t result = -1;
    EXPECT_EQ(v.verifyChain(chainOf({"nonrep.der", "inter.der"}), nullptr, kUsageSigning, result), 1);
    EXPECT_EQ(result, 8);
}

TEST(PkiChainVerifier, ConvertsTheVerifiersResults) {
    ChainVerifier v;
    const std::pair<int32_t, int32_t> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                 {5, 5}, {6, 6}, {7, 7}, {8, 9}, {9, 10}};
    for (const auto& [in, out] : table) {
        int32_t result = -1;
        EXPECT_EQ(v.convertResult(in, result), 1);
        EXPECT_EQ(result, out) << in;
    }
    int32_t untouched = 77;
    EXPECT_EQ(v.convertResult(10, untouched), 0);
    EXPECT_EQ(v.convertResult(-1, untouched), 0);
    EXPECT_EQ(untouched, 77);
}

struct ToleranceCase {
    const char* name;
    std::vector<const char*> chain;
    std::vector<const char*> caStore;
    int32_t result;
    DWORD index;
};

class PkiChainTolerance : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(PkiChainTolerance, WithLocal) {
    const ToleranceCase& c = GetParam();
    pki_test::addToStore("ROOT", "root.der");
    for (const char* f : c.caStore) pki_test::addToStore("CA", f);
    std::vector<CertificateInfo> chain;
    for (const char* f : c.chain) chain.push_back(record(f));
    ChainVerifier v;
    int32_t result = -1;
    DWORD index = 99;
    ASSERT_EQ(v.verifyChainWithLocal(chain, nullptr, kUsageSigning, result, index), 1);
    EXPECT_EQ(result, c.result);
    if (c.result == 4) {
        EXPECT_EQ(index, c.index);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PkiChainTolerance,
    ::testing::Values(
        ToleranceCase{"Good", {"signer.der", "inter.der"}, {"inter.crl", "root.crl"}, 0, 0},
        // The signer's own state undetermined: it stays so.
        ToleranceCase{"SignerUndetermined", {"signer.der", "inter.der"}, {"root.crl"}, 2, 0},
        ToleranceCase{"SignerAloneUndetermined", {"inter.der"}, {}, 2, 0},
        // Only the intermediate's state undetermined, nothing else failing: accepted.
        ToleranceCase{"IntermediateUndetermined", {"signer.der", "inter.der"}, {"inter.crl"}, 0, 0},
        // Past the undetermined signer, the intermediate is revoked: its place in the chain.
        ToleranceCase{"RevokedAboveUndetermined", {"signer2.der", "inter2.der"}, {"root.crl"}, 4, 1},
        ToleranceCase{"RevokedSigner", {"revoked.der", "inter.der"}, {"inter.crl", "root.crl"}, 4, 0}),
    [](const ::testing::TestParamInfo<ToleranceCase>& info) { return std::string(info.param.name); });

TEST(PkiChainVerifier, NetworkAskedOnlyWhenLocalDataLeaveItOpen) {
    pki_test::addToStore("ROOT", "root.der");
    pki_test::addToStore("CA", "root.crl");
    pki_test::registerRevocationProviders(std::string("crlrevocation\0\0", 15));
    ChainVerifier v;
    int32_t result = -1;
    DWORD index = 99;
    // Locally the signer's state is open (no CRL of the intermediate); the provider cannot close it either.
    ASSERT_EQ(v.verifyChainWithNetwork(chainOf({"signer.der", "inter.der"}), nullptr, kUsageSigning, result, index), 1);
    EXPECT_EQ(result, 2);
    pki_test::addToStore("CA", "inter.crl");
    ASSERT_EQ(v.verifyChainWithNetwork(chainOf({"revoked.der", "inter.der"}), nullptr, kUsageSigning, result, index), 1);
    EXPECT_EQ(result, 4) << "decided locally";
}

// --- Certificate information ---

TEST(PkiCertInfo, EmptyBytesTouchNothing) {
    setenv("M714E_WINVER", "3.51", 1);  // an environment check would fail with 4
    int32_t status = -1;
    EXPECT_EQ(PkiCertInfo::create({}, &status), nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(PkiCertInfo::create({1, 2}, nullptr), nullptr);
}

TEST(PkiCertInfo, EnvironmentCheck) {
    struct Case {
        const char* windows;  // M714E_WINVER, null for the default
        const char* version;  // Internet Explorer's "Version", null for none
        DWORD bytes;          // of the value, 0 for the text and its terminator
        bool enhanced;
        int32_t status;
    } cases[] = {
        {nullptr, "5.50.4807.2300", 0, true, 1}, {nullptr, "6.0.2900.2180", 0, true, 1},
        {nullptr, "5.00.3700.1000", 0, true, 4}, {nullptr, "5.4", 0, true, 4},
        {nullptr, "7", 0, true, 4},               {nullptr, "55", 2, true, 4},
        {nullptr, "4.72", 0, true, 4},            {nullptr, nullptr, 0, true, 4},
        {nullptr, "6.0", 0, false, 4},           {"4.0 9x", "6.0", 0, true, 4},
        {"4.10 9x", "6.0", 0, true, 1},          {"4.0", "6.0", 0, true, 1},
        {"3.51", "6.0", 0, true, 4},
    };
    const pki_test::Bytes der = pki_test::fixture("signer.der");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.windows ? c.windows : "default") + " " + (c.version ? c.version : "none"));
        if (c.windows != nullptr) setenv("M714E_WINVER", c.windows, 1); else unsetenv("M714E_WINVER");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer");
        if (c.version != nullptr) setInternetExplorer(c.version, c.bytes);
        // No provider list: the software RSA providers; the Base provider alone when listed so.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider");
        if (!c.enhanced) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\"
                                      "Microsoft Base Cryptographic Provider v1.0",
                                      0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        int32_t status = -1;
        PkiCertInfo* handle = PkiCertInfo::create(der, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(handle != nullptr, c.status == 1);
        PkiCertInfo::destroy(handle);
    }
    unsetenv("M714E_WINVER");
}

TEST(PkiCertInfo, AFreshMachinePassesTheEnvironmentCheck) {
    // Nothing written: the browser version and the providers are the machine's own.
    int32_t status = -1;
    PkiCertInfo* handle = PkiCertInfo::create(pki_test::fixture("signer.der"), &status);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(status, 1);
    PkiCertInfo::destroy(handle);
}

TEST(PkiCertInfo, BytesThatAreNoCertificate) {
    setInternetExplorer("6.0.2900.2180");
    int32_t status = -1;
    EXPECT_EQ(PkiCertInfo::create({0x30, 0x03, 0x02, 0x01, 0x05}, &status), nullptr);
    EXPECT_EQ(status, 5);
    PkiCertInfo::destroy(nullptr);
}

struct SignCase {
    const char* name;
    const char* signer;
    bool withKey;
    std::vector<const char*> caStore;
    int32_t mode;
    int32_t status;
    int32_t usability;
};

class PkiCertInfoSign : public ::testing::TestWithParam<SignCase> {};

TEST_P(PkiCertInfoSign, StatusAndTexts) {
    const SignCase& c = GetParam();
    setInternetExplorer("6.0.2900.2180");
    pki_test::addToStore("ROOT", "root.der");
    pki_test::addToStore("CA", "inter.der");
    for (const char* f : c.caStore) pki_test::addToStore("CA", f);
    if (c.withKey) pki_test::importWithKey(std::string(c.signer).substr(0, std::string(c.signer).find('.')));
    int32_t status = -1;
    PkiCertInfo* handle = PkiCertInfo::create(pki_test::fixture(c.signer), &status);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(handle->verify_for_sign(c.mode, 0), c.status == 0);
    EXPECT_EQ(status, c.status);
    const CertificateInfo& r = handle->record();
    EXPECT_EQ(r.usability(), c.usability);
    // The texts are set by every verify, the usable ones too.
    EXPECT_EQ(r.method_text(), cp932(c.mode == 0 ? "証明書の失効確認なし " : "証明書の失効確認あり(オフライン)"));
    EXPECT_EQ(r.usability_text(), cp932(c.usability == 1 ? "この証明書は使用できません。" : "この証明書は使用できます。"));
    EXPECT_EQ(r.reason_text().empty(), c.usability == 0);
    EXPECT_EQ(r.valid_from(), "");
    // The engine finds the signer by these two texts.
    const std::string serial = pki_test::openssl(std::string("x509 -inform DER -noout -serial -in ") + c.signer);
    EXPECT_EQ("serial=" + handle->second_text() + "\n", serial);
    EXPECT_EQ(handle->first_text(), r.certificate().getIssuer());
    PkiCertInfo::destroy(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Signers, PkiCertInfoSign,
    ::testing::Values(
        SignCase{"NoRevocationCheckWithKey", "signer.der", true, {}, 0, 0, 0},
        SignCase{"NoRevocationCheckWithoutKey", "signer.der", false, {}, 0, 6, 0},
        SignCase{"LocalGoodWithKey", "signer.der", true, {"inter.crl", "root.crl"}, 1, 0, 0},
        SignCase{"TolerantUndeterminedWithKey", "signer.der", true, {"root.crl"}, 1, 0, 2},
        SignCase{"TolerantUndeterminedWithoutKey", "signer.der", false, {"root.crl"}, 1, 6, 2},
        SignCase{"StrictUndetermined", "signer.der", true, {"root.crl"}, 2, 8, 1},
        SignCase{"RevokedSigner", "revoked.der", true, {"inter.crl", "root.crl"}, 1, 10, 1},
        SignCase{"RevokedIntermediate", "signer2.der", true, {"inter2.der", "inter2.crl", "root.crl"}, 1, 13, 1},
        SignCase{"Expired", "expired.der", true, {}, 0, 9, 1},
        SignCase{"NonRepudiationOnly", "nonrep.der", true, {}, 0, 12, 1}),
    [](const ::testing::TestParamInfo<SignCase>& info) { return std::string(info.param.name); });

TEST(PkiCertInfo, NoChainMeansNoAuthority) {
    setInternetExplorer("6.0.2900.2180");
    int32_t status = -1;
    PkiCertInfo* handle = PkiCertInfo::create(pki_test::fixture("signer.der"), &status);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(handle->verify_for_sign(0, 0));
    EXPECT_EQ(status, 7);
    EXPECT_EQ(handle->record().reason_text(), cp932("証明機関の証明書が見つかりません。"));
    PkiCertInfo::destroy(handle);
}
