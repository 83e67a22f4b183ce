// The revocation-checking verifier over openssl-made chains and CRLs: links and roots, the
// intermediate store's CRLs, and revocation through the registered provider stand-in and a
// provider whose answers the test scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "PkiVerifier.h"
#include "pki_fixtures.h"
#include "test_files.h"

using namespace pki;

namespace {

Certificate load(const std::string& file) {
    const pki_test::Bytes der = pki_test::fixture(file);
    return Certificate(der.data(), int32_t(der.size()));
}

std::vector<Certificate> chainOf(std::initializer_list<const char*> files) {
    std::vector<Certificate> chain;
    for (const char* f : files) chain.push_back(load(f));
    return chain;
}

const DWORD kUnwritten = 99;

std::string hostFile(const char* name) { return std::string(std::getenv("M714E_HOST_ROOT")) + "/" + name; }

}  // namespace

struct LocalCase {
    const char* name;
    std::vector<const char*> chain;
    std::vector<const char*> caStore;  // the root store holds the test root unless noRoot
    bool noRoot;
    int32_t plain;  // certificateVerifier
    DWORD plainIndex;
    int32_t local;  // certificateVerifierWithLocal
    DWORD localIndex;
};

class PkiVerifierLocal : public ::testing::TestWithParam<LocalCase> {};

TEST_P(PkiVerifierLocal, ResultAndIndex) {
    const LocalCase& c = GetParam();
    if (!c.noRoot) pki_test::addToStore("ROOT", "root.der");
    for (const char* f : c.caStore) pki_test::addToStore("CA", f);
    std::vector<Certificate> chain;
    for (const char* f : c.chain) chain.push_back(load(f));
    Verifier v;
    DWORD index = kUnwritten;
    EXPECT_EQ(v.certificateVerifier(chain, nullptr, &index), c.plain);
    EXPECT_EQ(index, c.plainIndex);
    index = kUnwritten;
    EXPECT_EQ(v.certificateVerifierWithLocal(chain, nullptr, &index), c.local);
    EXPECT_EQ(index, c.localIndex);
    EXPECT_EQ(v.certificateVerifier(chain, nullptr, nullptr), c.plain) << "without an index";
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PkiVerifierLocal,
    ::testing::Values(
        LocalCase{"GoodChain", {"signer.der", "inter.der"}, {"inter.crl", "root.crl"}, false, 0, 1, 0, 1},
        LocalCase{"GoodIntermediateAlone", {"inter.der"}, {"root.crl"}, false, 0, 0, 0, 0},
        // Outside its validity period and signed by another key: the period decides.
        LocalCase{"ExpiredWithBadSignature", {"expired.der", "root.der"}, {"root.crl"}, false, 3, 0, 3, 0},
        LocalCase{"BadFirstLink", {"signer.der", "root.der"}, {"root.crl"}, false, 5, 0, 5, 0},
        LocalCase{"BadSecondLink", {"signer.der", "inter.der", "inter2.der"}, {"inter.crl", "root.crl"}, false, 5, 1,
                  5, 1},
        LocalCase{"RevokedLeaf", {"revoked.der", "inter.der"}, {"inter.crl", "root.crl"}, false, 0, 1, 4, 0},
        LocalCase{"RevokedIntermediate", {"signer2.der", "inter2.der"}, {"inter2.crl", "root.crl"}, false, 0, 1, 4, 1},
        LocalCase{"NoCrlOfTheFirstIssuer", {"signer.der", "inter.der"}, {"root.crl"}, false, 0, 1, 2, 0},
        LocalCase{"CrlPastItsNextUpdate", {"signer.der", "inter.der"}, {"inter-stale.crl", "root.crl"}, false, 0, 1, 2,
                  0},
        LocalCase{"NoCrlOfTheRoot", {"signer.der", "inter.der"}, {"inter.crl"}, false, 0, 1, 2, 1},
        // No root: nothing verified, no index written.
        LocalCase{"NoRoot", {"signer.der", "inter.der"}, {"inter.crl", "root.crl"}, true, 1, kUnwritten, 1,
                  kUnwritten}),
    [](const ::testing::TestParamInfo<LocalCase>& info) { return std::string(info.param.name); });

