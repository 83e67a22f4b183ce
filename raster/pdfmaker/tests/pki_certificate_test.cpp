// The PKI layer's errors, byte buffer and certificate wrapper; the wrapper's texts are checked
// against what openssl reads from the same certificates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <new>
#include <sstream>

#include "PkiByteArray.h"
#include "PkiCertificate.h"
#include "PkiError.h"
#include "pki_fixtures.h"

using namespace pki;
using pki_test::fixture;

namespace {

std::string bytesOf(const ByteArray& b) { return std::string(reinterpret_cast<const char*>(b.data()), size_t(b.length())); }

Certificate load(const std::string& file) {
    const pki_test::Bytes der = fixture(file);
    return Certificate(der.data(), int32_t(der.size()));
}

}  // namespace

TEST(PkiError, MessageCarriesIdentifierWhereAndUnsignedHexValue) {
    struct Case {
        uint32_t value;
        const char* hex;
    } cases[] = {{0, "0x0"}, {0x2a, "0x2a"}, {0x80092004u, "0x80092004"}, {0xffffffffu, "0xffffffff"}};
    for (const Case& c : cases) {
        const CertificateException e(1, "CERT-0202", "constructor:CertCreateCertificateContext", c.value);
        EXPECT_EQ(e.getMessage(),
                  std::string("CERT-0202 [ Function = constructor:CertCreateCertificateContext, Value = ") + c.hex +
                      " ] \r\n");
        EXPECT_EQ(e.getErrorCode(), 1);
    }
}

TEST(PkiError, ClassCodesAndCopies) {
    const std::pair<int32_t, int32_t> types[] = {
        {CertificateException(0, "", "", 0).getType(), 1}, {CertificateDBException(0, "", "", 0).getType(), 2},
        {CRLException(0, "", "", 0).getType(), 3},         {HashException(0, "", "", 0).getType(), 5},
        {P7SignedException(0, "", "", 0).getType(), 7},    {PrivateKeyException(0, "", "", 0).getType(), 8},
        {VerifierException(0, "", "", 0).getType(), 9},
    };
    for (const auto& [got, want] : types) EXPECT_EQ(got, want);
    const HashException original(5, "HASH-0401", "updateHashData:CryptHashData", 7);
    const HashException copy = original;
    EXPECT_EQ(copy.getMessage(), original.getMessage());
    EXPECT_EQ(copy.getErrorCode(), 5);
    const ErrorException& base = copy;
    EXPECT_EQ(base.getType(), 5);
}

TEST(PkiError, TwoLayerConversionGivesTwoLinesInnermostFirst) {
    const CertificateException inner(3, "CERT-0902", "getIssuer:new", 64);
    const CertificateDBException outer =
        convert<CertificateDBException>(inner, 7, "DB-1802", "getChainCertList:CertificateException");
    EXPECT_EQ(outer.getMessage(),
              "CERT-0902 [ Function = getIssuer:new, Value = 0x40 ] \r\n"
              "DB-1802 [ Function = getChainCertList:CertificateException, Value = 0x0 ] \r\n");
    EXPECT_EQ(outer.getErrorCode(), 7);
    EXPECT_EQ(traceText("CVER-0201", outer).rfind("ErrorID = CVER-0201\r\nMessage = CERT-0902 [", 0), 0u);
}

TEST(PkiByteArray, HeadRoomOnEveryAllocationButResize) {
    ByteArray a;
    EXPECT_EQ(a.capacity(), 32);
    EXPECT_EQ(a.length(), 0);
    const uint8_t bytes[40] = {1, 2, 3};
    a.append(bytes, 40);
    EXPECT_EQ(a.capacity(), 72);
    EXPECT_EQ(a.length(), 40);
    const ByteArray copy(a);
    EXPECT_EQ(copy.capacity(), 72);
    EXPECT_EQ(bytesOf(copy), bytesOf(a));
    ByteArray target;
    target = a;
    EXPECT_EQ(target.capacity(), 72);
    EXPECT_EQ(target.length(), 40);
    target = ByteArray();
    EXPECT_EQ(target.capacity(), 72);  // a smaller source reuses the storage
    EXPECT_EQ(target.length(), 0);
    ByteArray r;
    r.resize(100);
    EXPECT_EQ(r.capacity(), 100);
    EXPECT_EQ(r.length(), 100);
}

TEST(PkiByteArray, AppendWithNothingAndNegativeResizeLeaveItSound) {
    ByteArray a;
    const uint8_t abc[] = {'a', 'b', 'c'};
    a.assign(abc, 3);
    a.append(nullptr, 5);
    a.append(abc, 0);
    a.append(abc, -4);
    EXPECT_EQ(bytesOf(a), "abc");
    a.append(abc, 2);
    EXPECT_EQ(bytesOf(a), "abcab");
    a.assign(abc + 1, 2);
    EXPECT_EQ(bytesOf(a), "bc");
    a.resize(-1);
    EXPECT_EQ(a.length(), 0);
    EXPECT_EQ(a.capacity(), 32);
}

