// PKCS#7 signed data and the signature engine. Every value made here is read back by openssl:
// cms -verify against the test root, pkcs7 -print_certs for the certificates it carries, and
// its content against sha1sum of the bytes signed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "PkiCertificateDB.h"
#include "PkiP7Signed.h"
#include "PkiSignature.h"
#include "pki_fixtures.h"
#include "test_command.h"
#include "test_files.h"

using namespace pki;

namespace {

Certificate load(const std::string& file) {
    const pki_test::Bytes der = pki_test::fixture(file);
    return Certificate(der.data(), int32_t(der.size()));
}

std::string hostFile(const std::string& name) { return std::string(std::getenv("M714E_HOST_ROOT")) + "/" + name; }

void writeFile(const std::string& path, const uint8_t* data, size_t n) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

std::string hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s.push_back(kHex[c >> 4]);
        s.push_back(kHex[c & 15]);
    }
    return s;
}

// What openssl makes of a signed-data value: whether it verifies against the test root, the
// content it carries, and the subjects of the certificates in it.
struct Reading {
    int verify = -1;
    std::string content;
    std::vector<std::string> subjects;
};

Reading readBack(const std::vector<uint8_t>& der, const char* trusted = "root.pem") {
    const std::string in = hostFile("signed.p7"), out = hostFile("content.bin");
    writeFile(in, der.data(), der.size());
    std::filesystem::remove(out);
    Reading r;
    pki_test::openssl(std::string("cms -verify -inform DER -binary -CAfile ") + trusted + " -in '" + in + "' -out '" + out + "'", &r.verify);
    r.content = m714e::test::slurp(out);
    std::istringstream lines(pki_test::openssl("pkcs7 -inform DER -print_certs -noout -in '" + in + "'"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("subject=", 0) == 0) r.subjects.push_back(line.substr(line.rfind("CN = ") + 5));
    // The certificates are a DER set: their order is the encoding's, not the caller's.
    std::sort(r.subjects.begin(), r.subjects.end());
    return r;
}

std::string sha1sum(const std::string& bytes) {
    const std::string path = hostFile("signed-bytes.bin");
    writeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const std::string line = m714e::test::runCommand("sha1sum '" + path + "'").out;
    return line.substr(0, 40);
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

const uint8_t kDigest[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                             0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};

// A builder for the signer, its digest SHA-1, and the chain given.
void prepare(P7Signed& b, const char* signer, std::initializer_list<const char*> chain) {
    b.setSignerCert(load(signer));
    std::vector<Certificate> list;
    for (const char* c : chain) list.push_back(load(c));
    b.setChainCertList(list);
    b.setHashAlgorithm(kDigestSHA1);
}

std::vector<uint8_t> bytesOf(const ByteArray& a) { return std::vector<uint8_t>(a.data(), a.data() + a.length()); }

}  // namespace

TEST(PkiP7Signed, SizeQueryAgreesWithTheOpenMessageAndOpensNothing) {
    pki_test::importWithKey("signer");
    const int32_t length = 20, flags = 0, final = 1;
    DWORD measured = 0;
    {
        P7Signed b;
        prepare(b, "signer.der", {"inter.der", "root.der"});
        measured = b.getSignedDataSize(nullptr, length, flags);
        EXPECT_GT(measured, 0u);
        // Nothing is open: there is no message to give content to.
        const P7SignedException e = thrown<P7SignedException>([&] { b.encodeSignedData(kDigest, length, final); });
        EXPECT_EQ(e.getMessage().substr(0, 9), "P7S-1401 ");
    }
    P7Signed b;
    prepare(b, "signer.der", {"inter.der", "root.der"});
    ByteArray out;
    EXPECT_EQ(b.getSignedDataSize(&out, length, flags), measured);
    const int32_t notFinal = 0, none = 0;
    b.encodeSignedData(kDigest, 10, notFinal);
    EXPECT_EQ(out.length(), 0) << "only the final update writes";
    b.encodeSignedData(kDigest + 10, 10, final);
    EXPECT_EQ(DWORD(out.length()), measured);
    (void)none;
    const Reading r = readBack(bytesOf(out));
    EXPECT_EQ(r.verify, 0);
    EXPECT_EQ(r.content, std::string(reinterpret_cast<const char*>(kDigest), 20));
    EXPECT_EQ(r.subjects, (std::vector<std::string>{"Test Intermediate CA", "Test Root CA", "Test Signer"}));
}

TEST(PkiP7Signed, EmptyChainCarriesOnlyTheSigner) {
    pki_test::importWithKey("signer");
    P7Signed b;
    prepare(b, "signer.der", {});
    ByteArray out;
    const int32_t length = 20, flags = 0, final = 1;
    b.getSignedDataSize(&out, length, flags);
    b.encodeSignedData(kDigest, length, final);
    // The intermediate comes from outside the message: openssl is given it beside the root.
    const Reading r = readBack(bytesOf(out), "root-and-inter.pem");
    EXPECT_EQ(r.subjects, (std::vector<std::string>{"Test Signer"}));
    EXPECT_EQ(r.verify, 0);
    EXPECT_EQ(r.content, std::string(reinterpret_cast<const char*>(kDigest), 20));
}

TEST(PkiP7Signed, EmptyChainMemberKeepsTheOldList) {
    pki_test::importWithKey("signer");
    P7Signed b;
    prepare(b, "signer.der", {"inter.der", "root.der"});
    // Built by assignment: a copy of an empty wrapper throws.
    std::vector<Certificate> bad(3);
    bad[0] = load("inter.der");
    bad[1] = load("root.der");
    const P7SignedException e = thrown<P7SignedException>([&] { b.setChainCertList(bad); });
    EXPECT_EQ(e.getMessage(),
              "P7S-1101 [ Function = setChainCertList:if(in_chaincertlist[i].isEmpty() == TRUE), Value = 0x2 ] \r\n");
    EXPECT_EQ(e.getErrorCode(), 7);
    const P7SignedException empty = thrown<P7SignedException>([&] { b.setSignerCert(Certificate()); });
    EXPECT_EQ(empty.getMessage().substr(0, 9), "P7S-0501 ");
    ByteArray out;
    const int32_t length = 20, flags = 0, final = 1;
    b.getSignedDataSize(&out, length, flags);
    b.encodeSignedData(kDigest, length, final);
    const Reading r = readBack(bytesOf(out));
    EXPECT_EQ(r.subjects, (std::vector<std::string>{"Test Intermediate CA", "Test Root CA", "Test Signer"}));
    EXPECT_EQ(r.verify, 0);
}

TEST(PkiP7Signed, RefusalsOfTheDigestAndTheKey) {
    pki_test::importWithKey("signer");
    pki_test::addToStore("MY", "noku.der");
    const int32_t length = 20, flags = 0;
    struct Case {
        const char* signer;
        int32_t digest;
        bool withBuffer;
        const char* first;  // the message's first identifier
        const char* last;
        int32_t code;
    } cases[] = {
        {"signer.der", 0, false, "P7S-1202", "P7S-1202", 3},  // no digest: the platform refuses the length
        {"signer.der", 0, true, "P7S-1203", "P7S-1203", 3},
        {"signer.der", kDigestMD2, false, "P7S-1202", "P7S-1202", 3},
        {"noku.der", kDigestSHA1, false, "KEY-0404", "P7S-1201", 12},  // no key: NOT_USE_PRIVATE_KEY in the engine
        {"revoked.der", kDigestSHA1, true, "KEY-0403", "P7S-1201", 12},
    };
    for (const Case& c : cases) {
        P7Signed b;
        b.setSignerCert(load(c.signer));
        b.setHashAlgorithm(c.digest);
        ByteArray out;
        const P7SignedException e =
            thrown<P7SignedException>([&] { b.getSignedDataSize(c.withBuffer ? &out : nullptr, length, flags); });
        const std::string m = e.getMessage();
        EXPECT_EQ(m.substr(0, 8), c.first) << m;
        EXPECT_NE(m.find(std::string(c.last) + " [ Function = "), std::string::npos) << m;
        EXPECT_EQ(e.getErrorCode(), c.code) << m;
    }
}

TEST(PkiSignature, FreshEngineRefusesUpdateAndSign) {
    PkiSignaturePKCS7_CI* engine = PkiSignaturePKCS7_CI::create();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getMessage(), "PkiSignature::STATUS_UNKNOWN");
    EXPECT_FALSE(engine->update({1, 2, 3}));
    EXPECT_EQ(engine->getMessage(), "PkiSignature::update::NOT_INITALIZED");
    std::vector<uint8_t> out;
    EXPECT_EQ(engine->sign(out), -1);
    EXPECT_EQ(engine->getMessage(), "PkiSignature::sign::NOT_INITALIZED");
    engine->release();
}