TEST(PkiVerifier, GivenRootIsTheOnlyCandidate) {
    Verifier v;
    const Certificate root = load("root.der"), inter = load("inter.der");
    DWORD index = kUnwritten;
    EXPECT_EQ(v.certificateVerifier(chainOf({"inter.der"}), &root, &index), 0);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(v.certificateVerifier(chainOf({"signer.der"}), &root, &index), 5);
    EXPECT_EQ(v.certificateVerifier(chainOf({"signer.der"}), &inter, &index), 0);
    const Certificate empty;
    EXPECT_EQ(v.certificateVerifier(chainOf({"inter.der"}), &empty, &index), 1) << "an empty root is no root";
}

TEST(PkiVerifier, RevocationCheckUsesOnlyCurrentCrls) {
    const pki_test::Bytes current = pki_test::fixture("inter.crl"), stale = pki_test::fixture("inter-stale.crl");
    auto crl = [](const pki_test::Bytes& der) {
        PCCRL_CONTEXT c = CertCreateCRLContext(kEncoding, der.data(), DWORD(der.size()));
        CRL out(c);
        CertFreeCRLContext(c);
        return out;
    };
    Verifier v;
    EXPECT_EQ(v.certificateRevocationCheck(load("revoked.der"), {crl(current)}), 4);
    EXPECT_EQ(v.certificateRevocationCheck(load("signer.der"), {crl(current)}), 0);
    EXPECT_EQ(v.certificateRevocationCheck(load("revoked.der"), {crl(stale)}), 2);
    EXPECT_EQ(v.certificateRevocationCheck(load("revoked.der"), {crl(stale), crl(current)}), 4);
    EXPECT_EQ(v.certificateRevocationCheck(load("revoked.der"), {}), 2);
    // openssl reads the same: the revoked leaf's serial is on the current list.
    const std::string serial = pki_test::openssl("x509 -in revoked.pem -noout -serial");
    const std::string listed = pki_test::openssl("crl -inform DER -in inter.crl -noout -text");
    EXPECT_NE(listed.find("Serial Number: " + serial.substr(serial.find('=') + 1, 4)), std::string::npos) << listed;
}

struct NetworkCase {
    const char* name;
    std::vector<const char*> chain;
    std::vector<const char*> caStore;
    const char* providers;  // the registry value, '|' for each zero byte; null: none registered
    int32_t result;
    DWORD index;
};

class PkiVerifierNetwork : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(PkiVerifierNetwork, ThroughTheRegisteredProvider) {
    const NetworkCase& c = GetParam();
    pki_test::addToStore("ROOT", "root.der");
    for (const char* f : c.caStore) pki_test::addToStore("CA", f);
    if (c.providers != nullptr) {
        std::string value = c.providers;
        for (char& ch : value)
            if (ch == '|') ch = '\0';
        pki_test::registerRevocationProviders(value);
    }
    std::vector<Certificate> chain;
    for (const char* f : c.chain) chain.push_back(load(f));
    Verifier v;
    DWORD index = kUnwritten;
    EXPECT_EQ(v.certificateVerifierWithNetwork(chain, nullptr, &index), c.result);
    EXPECT_EQ(index, c.index);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PkiVerifierNetwork,
    ::testing::Values(
        NetworkCase{"GoodChain", {"signer.der", "inter.der", "root.der"}, {"inter.crl", "root.crl"}, "crlrevocation||", 0, 0},
        NetworkCase{"RevokedLeaf", {"revoked.der", "inter.der", "root.der"}, {"inter.crl", "root.crl"}, "crlrevocation||", 4, 0},
        NetworkCase{"RevokedIntermediate", {"signer2.der", "inter2.der", "root.der"}, {"inter2.crl", "root.crl"},
                    "crlrevocation||", 4, 1},
        NetworkCase{"NoCrl", {"signer.der", "inter.der", "root.der"}, {"root.crl"}, "crlrevocation||", 2, 0},
        NetworkCase{"StaleCrlIsOffline", {"signer.der", "inter.der", "root.der"}, {"inter-stale.crl", "root.crl"},
                    "crlrevocation||", 6, 0},
        // No signature or period checks of its own: an expired certificate "issued" by the root.
        NetworkCase{"NoSignatureOrTimeCheck", {"expired.der", "root.der"}, {"root.crl"}, "crlrevocation||", 0, 0},
        NetworkCase{"NoProviderRegistered", {"signer.der", "inter.der"}, {"inter.crl"}, nullptr, 7, 0},
        NetworkCase{"EmptyProviderList", {"signer.der", "inter.der"}, {"inter.crl"}, "|", 7, 0},
        NetworkCase{"MissingModuleThenTheStandIn", {"revoked.der", "inter.der", "root.der"}, {"inter.crl", "root.crl"},
                    "nosuchprovider|crlrevocation||", 4, 0},
        // A path in the value is not followed.
        NetworkCase{"PathIsRefused", {"revoked.der", "inter.der"}, {"inter.crl"}, "/tmp/crlrevocation||", 7, 0}),
    [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });

TEST(PkiVerifier, ProviderListReadsNamesEndedByZeroBytes) {
    Verifier v;
    std::vector<std::string> list = {"stale"};
    EXPECT_EQ(v.getRevocationProviderList(list), 0) << "no value";
    EXPECT_TRUE(list.empty());
    pki_test::registerRevocationProviders(std::string("first\0second\0\0", 14));
    EXPECT_EQ(v.getRevocationProviderList(list), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"first", "second"}));
    pki_test::registerRevocationProviders(std::string("\0", 1));
    EXPECT_EQ(v.getRevocationProviderList(list), 1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(v.verifyRevocationByProviders(0, nullptr, nullptr, nullptr), 7);
}

TEST(PkiVerifier, UndeterminedInsideTheChainAsksAgainForTheRest) {
    // Index 2 of 4 cannot be checked; asked again for the last two, the second of them is revoked.
    m714e::test::put(hostFile("revocation-script"), "80092012 2\n80092010 1\n");
    std::vector<Certificate> chain = chainOf({"signer.der", "revoked.der", "inter.der", "root.der"});
    std::vector<PVOID> contexts;
    for (const Certificate& c : chain) contexts.push_back(const_cast<CERT_CONTEXT*>(c.getContext()));
    Verifier v;
    DWORD index = kUnwritten;
    EXPECT_EQ(v.verifyRevocationByProvider("pkirevscript", 4, contexts.data(), nullptr, &index), 4);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(m714e::test::slurp(hostFile("revocation-calls")), "4 Test Signer\n2 Test Intermediate CA\n");
}

TEST(PkiVerifier, UndeterminedAtTheStartOrAtTheEndIsNotAskedAgain) {
    struct Case {
        const char* script;
        DWORD count;
        int32_t result;
        DWORD index;
        const char* calls;
    } cases[] = {
        {"80092012 0\n", 4, 2, 0, "4 Test Signer\n"},
        {"80092012 1\n", 1, 2, 1, "1 Test Signer\n"},
        // An index past the array is the provider's fault: nothing behind the array is handed on.
        {"80092012 4\n", 4, 2, 4, "4 Test Signer\n"},
        {"80092012 9\n", 4, 2, 9, "4 Test Signer\n"},
        {"80092013 2\n", 4, 6, 2, "4 Test Signer\n"},
        {"0 0\n", 4, 0, 0, "4 Test Signer\n"},
        {"80090006 1\n", 4, 5, 1, "4 Test Signer\n"},
        {"80092014 1\n", 4, 8, 1, "4 Test Signer\n"},
        {"80092011 1\n", 4, 7, 1, "4 Test Signer\n"},
        {"80000000 1\n", 4, 9, 1, "4 Test Signer\n"},
    };
    std::vector<Certificate> chain = chainOf({"signer.der", "revoked.der", "inter.der", "root.der"});
    std::vector<PVOID> contexts;
    for (const Certificate& c : chain) contexts.push_back(const_cast<CERT_CONTEXT*>(c.getContext()));
    for (const Case& c : cases) {
        m714e::test::put(hostFile("revocation-script"), c.script);
        std::filesystem::remove(hostFile("revocation-calls"));
        Verifier v;
        DWORD index = kUnwritten;
        EXPECT_EQ(v.verifyRevocationByProvider("pkirevscript", c.count, contexts.data(), nullptr, &index), c.result)
            << c.script;
        EXPECT_EQ(index, c.index) << c.script;
        EXPECT_EQ(m714e::test::slurp(hostFile("revocation-calls")), c.calls) << c.script;
    }
    EXPECT_EQ(Verifier().verifyRevocationByProvider("../pkirevscript", 4, contexts.data(), nullptr, nullptr), 7);
    EXPECT_EQ(Verifier().verifyRevocationByProvider("plat_base", 4, contexts.data(), nullptr, nullptr), 7)
        << "a module without the entry";
}