TEST(PkiCertificate, EmptyWrappersCopyAssignAndCompare) {
    const Certificate empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getContext(), nullptr);
    try {
        Certificate copy(empty);
        FAIL() << "copy of an empty wrapper";
    } catch (const CertificateException& e) {
        EXPECT_EQ(e.getMessage(),
                  "CERT-0601 [ Function = copyConstructor:if(in_certificate.isEmpty() == TRUE), Value = 0x0 ] \r\n");
        EXPECT_EQ(e.getErrorCode(), 2);
    }
    Certificate target = load("signer.der");
    target = empty;
    EXPECT_TRUE(target.isEmpty());
    EXPECT_TRUE(Certificate() == Certificate());
    const Certificate signer = load("signer.der");
    EXPECT_FALSE(signer == empty);
    EXPECT_FALSE(empty == signer);
    EXPECT_TRUE(signer == load("signer.der"));
    EXPECT_FALSE(signer == load("revoked.der"));
    // Copies never share the context.
    const Certificate copy(signer);
    EXPECT_NE(copy.getContext(), signer.getContext());
    EXPECT_TRUE(copy == signer);
    target = signer;
    EXPECT_NE(target.getContext(), signer.getContext());
    const Certificate& same = target;  // through a reference, as a container assigns
    PCCERT_CONTEXT held = target.getContext();
    target = same;
    EXPECT_EQ(target.getContext(), held) << "assignment to itself keeps its context";
}

TEST(PkiCertificate, ConstructionFromContextAndBadBytes) {
    try {
        Certificate c(static_cast<PCCERT_CONTEXT>(nullptr));
        FAIL();
    } catch (const CertificateException& e) {
        EXPECT_EQ(e.getMessage().substr(0, 9), "CERT-0201");
        EXPECT_EQ(e.getErrorCode(), 2);
    }
    const pki_test::Bytes der = fixture("signer.der");
    PCCERT_CONTEXT context = CertCreateCertificateContext(kEncoding, der.data(), DWORD(der.size()));
    ASSERT_NE(context, nullptr);
    const Certificate fromContext(context);
    EXPECT_NE(fromContext.getContext(), context);
    CertFreeCertificateContext(context);
    EXPECT_EQ(fromContext.getSubjectCN(), "Test Signer");
    const uint8_t garbage[] = {0x30, 0x03, 0x02, 0x01, 0x05};
    for (int32_t length : {0, 5, 3}) {
        try {
            Certificate c(garbage, length);
            FAIL() << length;
        } catch (const CertificateException& e) {
            EXPECT_EQ(e.getMessage(),
                      "CERT-0401 [ Function = constructor:CertCreateCertificateContext, Value = 0x8009310b ] \r\n");
            EXPECT_EQ(e.getErrorCode(), 1);
        }
    }
}

TEST(PkiCertificate, GettersOnEmptyThrowTheirIdentifierAndCallNothing) {
    const Certificate empty;
    FILETIME a{}, b{};
    struct Case {
        const char* id;
        const char* method;
        void (*call)(const Certificate&, FILETIME&, FILETIME&);
    } cases[] = {
        {"CERT-0901", "getIssuer", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getIssuer(); }},
        {"CERT-1001", "getIssuerBinary", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getIssuerBinary(); }},
        {"CERT-1101", "getIssuerCN", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getIssuerCN(); }},
        {"CERT-1201", "getSerial", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getSerial(); }},
        {"CERT-1301", "getSerialBinary", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getSerialBinary(); }},
        {"CERT-1401", "getSubject", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getSubject(); }},
        {"CERT-1601", "getSubjectCN", [](const Certificate& c, FILETIME&, FILETIME&) { (void)c.getSubjectCN(); }},
        {"CERT-1701", "getValidity", [](const Certificate& c, FILETIME& x, FILETIME& y) { c.getValidity(x, y); }},
    };
    for (const Case& c : cases) {
        // A platform call would leave its own last error; the precondition fails before any.
        SetLastError(0x1234);
        try {
            c.call(empty, a, b);
            ADD_FAILURE() << c.method;
        } catch (const CertificateException& e) {
            EXPECT_EQ(e.getMessage(), std::string(c.id) + " [ Function = " + c.method +
                                          ":if(isEmpty() == TRUE), Value = 0x0 ] \r\n");
            EXPECT_EQ(e.getErrorCode(), 2);
        }
        EXPECT_EQ(GetLastError(), 0x1234u) << c.method;
    }
}

TEST(PkiCertificate, SerialTextAndBytesKeepStoredOrder) {
    struct Case {
        const char* file;
        std::string stored;  // least significant first
        const char* text;
    } cases[] = {
        {"name-plain.der", std::string("\x05", 1), "05"},
        {"name-utf8.der", std::string("\xAB\x01", 2), "01AB"},
        {"name-t61.der", std::string("\x2C\x1B\x0A", 3), "0A1B2C"},
    };
    for (const Case& c : cases) {
        const Certificate cert = load(c.file);
        EXPECT_EQ(bytesOf(cert.getSerialBinary()), c.stored) << c.file;
        EXPECT_EQ(cert.getSerial(), c.text) << c.file;
    }
}

