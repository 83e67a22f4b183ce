// The hash object over MD2, MD5 and SHA-1 against the RFCs' test suites and openssl, and the
// signer key's look-up and acquisition through the personal store.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PkiHash.h"
#include "pki_fixtures.h"

#include <winreg.h>

using namespace pki;

namespace {

std::string hex(const ByteArray& b) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (int32_t i = 0; i < b.length(); ++i) {
        s.push_back(kHex[b.data()[i] >> 4]);
        s.push_back(kHex[b.data()[i] & 15]);
    }
    return s;
}

// The digest of the pieces fed one update each.
std::string digest(int32_t algorithm, const std::vector<std::string>& pieces) {
    Hash h;
    h.createHashData(algorithm);
    for (const std::string& p : pieces) {
        const int32_t n = int32_t(p.size());
        h.updateHashData(reinterpret_cast<const uint8_t*>(p.data()), n);
    }
    ByteArray out;
    h.getHashData(out);
    h.closeHashData();
    return hex(out);
}

const std::string kDigits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

pki::Certificate load(const std::string& file) {
    const pki_test::Bytes der = pki_test::fixture(file);
    return pki::Certificate(der.data(), int32_t(der.size()));
}

std::string providerName(HCRYPTPROV handle) {
    char name[128] = {0};
    DWORD size = sizeof name;
    if (!CryptGetProvParam(handle, PP_NAME, reinterpret_cast<BYTE*>(name), &size, 0)) return "(no provider)";
    return name;
}

