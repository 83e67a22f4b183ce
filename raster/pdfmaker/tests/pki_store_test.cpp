// Store access and the CRL wrapper over the current case's stores, filled from the openssl-made
// fixtures; chains are checked against openssl verify's reading of the same certificates.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PkiCertificateDB.h"
#include "pki_fixtures.h"
#include "test_files.h"

using namespace pki;

namespace {

Certificate load(const std::string& file) {
    const pki_test::Bytes der = pki_test::fixture(file);
    return Certificate(der.data(), int32_t(der.size()));
}

template <class E>
E thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    return E(0, "", "", 0);
}

std::vector<std::string> subjects(const std::vector<Certificate>& list) {
    std::vector<std::string> out;
    for (const Certificate& c : list) out.push_back(c.getSubjectCN());
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(PkiCertificateDB, StoreNumbersOutsideTheFourAreRefused) {
    CertificateDB db;
    Certificate out;
    for (int32_t store : {0, 5}) {
        const int32_t mode = kCheckAny;
        const CertificateDBException e =
            thrown<CertificateDBException>([&] { db.getCertificate(store, mode, ByteArray(), ByteArray(), out); });
        EXPECT_EQ(e.getMessage(), "DB-2101 [ Function = openCertificateDB:CertOpenSystemStore, Value = 0x" +
                                      std::to_string(store) +
                                      " ] \r\nDB-2302 [ Function = getCertificate:openCertificateDB, Value = 0x0 ] \r\n");
        EXPECT_EQ(e.getErrorCode(), 6);
    }
    // The address book is a store like the others.
    std::vector<Certificate> list;
    EXPECT_EQ(db.getCertificateList(kStoreAddressBook, kCheckAny, nullptr, list, 0, 0), 0);
    EXPECT_TRUE(list.empty());
}

TEST(PkiCertificateDB, PersonalStoreFindsOnlyCertificatesWithAKey) {
    pki_test::importWithKey("signer");
    pki_test::addToStore("MY", "noku.der");
    CertificateDB db;
    const Certificate signer = load("signer.der"), noku = load("noku.der"), absent = load("revoked.der");
    Certificate out = load("root.der");
    EXPECT_EQ(db.getCertificateFromMY(absent.getIssuerBinary(), absent.getSerialBinary(), out), 1);
    EXPECT_EQ(out.getSubjectCN(), "Test Root CA") << "untouched";
    EXPECT_EQ(db.getCertificateFromMY(noku.getIssuerBinary(), noku.getSerialBinary(), out), 1);
    EXPECT_EQ(out.getSubjectCN(), "Test Root CA");
    EXPECT_EQ(db.getCertificateFromMY(signer.getIssuerBinary(), signer.getSerialBinary(), out), 0);
    EXPECT_TRUE(out == signer);
    // Without the key test, the keyless one is there.
    EXPECT_EQ(db.getCertificate(kStoreMY, kCheckAny, noku.getIssuerBinary(), noku.getSerialBinary(), out), 0);
    EXPECT_TRUE(out == noku);
}

TEST(PkiCertificateDB, ListsStopAtTheirMaximum) {
    pki_test::addToStore("CA", "inter.der");
    pki_test::addToStore("CA", "inter2.der");
    CertificateDB db;
    struct Case {
        int32_t mode, maximum, result;
        Names names;
    } cases[] = {
        {kCheckAny, 1, 2, {"Test Intermediate CA"}},
        {kCheckAny, 0, 0, {"Test Intermediate CA", "Revoked Intermediate CA"}},
        {kCheckAny, -1, 0, {"Test Intermediate CA", "Revoked Intermediate CA"}},
        {kCheckAny, 2, 2, {"Test Intermediate CA", "Revoked Intermediate CA"}},
        {kCheckEndEntity, 1, 0, {}},  // nothing accepted: the count never reaches the maximum
        {kCheckNotEndEntity, 0, 0, {"Test Intermediate CA", "Revoked Intermediate CA"}},
    };
    for (const Case& c : cases) {
        std::vector<Certificate> list = {load("signer.der")};
        EXPECT_EQ(db.getCertificateList(kStoreCA, c.mode, nullptr, list, 0, c.maximum), c.result) << c.mode << c.maximum;
        EXPECT_EQ(subjects(list), c.names) << c.mode << " " << c.maximum;
    }
}

TEST(PkiCertificateDB, ListsByIssuerOrSubjectName) {
    pki_test::addToStore("CA", "inter.der");
    pki_test::addToStore("CA", "inter2.der");
    pki_test::addToStore("CA", "signer.der");
    CertificateDB db;
    const ByteArray rootName = load("root.der").getIssuerBinary();
    const ByteArray interName = load("signer.der").getIssuerBinary();
    std::vector<Certificate> list;
    EXPECT_EQ(db.getCertificateList(kStoreCA, kCheckAny, &rootName, list, 0, 0), 0);
    EXPECT_EQ(subjects(list), (Names{"Test Intermediate CA", "Revoked Intermediate CA"}));
    EXPECT_EQ(db.getCertificateList(kStoreCA, kCheckAny, &interName, list, 1, 0), 0);
    EXPECT_EQ(subjects(list), (Names{"Test Intermediate CA"}));
    EXPECT_EQ(db.getCertificateList(kStoreCA, kCheckAny, &interName, list, 0, 0), 0);
    EXPECT_EQ(subjects(list), (Names{"Test Signer"}));
    // The intermediate store's own mode leaves end entities out.
    EXPECT_EQ(db.getCertificateListFromCA(&interName, list, 0, 0), 0);
    EXPECT_TRUE(list.empty());
    const ByteArray empty;
    EXPECT_EQ(db.getCertificateList(kStoreCA, kCheckAny, &empty, list, 1, 0), 0);
    EXPECT_TRUE(list.empty());
}

TEST(PkiCertificateDB, CrlListsWithAndWithoutIssuer) {
    pki_test::addToStore("CA", "inter.crl");
    pki_test::addToStore("CA", "root.crl");
    pki_test::addToStore("CA", "inter-stale.crl");
    CertificateDB db;
    auto issuers = [](const std::vector<CRL>& list) {
        std::vector<std::string> out;
        for (const CRL& c : list) {
            char name[256] = {0};
            CertNameToStrA(kEncoding, &c.getContext()->pCrlInfo->Issuer, CERT_SIMPLE_NAME_STR, name, sizeof name);
            out.push_back(name);
        }
        return out;
    };
    std::vector<CRL> list;
    db.getCRLListFromCA(nullptr, list);
    EXPECT_EQ(issuers(list), (Names{"JP, Corvane Test, Test Intermediate CA", "JP, Corvane Test, Test Root CA",
                                    "JP, Corvane Test, Test Intermediate CA"}));
    const Certificate inter = load("inter.der"), root = load("root.der"), empty;
    db.getCRLListFromCA(&inter, list);
    EXPECT_EQ(list.size(), 2u);  // the current and the stale one
    db.getCRLListFromCA(&root, list);
    EXPECT_EQ(issuers(list), (Names{"JP, Corvane Test, Test Root CA"}));
    db.getCRLListFromCA(&empty, list);
    EXPECT_EQ(list.size(), 3u) << "an empty issuer is no issuer";
}

TEST(PkiCRL, EmptyCopyThrowsAndEmptyAssignmentEmpties) {
    const CRL empty;
    const CRLException e = thrown<CRLException>([&] { CRL copy(empty); });
    EXPECT_EQ(e.getMessage(), "CRL-0601 [ Function = copyConstructor:if(in_crl.isEmpty() == TRUE), Value = 0x0 ] \r\n");
    EXPECT_EQ(e.getErrorCode(), 2);
    const CRLException null = thrown<CRLException>([&] { CRL fromNull(static_cast<PCCRL_CONTEXT>(nullptr)); });
    EXPECT_EQ(null.getMessage().substr(0, 8), "CRL-0201");
    const pki_test::Bytes der = pki_test::fixture("inter.crl");
    PCCRL_CONTEXT context = CertCreateCRLContext(kEncoding, der.data(), DWORD(der.size()));
    ASSERT_NE(context, nullptr);
    CRL held(context);
    CertFreeCRLContext(context);
    EXPECT_NE(held.getContext(), context);
    const CRL copy(held);
    EXPECT_EQ(copy.getContext()->cbCrlEncoded, DWORD(der.size()));
    held = empty;
    EXPECT_TRUE(held.isEmpty());
}

TEST(PkiCertificateDB, BasicConstraintsAndTheModesBuiltOnThem) {
    struct Case {
        const char* file;
        int32_t constraints;  // checkbasicConstraints
        int32_t mode3, mode4, mode5;
    } cases[] = {
        {"oldbc-empty.der", kConstraintsNone, 0, 1, 1},  // older extension, empty subject type
        {"oldbc-ca.der", kConstraintsCA, 0, 1, 1},
        {"inter.der", kConstraintsCA, 0, 1, 0},
        {"root.der", kConstraintsCA, 0, 1, 1},
        {"signer.der", kConstraintsEndEntity, 1, 0, 0},
        {"name-plain.der", kConstraintsNone, 0, 1, 1},  // no extension at all
    };
    CertificateDB db;
    for (const Case& c : cases) {
        const Certificate cert = load(c.file);
        EXPECT_EQ(CertificateDB::checkbasicConstraints(cert.getContext()), c.constraints) << c.file;
        EXPECT_EQ(db.checkCertificate(cert.getContext(), kCheckEndEntity), c.mode3) << c.file;
        EXPECT_EQ(db.checkCertificate(cert.getContext(), kCheckNotEndEntity), c.mode4) << c.file;
        EXPECT_EQ(db.checkCertificate(cert.getContext(), kCheckSelfIssued), c.mode5) << c.file;
        EXPECT_EQ(db.checkCertificate(cert.getContext(), kCheckAny), 1) << c.file;
        EXPECT_EQ(db.checkCertificate(cert.getContext(), 6), 0) << c.file;
    }
    EXPECT_EQ(db.checkCertificate(nullptr, kCheckAny), 0);
}

TEST(PkiCertificateDB, ChainsUpToTheRoot) {
    pki_test::trustTestCAs();
    pki_test::addToStore("CA", "inter2.der");
    CertificateDB db;
    struct Case {
        const char* file;
        int32_t result;
        Names chain;
        const char* untrusted;  // what openssl verify needs besides the root
    } cases[] = {
        {"signer.der", 0, {"Test Signer", "Test Intermediate CA", "Test Root CA"}, "inter.pem"},
        {"signer2.der", 0, {"Signer Under Revoked", "Revoked Intermediate CA", "Test Root CA"}, "inter2.pem"},
        {"inter.der", 0, {"Test Intermediate CA", "Test Root CA"}, nullptr},
        // A self-signed certificate in the root store: itself, then its root-store copy.
        {"root.der", 0, {"Test Root CA", "Test Root CA"}, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<Certificate> chain = {load("noku.der")};
        EXPECT_EQ(db.getChainCertList(load(c.file), nullptr, chain, 1), c.result) << c.file;
        EXPECT_EQ(subjects(chain), c.chain) << c.file;
        int status = -1;
        const std::string pem = std::string(c.file).replace(std::string(c.file).find(".der"), 4, ".pem");
        pki_test::openssl(std::string("verify -CAfile root.pem ") + (c.untrusted ? std::string("-untrusted ") + c.untrusted + " " : "") +
                              pem,
                          &status);
        EXPECT_EQ(status, 0) << "openssl verify of " << c.file;
    }
    std::vector<Certificate> chain = {load("noku.der")};
    EXPECT_EQ(db.getChainCertList(Certificate(), nullptr, chain, 1), 1);
    EXPECT_TRUE(chain.empty());
}

TEST(PkiCertificateDB, GivenIssuerIsTheOnlyCandidate) {
    pki_test::trustTestCAs();
    CertificateDB db;
    std::vector<Certificate> chain;
    const Certificate inter = load("inter.der"), root = load("root.der");
    EXPECT_EQ(db.getChainCertList(load("signer.der"), &inter, chain, 1), 0);
    EXPECT_EQ(subjects(chain), (Names{"Test Signer", "Test Intermediate CA"}));
    // An issuer that does not verify the certificate still ends the chain at the top level.
    EXPECT_EQ(db.getChainCertList(load("signer.der"), &root, chain, 1), 0);
    EXPECT_EQ(subjects(chain), (Names{"Test Signer", "Test Root CA"}));
    EXPECT_EQ(db.getChainCertList(load("signer.der"), &root, chain, 0), 1);
}

TEST(PkiCertificateDB, ChainLoopEnds) {
    pki_test::addToStore("CA", "loopa.der");
    pki_test::addToStore("CA", "loopb.der");
    CertificateDB db;
    std::vector<Certificate> chain;
    EXPECT_EQ(db.getChainCertList(load("loopa.der"), nullptr, chain, 1), 1);
    EXPECT_EQ(subjects(chain), (Names{"Loop A", "Loop B"}));
}

TEST(PkiCertificateDB, NoIssuerAnywhereGivesNoChain) {
    CertificateDB db;
    std::vector<Certificate> chain;
    EXPECT_EQ(db.getChainCertList(load("signer.der"), nullptr, chain, 1), 1);
    EXPECT_EQ(subjects(chain), (Names{"Test Signer"}));
}

TEST(PkiCertificateDB, StoresAreOwnerOnlyAndKeysNeverInTheClear) {
    pki_test::importWithKey("signer");
    pki_test::trustTestCAs();
    const std::filesystem::path root = std::getenv("M714E_HOST_ROOT");
    EXPECT_EQ(m714e::test::notOwnerOnly(root / "crypt"), std::vector<std::string>{});
    int keys = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "crypt")) {
        // The containers' keys, not the protection key beside the stores.
        if (entry.path().extension() != ".key" || entry.path().parent_path().filename() != "MY") continue;
        ++keys;
        // Encrypted PKCS#8: openssl reads no key from it without the protection key.
        int status = 0;
        pki_test::openssl("pkcs8 -inform DER -nocrypt -in '" + entry.path().string() + "' -out /dev/null", &status);
        EXPECT_NE(status, 0) << entry.path();
        const std::string bytes = m714e::test::slurp(entry.path());
        EXPECT_NE(bytes.find("\x2a\x86\x48\x86\xf7\x0d\x01\x05\x0d"), std::string::npos) << "PBES2 " << entry.path();
    }
    EXPECT_EQ(keys, 1);
}