TEST(PkiSignature, SerialTextsToStoredBytes) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0A1B", {0x1B, 0x0A}}, {"0A1G", {0x00, 0x0A}}, {"ABC", {0xAB}},      {"", {}},
        {"G1", {0x01}},         {"ab01", {0x01, 0xAB}}, {nullptr, {}},        {"7F01", {0x01, 0x7F}},
    };
    PkiSignaturePKCS7_CI* engine = PkiSignaturePKCS7_CI::create();
    ASSERT_NE(engine, nullptr);
    for (const Case& c : cases) {
        ByteArray out;
        EXPECT_TRUE(engine->convert_serial(c.text, out));
        EXPECT_EQ(bytesOf(out), c.bytes) << (c.text ? c.text : "(none)");
    }
    // The issuer text the certificate information shows is the name the certificate carries.
    const Certificate signer = load("signer.der");
    ByteArray name;
    EXPECT_TRUE(engine->convert_issuer(signer.getIssuer().c_str(), name));
    EXPECT_EQ(bytesOf(name), bytesOf(signer.getIssuerBinary()));
    EXPECT_FALSE(engine->convert_issuer("CN", name));
    EXPECT_EQ(engine->getMessage(), "PkiSignatureCAPI::convert_issuer CertStrToName error. ");
    engine->release();
}