// A provider the machine lists as installed; the providers the list does not name are not.
void installProvider(const char* name) {
    HKEY key = nullptr;
    const std::string path = std::string("SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\") + name;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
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

}  // namespace

TEST(PkiHash, RfcVectors) {
    struct Case {
        int32_t algorithm;
        std::string input, digest;
    } cases[] = {
        // RFC 1319 A.5
        {kHashMD2, "", "8350e5a3e24c153df2275c9f80692773"},
        {kHashMD2, "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
        {kHashMD2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {kHashMD2, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {kHashMD2, "abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
        {kHashMD2, kAlnum, "da33def2a42df13975352846c30338cd"},
        {kHashMD2, kDigits, "d5976f79d83d3a0dc9806c3c66f3efd8"},
        // RFC 1321 A.5
        {kHashMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {kHashMD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {kHashMD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {kHashMD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {kHashMD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {kHashMD5, kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
        {kHashMD5, kDigits, "57edf4a22be3c955ac49da2e2107b67a"},
        // FIPS 180-1 appendices A and B
        {kHashSHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {kHashSHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(digest(c.algorithm, {c.input}), c.digest) << c.algorithm << " " << c.input;
        // The same bytes in pieces of every split of one and the rest, and byte by byte.
        if (c.input.size() > 1) {
            EXPECT_EQ(digest(c.algorithm, {c.input.substr(0, 1), c.input.substr(1)}), c.digest) << c.input;
            std::vector<std::string> bytes;
            for (char ch : c.input) bytes.emplace_back(1, ch);
            EXPECT_EQ(digest(c.algorithm, bytes), c.digest) << c.input;
        }
    }
}

TEST(PkiHash, SameDigestsAsOpensslOverAFileInPieces) {
    const pki_test::Bytes der = pki_test::fixture("signer.der");
    const std::string bytes(der.begin(), der.end());
    for (auto [algorithm, name] : {std::pair{kHashMD5, "md5"}, std::pair{kHashSHA1, "sha1"}}) {
        const std::string line = pki_test::openssl(std::string("dgst -") + name + " -r signer.der");
        std::vector<std::string> pieces;
        for (size_t at = 0; at < bytes.size(); at += 37) pieces.push_back(bytes.substr(at, 37));
        EXPECT_EQ(digest(algorithm, pieces), line.substr(0, line.find(' '))) << name;
    }
}

TEST(PkiHash, EmptyUpdateLeavesTheDigest) {
    Hash h;
    h.createHashData(kHashSHA1);
    const uint8_t abc[] = {'a', 'b', 'c'};
    const int32_t zero = 0, one = 1, two = 2;
    h.updateHashData(abc, zero);
    h.updateHashData(abc, one);
    h.updateHashData(nullptr, zero);
    h.updateHashData(abc + 1, two);
    ByteArray out;
    h.getHashData(out);
    EXPECT_EQ(hex(out), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(PkiHash, UnknownAlgorithmIsRefusedAndLeavesTheObjectClosed) {
    Hash h;
    const HashException e = thrown<HashException>([&] { h.createHashData(3); });
    const std::string message = e.getMessage();
    EXPECT_EQ(message,
              "HASH-1701 [ Function = openHash:CryptCreateHash, Value = 0x80090008 ] \r\n"
              "HASH-0302 [ Function = createHashData:openHash, Value = 0x0 ] \r\n");
    EXPECT_EQ(e.getErrorCode(), 3);
    // Closed: nothing to close, and no hash to read.
    h.closeHashData();
    ByteArray out;
    const HashException read = thrown<HashException>([&] { h.getHashData(out); });
    EXPECT_EQ(read.getMessage().substr(0, 9), "HASH-0501");
}

TEST(PkiHash, FailedUpdateClosesTheObject) {
    Hash h;
    h.createHashData(kHashMD5);
    ByteArray out;
    h.getHashData(out);  // the value is read: the hash takes no more data
    const uint8_t b = 'x';
    const int32_t one = 1;
    const HashException e = thrown<HashException>([&] { h.updateHashData(&b, one); });
    EXPECT_EQ(e.getMessage(), "HASH-0401 [ Function = updateHashData:CryptHashData, Value = 0x8009000c ] \r\n");
    EXPECT_EQ(e.getErrorCode(), 5);
    h.closeHashData();  // nothing left to close
    const HashException again = thrown<HashException>([&] { h.updateHashData(&b, one); });
    EXPECT_EQ(again.getMessage().substr(0, 9), "HASH-0401");
}

TEST(PkiPrivateKey, EmptyAbsentAndKeylessCertificatesAreRefused) {
    pki_test::addToStore("MY", "noku.der");  // in the personal store without a key
    PrivateKey key;
    struct Case {
        const char* file;
        const char* id;
        int32_t code;
    } cases[] = {{nullptr, "KEY-0401", 7}, {"signer.der", "KEY-0403", 9}, {"noku.der", "KEY-0404", 10}};
    for (const Case& c : cases) {
        const Certificate cert = c.file != nullptr ? load(c.file) : Certificate();
        const PrivateKeyException e = thrown<PrivateKeyException>([&] { key.getKeyHandle(cert); });
        EXPECT_EQ(e.getMessage().substr(0, 8), c.id) << e.getMessage();
        EXPECT_EQ(e.getErrorCode(), c.code) << c.id;
    }
    const PrivateKeyException empty = thrown<PrivateKeyException>([&] { key.getKeyHandle(Certificate()); });
    EXPECT_EQ(empty.getMessage(),
              "KEY-0401 [ Function = getKeyHandle:if(in_certificate.isEmpty() == TRUE), Value = 0x0 ] \r\n");
}

struct ProviderCase {
    const char* name;
    const char* registered;
    std::vector<const char*> installed;  // replaces the machine's list; empty: the machine's own
    const char* acquired;                // null: refused with id
    const char* id;
};

class PkiKeyProvider : public ::testing::TestWithParam<ProviderCase> {};

TEST_P(PkiKeyProvider, ChosenForTheRegisteredOne) {
    const ProviderCase& c = GetParam();
    pki_test::importWithKey("signer", c.registered);
    if (!c.installed.empty()) {
        ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider"),
                  ERROR_SUCCESS); }
    for (const char* name : c.installed) installProvider(name);
    try {
        PrivateKey key;
        const HCRYPTPROV handle = key.getKeyHandle(load("signer.der"));
        ASSERT_NE(c.acquired, nullptr) << "acquired through " << providerName(handle);
        EXPECT_EQ(providerName(handle), c.acquired);
    } catch (const PrivateKeyException& e) {
        ASSERT_NE(c.id, nullptr) << e.getMessage();
        EXPECT_EQ(e.getMessage().substr(0, 8), c.id) << e.getMessage();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Providers, PkiKeyProvider,
    ::testing::Values(ProviderCase{"BaseThroughEnhanced", MS_DEF_PROV_A, {}, MS_ENHANCED_PROV_A, nullptr},
                      ProviderCase{"BaseWithoutEnhanced", MS_DEF_PROV_A, {MS_DEF_PROV_A}, MS_DEF_PROV_A, nullptr},
                      ProviderCase{"EnhancedItself", MS_ENHANCED_PROV_A, {}, MS_ENHANCED_PROV_A, nullptr},
                      ProviderCase{"OtherOnlyThroughItsOwn", MS_ENHANCED_PROV_A, {MS_DEF_PROV_A}, nullptr, "KEY-0407"},
                      ProviderCase{"NoBaseProvider", MS_DEF_PROV_A, {MS_STRONG_PROV_A}, nullptr, "KEY-0101"}),
    [](const ::testing::TestParamInfo<ProviderCase>& info) { return std::string(info.param.name); });

TEST(PkiPrivateKey, SecondLookUpReleasesTheFirstKey) {
    pki_test::importWithKey("signer");
    pki_test::importWithKey("revoked");
    PrivateKey key;
    const HCRYPTPROV first = key.getKeyHandle(load("signer.der"));
    EXPECT_EQ(providerName(first), MS_ENHANCED_PROV_A);
    const HCRYPTPROV second = key.getKeyHandle(load("revoked.der"));
    EXPECT_EQ(providerName(second), MS_ENHANCED_PROV_A);
    EXPECT_EQ(providerName(first), "(no provider)") << "the first handle is released";
    // A failed look-up has released the previous key too, and the end releases nothing twice.
    EXPECT_THROW(key.getKeyHandle(load("expired.der")), PrivateKeyException);
    EXPECT_EQ(providerName(second), "(no provider)");
}