namespace {

struct OpensslView {
    std::string issuer, subject, serial, notBefore, notAfter;
};

// What openssl reads: names in stored order, split into relative names at ", ".
OpensslView opensslView(const std::string& file) {
    std::istringstream lines(pki_test::openssl("x509 -inform DER -in " + file +
                                               " -noout -issuer -subject -serial -dates "
                                               "-nameopt sep_comma_plus_space,sname,utf8"));
    OpensslView v;
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "issuer") v.issuer = value;
        if (key == "subject") v.subject = value;
        if (key == "serial") v.serial = value;
        if (key == "notBefore") v.notBefore = value;
        if (key == "notAfter") v.notAfter = value;
    }
    return v;
}

std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t next; (next = s.find(by, at)) != std::string::npos; at = next + by.size()) out.push_back(s.substr(at, next - at));
    out.push_back(s.substr(at));
    return out;
}

std::string reversed(const std::string& name) {
    auto rdns = split(name, ", ");
    std::string out;
    for (auto it = rdns.rbegin(); it != rdns.rend(); ++it) out += (out.empty() ? "" : ", ") + *it;
    return out;
}

std::string commonName(const std::string& name) {
    for (const std::string& rdn : split(name, ", "))
        for (const std::string& attribute : split(rdn, " + "))
            if (attribute.rfind("CN=", 0) == 0) return attribute.substr(3);
    return {};
}

std::string opensslTime(const FILETIME& f) {
    const unsigned long long ticks = (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    const time_t seconds = time_t(ticks / 10000000ULL - 11644473600ULL);
    struct tm tm;
    gmtime_r(&seconds, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%b %e %H:%M:%S %Y GMT", &tm);
    return text;
}

}  // namespace

TEST(PkiCertificate, TextsEqualOpensslsReading) {
    struct Case {
        const char* file;
        const char* codePage;  // the machine's ANSI code page for the case
    } cases[] = {
        {"name-plain.der", "1252"}, {"name-utf8.der", "1252"},    {"name-t61.der", "1252"},
        {"name-multi.der", "1252"}, {"name-japanese.der", "932"}, {"signer.der", "1252"},
        {"inter.der", "1252"},      {"expired.der", "1252"},
    };
    for (const Case& c : cases) {
        setenv("M714E_ACP", c.codePage, 1);
        const Certificate cert = load(c.file);
        const OpensslView want = opensslView(c.file);
        ASSERT_FALSE(want.subject.empty()) << c.file;
        EXPECT_EQ(cert.getIssuer(), pki_test::inCodePage(reversed(want.issuer))) << c.file;
        EXPECT_EQ(cert.getSubject(), pki_test::inCodePage(reversed(want.subject))) << c.file;
        EXPECT_EQ(cert.getIssuerCN(), pki_test::inCodePage(commonName(want.issuer))) << c.file;
        EXPECT_EQ(cert.getSubjectCN(), pki_test::inCodePage(commonName(want.subject))) << c.file;
        EXPECT_EQ(cert.getSerial(), want.serial) << c.file;
        FILETIME notBefore{}, notAfter{};
        cert.getValidity(notBefore, notAfter);
        EXPECT_EQ(opensslTime(notBefore), want.notBefore) << c.file;
        EXPECT_EQ(opensslTime(notAfter), want.notAfter) << c.file;
    }
}

TEST(PkiCertificate, IssuerBytesAreTheEncodedIssuerField) {
    const Certificate signer = load("signer.der");
    const Certificate inter = load("inter.der");
    const ByteArray issuer = signer.getIssuerBinary();
    const CERT_NAME_BLOB& subject = inter.getContext()->pCertInfo->Subject;
    EXPECT_EQ(bytesOf(issuer), std::string(reinterpret_cast<const char*>(subject.pbData), subject.cbData));
    // What openssl gives as the DER of the issuer name.
    const std::string der = pki_test::openssl("x509 -inform DER -in signer.der -noout -issuer -nameopt RFC2253");
    EXPECT_NE(der.find("CN=Test Intermediate CA,O=Corvane Test,C=JP"), std::string::npos) << der;
}

namespace {
void otherHandler() { throw std::bad_alloc(); }
}  // namespace

TEST(PkiError, AllocationHandlerStandsWhileTheLayerWorksAndGoesAfterTheLast) {
    const std::new_handler before = std::set_new_handler(otherHandler);
    {
        AllocationFailureHandler outer;
        const std::new_handler layers = std::get_new_handler();
        EXPECT_NE(layers, otherHandler);
        {
            AllocationFailureHandler inner;
            EXPECT_EQ(std::get_new_handler(), layers);
        }
        EXPECT_EQ(std::get_new_handler(), layers) << "the outer user still works";
        EXPECT_THROW(layers(), pki::bad_alloc);
    }
    EXPECT_EQ(std::get_new_handler(), otherHandler) << "the process's own handler is back";
    // A getter installs it for its allocation only.
    const pki_test::Bytes der = fixture("signer.der");
    const Certificate signer(der.data(), int32_t(der.size()));
    EXPECT_EQ(signer.getSubjectCN(), "Test Signer");
    EXPECT_EQ(std::get_new_handler(), otherHandler);
    std::set_new_handler(before);
}