TEST(PkiSignature, CertificateWithoutKeyIsNotFound) {
    pki_test::addToStore("MY", "signer.der");
    PkiSignaturePKCS7_CI* engine = PkiSignaturePKCS7_CI::create();
    ASSERT_NE(engine, nullptr);
    const Certificate signer = load("signer.der");
    int32_t size = 0;
    EXPECT_EQ(engine->init_sign(signer.getIssuer().c_str(), signer.getSerial().c_str(), &size), 0);
    EXPECT_EQ(engine->getMessage(), "PkiSignaturePKCS7_CI::engine_init_sign MY Certificate not found.");
    EXPECT_FALSE(engine->update({1}));
    EXPECT_EQ(engine->getMessage(), "PkiSignature::update::NOT_INITALIZED") << "a failed start leaves the state";
    engine->release();
}

struct SignCase {
    const char* name;
    const char* signer;
    std::vector<std::string> pieces;  // the bytes signed, fed one update each
    std::vector<std::string> carried;
    const char* trusted;  // what openssl trusts
};

class PkiSignatureSigns : public ::testing::TestWithParam<SignCase> {};

TEST_P(PkiSignatureSigns, AndOpensslVerifies) {
    const SignCase& c = GetParam();
    const std::string leaf = std::string(c.signer).substr(0, std::string(c.signer).find('.'));
    pki_test::importWithKey(leaf);
    pki_test::trustTestCAs();
    const Certificate signer = load(c.signer);
    const std::string issuer = signer.getIssuer(), serial = signer.getSerial();

    PkiSignaturePKCS7_CI* measuring = PkiSignaturePKCS7_CI::create();
    ASSERT_NE(measuring, nullptr);
    int32_t reserved = 0;
    ASSERT_EQ(measuring->init_sign(issuer.c_str(), serial.c_str(), &reserved), 1) << measuring->getMessage();
    measuring->release();

    PkiSignaturePKCS7_CI* engine = PkiSignaturePKCS7_CI::create();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->init_sign(issuer.c_str(), serial.c_str(), nullptr), 1) << engine->getMessage();
    std::string all;
    for (const std::string& piece : c.pieces) {
        EXPECT_TRUE(engine->update(std::vector<uint8_t>(piece.begin(), piece.end()))) << engine->getMessage();
        all += piece;
    }
    std::vector<uint8_t> out;
    const int32_t n = engine->sign(out);
    engine->release();
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, reserved) << "the measured size is the size signed";
    EXPECT_LE(n, reserved);
    const Reading r = readBack(out, c.trusted);
    EXPECT_EQ(r.verify, 0);
    EXPECT_EQ(hex(r.content), sha1sum(all));
    EXPECT_EQ(r.subjects, c.carried);
    // A changed byte of the content: the signature no longer holds.
    const std::vector<uint8_t> content(r.content.begin(), r.content.end());
    ASSERT_EQ(content.size(), 20u);
    auto at = std::search(out.begin(), out.end(), content.begin(), content.end());
    ASSERT_NE(at, out.end());
    *at ^= 0x01;
    EXPECT_NE(readBack(out, c.trusted).verify, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PkiSignatureSigns,
    ::testing::Values(
        SignCase{"NoBytesAtAll", "signer.der", {}, {"Test Intermediate CA", "Test Root CA", "Test Signer"}, "root.pem"},
        SignCase{"Pieces", "signer.der", {"%PDF-1.4\n", "", std::string(70000, 'x'), "trailer"},
                 {"Test Intermediate CA", "Test Root CA", "Test Signer"}, "root.pem"},
        // Self-signed: no chain is set, the signer is carried alone.
        SignCase{"SelfSigned", "name-plain.der", {"abc"}, {"Plain Name"}, "name-plain.pem"}),
    [](const ::testing::TestParamInfo<SignCase>& info) { return std::string(info.param.name); });
