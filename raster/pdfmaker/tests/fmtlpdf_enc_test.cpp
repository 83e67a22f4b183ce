// The PDF maker's encryption layer through a crypto service over OpenSSL: the parameter
// checks, P, O, U and the document key against an independent Python model of the reference's
// algorithms, the dictionary handed out in pieces, the strings and streams it encrypts, files
// built around it opened by qpdf and poppler, and the public-key handler's envelope opened by
// openssl; with the system's own stubs, the refusal at the file identifier.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <sys/wait.h>

#include "FmtLibPdfEnc.h"
#include "FmtLibPdfSecLib.h"
#include "openssl_seclib.h"
#include "pki_fixtures.h"
#include "test_python.h"
#include "work_folder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

const uint8_t kId[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

std::string hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) out += digits[p[i] >> 4], out += digits[p[i] & 15];
    return out;
}
std::string hex(const Bytes& b) { return hex(b.data(), b.size()); }


// A literal string's bytes from its escaped form.
Bytes unescape(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'f' ? '\f' : e;
        }
        out.push_back(uint8_t(c));
    }
    return out;
}

// The escaped string after `key` ("/O (") up to its unescaped closing parenthesis.
std::string entry(const std::string& dic, const std::string& key) {
    const size_t at = dic.find(key);
    if (at == std::string::npos) return {};
    std::string out;
    for (size_t i = at + key.size(); i < dic.size(); ++i) {
        if (dic[i] == '\\') {
            out += dic[i];
            out += dic[++i];
        } else if (dic[i] == ')') {
            break;
        } else {
            out += dic[i];
        }
    }
    return out;
}

// The parameters of one file, with storage for the arrays and records they point to.
struct Security {
    FmtLibPdfSecParam param{};
    uint8_t parray[kFmtLibPdfPermissions] = {};
    std::vector<FmtLibPdfCertInfo> certs;
    std::vector<FmtLibPdfRecipient> recipients;
    std::vector<std::array<uint8_t, kFmtLibPdfPermissions>> recipientArrays;

    static Security password(int32_t encrypt, const char* user, const char* owner, bool withArray = true) {
        Security s;
        s.param.security = FMTL_PDF_SEQURITY_PASSWORD;
        s.param.encrypt = encrypt;
        s.param.passwd_user = user;
        s.param.passwd_owner = owner;
        std::memset(s.parray, 1, sizeof s.parray);
        s.param.parray = withArray ? s.parray : nullptr;
        return s;
    }
    static Security certificate(int32_t encrypt, uint32_t count, const int32_t* reference) {
        Security s;
        s.param.security = FMTL_PDF_SEQURITY_CERTIFICATE;
        s.param.encrypt = encrypt;
        s.param.recipients = count;
        // Records only as far as the layer may read them: a count past the limit is refused first.
        const uint32_t records = count == 0 ? 1 : count > kFmtLibPdfMaxRecipients ? 1 : count;
        s.certs.resize(records, FmtLibPdfCertInfo{{0, 0}, 42, reference});
        s.recipientArrays.resize(s.certs.size());
        for (size_t i = 0; i < s.certs.size(); ++i) {
            s.recipientArrays[i].fill(1);
            s.recipients.push_back({&s.certs[i], s.recipientArrays[i].data()});
        }
        s.param.pki = s.recipients.data();
        return s;
    }
    // The record's pointers into itself follow a copy.
    Security(const Security& o) : param(o.param), certs(o.certs), recipientArrays(o.recipientArrays) {
        std::memcpy(parray, o.parray, sizeof parray);
        if (o.param.parray == o.parray) param.parray = parray;
        for (size_t i = 0; i < certs.size(); ++i) recipients.push_back({&certs[i], recipientArrays[i].data()});
        if (o.param.pki != nullptr) param.pki = recipients.data();
        for (size_t i = 0; i < o.recipients.size() && i < recipients.size(); ++i) {
            if (o.recipients[i].cert == nullptr) recipients[i].cert = nullptr;
            if (o.recipients[i].parray == nullptr) recipients[i].parray = nullptr;
        }
    }
    Security() = default;
};

// An encryption handle of a task in a work folder of the case's host root.
class Encryption : public ::testing::Test {
protected:
    void SetUp() override {
        work = workFolder.make();
        ASSERT_FALSE(work.empty());
        ASSERT_EQ(FmtLibPdfEncCreate(&hdl), 0);
        ASSERT_EQ(FmtLibPdfEncDiskInit(hdl, 0x2a, work.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(FmtLibPdfEncDestroy(hdl), 0);
        EXPECT_EQ(pdfenc_test::WithService::openSessions(), 0) << "a session left open";
        // Nothing of the task stays in its folder.
        for (const auto& f : fs::directory_iterator(work)) ADD_FAILURE() << "left: " << f.path();
    }
    int32_t init(const Security& s, int major, int minor, const uint8_t* id = kId) {
        const uint8_t version[2] = {uint8_t(major), uint8_t(minor)};
        return FmtLibPdfEncInitInfo(hdl, &s.param, version, id, 0);
    }
    // The whole dictionary, read in pieces of `piece` bytes.
    std::string dictionary(int piece = 64, int* calls = nullptr) {
        std::string out;
        std::vector<uint8_t> block(static_cast<size_t>(piece > 0 ? piece : 1));
        FmtLibPdfOutBuf buf{piece, 0, block.data()};
        for (int n = 1;; ++n) {
            int32_t got = -1;
            const int32_t rc = FmtLibPdfEncReadDic(hdl, &buf, &got);
            EXPECT_GE(rc, 0);
            if (rc < 0) return out;
            out.append(reinterpret_cast<char*>(block.data()), size_t(got));
            if (rc == 0) {
                if (calls) *calls = n;
                return out;
            }
        }
    }
    // One string or stream of an object, encrypted whole, as the writer would put it.
    Bytes encrypt(int objno, int32_t dataType, const Bytes& plain) {
        const FmtLibPdfObjRef ref{objno, 0};
        EXPECT_EQ(FmtLibPdfEncEncryptStart(hdl, &ref, dataType), 0);
        Bytes out(plain.size() * 2 + 64);
        FmtLibPdfOutBuf buf{int32_t(out.size()), 0, out.data()};
        const uint8_t none = 0;
        const int32_t n = FmtLibPdfEncEncryptProceed(hdl, &buf, plain.empty() ? &none : plain.data(), int32_t(plain.size()));
        EXPECT_GE(n, 0);
        FmtLibPdfOutBuf rest{int32_t(out.size()) - n, 0, out.data() + n};
        const int32_t m = FmtLibPdfEncEncryptEnd(hdl, &rest);
        EXPECT_GE(m, 0);
        out.resize(n >= 0 && m >= 0 ? size_t(n + m) : 0);
        return out;
    }

    pdfenc_test::WithService service;
    maker_test::WorkFolder workFolder;
    fs::path work;
    FMTLIBPdfEncHdl* hdl = nullptr;
};

// Runs the Python model on the requests; one line of answers each.
std::vector<std::string> model(const std::vector<std::string>& requests) {
    const fs::path in = fs::path(std::getenv("M714E_HOST_ROOT")) / "model.json";
    {
        std::ofstream f(in);
        f << "[";
        for (size_t i = 0; i < requests.size(); ++i) f << (i ? "," : "") << requests[i];
        f << "]";
    }
    const auto r = m714e::test::capture(std::string("/usr/bin/python3 ") + PDF_SECURITY_SCRIPT + " < " + in.string());
    fs::remove(in);
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    std::istringstream s(r.out);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), requests.size());
    lines.resize(requests.size());
    return lines;
}

std::string decryptRequest(const uint8_t* key, int n, int obj, bool aes, const Bytes& data) {
    return "{\"op\":\"decrypt\",\"key\":\"" + hex(key, size_t(n)) + "\",\"obj\":" + std::to_string(obj) +
           ",\"gen\":0,\"aes\":" + (aes ? "true" : "false") + ",\"data\":\"" + hex(data) + "\"}";
}

TEST_F(Encryption, ParameterChecks) {
    const int32_t* ref = pdfenc_test::certificateReference(pki_test::fixture("signer.der"));
    const struct {
        const char* name;
        Security security;
        int minor;
        int32_t rc;
    } cases[] = {
        {"none", [] { Security s = Security::password(2, "u", "o"); s.param.security = 0; return s; }(), 4, -14},
        {"unknown security", [] { Security s = Security::password(2, "u", "o"); s.param.security = 3; return s; }(), 4, -14},
        {"encrypt 0", Security::password(0, "u", "o"), 4, -15},
        {"encrypt 4", Security::password(4, "u", "o"), 4, -15},
        {"no passwords", Security::password(2, nullptr, ""), 4, -16},
        {"equal passwords", Security::password(2, "same", "same"), 4, -16},
        {"owner without array", Security::password(2, "u", "o", false), 4, -20},
        {"array with a 2", [] { Security s = Security::password(2, "u", "o"); s.parray[20] = 2; return s; }(), 4, -20},
        {"user only, array with a 2", [] { Security s = Security::password(2, "u", ""); s.parray[3] = 2; return s; }(), 4, 0},
        {"tab in user", Security::password(2, "a\tb", "o"), 4, -17},
        {"del in owner", Security::password(2, "u", "o\x7f"), 4, -18},
        {"tab past 32 characters", Security::password(2, "0123456789012345678901234567890123\t", "o"), 4, 0},
        {"101 recipients", Security::certificate(3, 101, ref), 6, -19},
        {"negative count", Security::certificate(3, 0xFFFFFFFFu, ref), 6, -19},
        {"100 recipients", Security::certificate(3, 100, ref), 6, 0},
        {"no recipients", Security::certificate(3, 0, ref), 6, -22},
        {"no pki info", [&] { Security s = Security::certificate(3, 1, ref); s.param.pki = nullptr; return s; }(), 6, -22},
        {"no cert info", [&] { Security s = Security::certificate(3, 2, ref); s.recipients[1].cert = nullptr; return s; }(), 6, -22},
        {"recipient without array", [&] { Security s = Security::certificate(3, 2, ref); s.recipients[1].parray = nullptr; return s; }(), 6, -20},
        {"version 1.2", Security::password(2, "u", "o"), 2, -13},
        {"version 1.7", Security::password(2, "u", "o"), 7, -13},
        {"certificate at 1.4", Security::certificate(3, 1, ref), 4, -13},
        {"RC4-40 at 1.5", Security::password(1, "u", "o"), 5, -15},
        {"certificate RC4-40", Security::certificate(1, 1, ref), 5, -15},
        {"AES below a crypt filter", Security::password(3, "u", "o"), 4, -15},
        {"AES at 1.6", Security::password(3, "u", "o"), 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(init(c.security, 1, c.minor), c.rc);
        EXPECT_EQ(hdl->status, c.rc == 0 ? 3 : 2);
        if (c.rc == 0) dictionary();
        ASSERT_EQ(FmtLibPdfEncCancel(hdl), 0);
    }
}

TEST_F(Encryption, PermissionsFromTheArray) {
    const struct {
        int minor;
        int32_t encrypt;
        const char* owner;
        std::vector<int> set;  // entries set; all others 0
        int32_t P;
    } cases[] = {
        {3, 1, "o", {2, 3, 4, 5, 8, 9, 10, 11}, -4}, {4, 2, "o", {2, 3, 4, 5, 8, 9, 10, 11}, -4},
        {5, 2, "o", {2, 3, 4, 5, 8, 9, 10, 11}, -4}, {3, 1, "o", {}, -64},
        {4, 2, "o", {}, -3904},                      {6, 3, "o", {}, -3904},
        {3, 1, "o", {2}, -60},                       {4, 2, "o", {2}, -3900},
        {3, 1, "o", {8, 9, 10, 11}, -64},            // R 2 has no bits 9 to 12
        {4, 2, "", {}, -4},                          // no owner password: everything allowed
    };
    for (const auto& c : cases) {
        Security s = Security::password(c.encrypt, "user", c.owner);
        std::memset(s.parray, 0, sizeof s.parray);
        for (int i : c.set) s.parray[i] = 1;
        ASSERT_EQ(init(s, 1, c.minor), 0) << c.minor;
        EXPECT_EQ(hdl->P, c.P) << c.minor;
        EXPECT_NE(dictionary().find("/P " + std::to_string(c.P) + "\n"), std::string::npos);
    }
}

TEST_F(Encryption, StandardHandlerEqualsTheModel) {
    const struct {
        int minor;
        int32_t encrypt;
        const char* user;
        const char* owner;
        int R, n;
        bool id;
    } cases[] = {
        {3, 1, "user", "owner", 2, 5, true},
        {3, 1, "", "owner", 2, 5, true},
        {3, 1, "user", "", 2, 5, false},
        {4, 2, "user", "owner", 3, 16, true},
        {4, 2, "a (b) \\ c", "0123456789012345678901234567890123456789", 3, 16, true},
        {5, 2, "user", "owner", 4, 16, true},
        {6, 3, "", "owner", 4, 16, true},
        {6, 3, "user", "", 4, 16, false},
    };
    std::vector<std::string> requests;
    struct Got {
        Bytes O, U, key;
        std::string dic;
    };
    std::vector<Got> got;
    for (const auto& c : cases) {
        Security s = Security::password(c.encrypt, c.user, c.owner);
        std::memset(s.parray, 0, sizeof s.parray);
        s.parray[2] = s.parray[4] = 1;
        ASSERT_EQ(init(s, 1, c.minor, c.id ? kId : nullptr), 0);
        const std::string dic = dictionary();
        got.push_back({unescape(entry(dic, "/O (")), unescape(entry(dic, "/U (")), Bytes(hdl->baseKey, hdl->baseKey + c.n),
                       dic});
        std::string user = c.user, owner = c.owner;
        for (std::string* t : {&user, &owner}) {
            std::string e;
            for (char ch : *t) e += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            *t = e;
        }
        requests.push_back("{\"op\":\"standard\",\"R\":" + std::to_string(c.R) + ",\"n\":" + std::to_string(c.n) +
                           ",\"user\":\"" + user + "\",\"owner\":\"" + owner + "\",\"P\":" + std::to_string(hdl->P) +
                           ",\"id\":\"" + (c.id ? hex(kId, 16) : "") + "\"}");
    }
    const auto answers = model(requests);
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(got[i].dic);
        EXPECT_EQ(hex(got[i].O) + " " + hex(got[i].U) + " " + hex(got[i].key), answers[i]);
        const auto& c = cases[i];
        EXPECT_NE(got[i].dic.find("/Length " + std::to_string(8 * c.n) + "\n"), std::string::npos);
        EXPECT_NE(got[i].dic.find("/R " + std::to_string(c.R) + "\n"), std::string::npos);
        const char* filter = c.R < 4 ? nullptr : c.encrypt == 3 ? "/CF<</StdCF<</CFM /AESV2>>>>\n/StrF /StdCF\n/StmF /StdCF\n"
                                                                 : "/CF<</StdCF<</CFM /V2>>>>\n/StrF /StdCF\n/StmF /StdCF\n";
        if (filter) {
            EXPECT_NE(got[i].dic.find(filter), std::string::npos);
        } else {
            EXPECT_EQ(got[i].dic.find("/CF"), std::string::npos);
        }
        EXPECT_LE(got[i].dic.size(), 250u);
    }
}

TEST_F(Encryption, DictionaryInPieces) {
    ASSERT_EQ(init(Security::password(3, "user", "owner"), 1, 6), 0);
    const std::string whole = dictionary(256);
    ASSERT_EQ(FmtLibPdfEncCancel(hdl), 0);
    ASSERT_EQ(init(Security::password(3, "user", "owner"), 1, 6), 0);
    // The same parameters, the same file identifier: the same text.
    int calls = 0;
    EXPECT_EQ(dictionary(10, &calls), whole);
    EXPECT_EQ(calls, int((whole.size() + 9) / 10));
    uint8_t byte = 0;
    FmtLibPdfOutBuf buf{1, 0, &byte};
    int32_t count = -1;
    EXPECT_EQ(FmtLibPdfEncReadDic(hdl, &buf, &count), 0);
    EXPECT_EQ(count, 0) << "handed out once";
    // A buffer of no room gets nothing and is told more follows.
    ASSERT_EQ(init(Security::password(3, "user", "owner"), 1, 6), 0);
    FmtLibPdfOutBuf none{0, 0, &byte};
    EXPECT_EQ(FmtLibPdfEncReadDic(hdl, &none, &count), 6);
    EXPECT_EQ(count, 0);
    dictionary();
}

TEST_F(Encryption, StringsAndStreamsDecryptInTheModel) {
    Bytes text;
    for (int i = 0; i < 40; ++i) text.push_back(uint8_t(i * 7));  // every escaped byte among them
    text.insert(text.end(), {'(', ')', '\\', '\t', '\n', '\r', '\f'});
    const struct {
        int minor;
        int32_t encrypt;
    } variants[] = {{3, 1}, {4, 2}, {5, 2}, {6, 3}};
    std::vector<std::string> requests;
    std::vector<Bytes> plain;
    for (const auto& v : variants) {
        ASSERT_EQ(init(Security::password(v.encrypt, "user", "owner"), 1, v.minor), 0);
        const bool aes = v.encrypt == 3;
        for (int32_t type : {FMTL_PDF_ENC_STRING, FMTL_PDF_ENC_STREAM}) {
            for (const Bytes& data : {text, Bytes()}) {
                Bytes out = encrypt(9, type, data);
                if (type == FMTL_PDF_ENC_STRING) out = unescape(std::string(out.begin(), out.end()));
                requests.push_back(decryptRequest(hdl->baseKey, hdl->keyLength, 9, aes, out));
                plain.push_back(data);
            }
        }
    }
    const auto answers = model(requests);
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], hex(plain[i])) << i;
}

TEST_F(Encryption, OutputRoomAndOneSessionAtATime) {
    const FmtLibPdfObjRef ref{4, 0};
    uint8_t out[64];
    const uint8_t in[20] = {};
    FmtLibPdfOutBuf small{19, 0, out};
    EXPECT_EQ(FmtLibPdfEncEncryptStart(hdl, &ref, FMTL_PDF_ENC_STREAM), -2) << "before the parameters";
    ASSERT_EQ(init(Security::password(3, "user", "owner"), 1, 6), 0);
    EXPECT_EQ(FmtLibPdfEncEncryptProceed(hdl, &small, in, 20), -2) << "no session";
    EXPECT_EQ(FmtLibPdfEncEncryptEnd(hdl, &small), -2);
    ASSERT_EQ(FmtLibPdfEncEncryptStart(hdl, &ref, FMTL_PDF_ENC_STREAM), 0);
    EXPECT_EQ(FmtLibPdfEncEncryptStart(hdl, &ref, FMTL_PDF_ENC_STREAM), -2) << "a second session";
    EXPECT_EQ(FmtLibPdfEncEncryptProceed(hdl, &small, in, 20), -4);
    FmtLibPdfOutBuf noVector{35, 0, out};
    EXPECT_EQ(FmtLibPdfEncEncryptProceed(hdl, &noVector, in, 20), -4) << "the vector needs 16 more";
    FmtLibPdfOutBuf room{36, 0, out};
    EXPECT_EQ(FmtLibPdfEncEncryptProceed(hdl, &room, in, 20), 32);  // the vector and one block
    FmtLibPdfOutBuf full{64, 0, out};
    EXPECT_EQ(FmtLibPdfEncEncryptEnd(hdl, &full), 16);
    const FmtLibPdfObjRef negative{-1, 0};
    EXPECT_EQ(FmtLibPdfEncEncryptStart(hdl, &negative, FMTL_PDF_ENC_STREAM), -3);
    EXPECT_EQ(FmtLibPdfEncEncryptStart(hdl, &ref, 4), -3);
    // A session left open is closed by the next clearing, and no key outlives it.
    ASSERT_EQ(FmtLibPdfEncEncryptStart(hdl, &ref, FMTL_PDF_ENC_STRING), 0);
    EXPECT_EQ(FmtLibPdfEncCancel(hdl), 0);
    EXPECT_EQ(hdl->session, -1);
    EXPECT_EQ(hex(hdl->baseKey, 16), std::string(32, '0'));
    EXPECT_EQ(hex(hdl->iv, 16), std::string(32, '0'));
    EXPECT_EQ(hdl->dicLength, 0);
}

TEST_F(Encryption, FileIdentifiersDiffer) {
    uint8_t a[16], b[16];
    ASSERT_EQ(FmtLibPdfEncSetFileID(a), 0);
    ASSERT_EQ(FmtLibPdfEncSetFileID(b), 0);
    EXPECT_NE(hex(a, 16), hex(b, 16));
    EXPECT_EQ(FmtLibPdfEncSetFileID(nullptr), -3);
}

// --- Files around the layer's output, opened by qpdf and poppler ---

const char kContent[] = "q 72 0 0 72 0 0 cm /Im0 Do Q\n";
constexpr int kSide = 8;

Bytes grayImage() {
    Bytes image(kSide * kSide);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 37 + 11);
    return image;
}

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// What a command prints and its exit status.
struct Ran {
    int status;
    std::string out;
};
Ran run(const std::string& command) {
    const auto r = m714e::test::capture(command + " 2>&1");
    return {WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1, r.out};
}

class EncryptedFile : public Encryption {
protected:
    // A one-page file of an 8 x 8 gray image and a title, every string and stream encrypted
    // under the handle's parameters, the dictionary as the layer gives it.
    fs::path write(const std::string& name, int minor, const std::string& title) {
        const std::string dic = dictionary(100);
        std::string pdf = "%PDF-1." + std::to_string(minor) + "\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets;
        auto object = [&](const std::string& body) {
            offsets.push_back(pdf.size());
            pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
        };
        auto stream = [&](const std::string& dict, const Bytes& data) {
            const Bytes enc = encrypt(int(offsets.size()) + 1, FMTL_PDF_ENC_STREAM, data);
            object("<< " + dict + " /Length " + std::to_string(enc.size()) + " >>\nstream\n" + text(enc) +
                   "\nendstream");
        };
        object("<< /Type /Catalog /Pages 2 0 R >>");
        object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << /XObject << /Im0 5 0 R >> >> "
               "/Contents 4 0 R >>");
        stream("", Bytes(kContent, kContent + std::strlen(kContent)));
        stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8",
               grayImage());
        const Bytes t = encrypt(6, FMTL_PDF_ENC_STRING, Bytes(title.begin(), title.end()));
        object("<< /Title (" + text(t) + ") >>");
        object("<<\n" + dic + ">>");
        const size_t xref = pdf.size();
        pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t o : offsets) {
            char line[24];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
            pdf += line;
        }
        pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 6 0 R /Encrypt 7 0 R /ID [<" +
               hex(kId, 16) + "><" + hex(kId, 16) + ">] >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        const fs::path path = fs::path(std::getenv("M714E_HOST_ROOT")) / name;
        std::ofstream(path, std::ios::binary) << pdf;
        return path;
    }
};

TEST_F(EncryptedFile, OpenedByQpdfAndPoppler) {
    const struct {
        const char* name;
        int minor;
        int32_t encrypt;
        const char* user;
        const char* owner;
        const char* algorithm;
    } cases[] = {
        {"r2", 3, 1, "user2", "owner2", "RC4"},  {"r3-owner", 4, 2, "", "owner3", "RC4"},
        {"r4-user", 5, 2, "user4", "", "RC4"},   {"r4-aes", 6, 3, "user5", "owner5", "AES"},
        {"r4-aes-owner", 6, 3, "", "owner6", "AES"},
    };
    const Bytes image = grayImage();
    // pdfimages writes gray images as PPM: each sample three times.
    std::string ppm = "P6\n8 8\n255\n";
    for (uint8_t v : image) ppm += std::string(3, char(v));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Security s = Security::password(c.encrypt, c.user, c.owner);
        std::memset(s.parray, 0, sizeof s.parray);
        s.parray[2] = s.parray[4] = 1;  // print and copy; no changes, no notes
        ASSERT_EQ(init(s, 1, c.minor), 0);
        const fs::path file = write(std::string(c.name) + ".pdf", c.minor, "Scan (1)\\");
        const std::string opening = *c.user ? c.user : c.owner;
        const fs::path plain = file.string() + ".plain.pdf";
        const Ran decrypted = run("qpdf --password=" + opening + " --decrypt " + file.string() + " " + plain.string());
        EXPECT_EQ(decrypted.status, 0) << decrypted.out;
        const Ran check = run("qpdf --check " + plain.string());
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
        if (*c.user) {
            const Ran wrong = run("qpdf --password=wrong --decrypt " + file.string() + " " + plain.string() + ".x");
            EXPECT_NE(wrong.status, 0) << wrong.out;
            EXPECT_NE(wrong.out.find("invalid password"), std::string::npos) << wrong.out;
        }
        // P as the array gives it with an owner password; everything without one.
        const std::string permissions = *c.owner ? "print:yes copy:yes change:no addNotes:no"
                                                 : "print:yes copy:yes change:yes addNotes:yes";
        for (const std::string& option : {*c.user ? "-upw " + std::string(c.user) : std::string(),
                                          "-opw " + std::string(*c.owner ? c.owner : c.user)}) {
            const Ran info = run("pdfinfo " + option + " " + file.string());
            EXPECT_EQ(info.status, 0) << info.out;
            EXPECT_NE(info.out.find("Title:           Scan (1)\\"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find(permissions + " algorithm:" + c.algorithm), std::string::npos)
                << option << "\n" << info.out;
        }
        if (*c.user) {
            const Ran refused = run("pdfinfo -upw wrong " + file.string());
            EXPECT_NE(refused.status, 0) << refused.out;
        }
        const fs::path images = fs::path(std::getenv("M714E_HOST_ROOT")) / c.name;
        const Ran extracted = run("pdfimages -opw " + std::string(*c.owner ? c.owner : c.user) + " " + file.string() +
                                  " " + images.string());
        EXPECT_EQ(extracted.status, 0) << extracted.out;
        EXPECT_EQ(slurp(images.string() + "-000.ppm"), ppm);
        ASSERT_EQ(FmtLibPdfEncCancel(hdl), 0);
    }
}

TEST_F(Encryption, PublicKeyEnvelopeOpensWithTheRecipientsKey) {
    const int32_t* ref = pdfenc_test::certificateReference(pki_test::fixture("signer.der"));
    ASSERT_EQ(init(Security::certificate(3, 1, ref), 1, 6), 0);
    const std::string dic = dictionary(50);
    EXPECT_EQ(dic.rfind("/Filter /Adobe.PubSec\n/SubFilter /adbe.pkcs7.s5\n/V 4\n/Length 128\n"
                        "/CF<</DefaultCryptFilter<</CFM /AESV2\n/Recipients [\n(",
                        0),
              0u)
        << dic;
    EXPECT_NE(dic.find(")\n]\n>>\n>>\n/StrF /DefaultCryptFilter\n/StmF /DefaultCryptFilter\n"), std::string::npos);
    const Bytes envelope = unescape(entry(dic, "/Recipients [\n("));
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    std::ofstream(root / "envelope.der", std::ios::binary) << text(envelope);
    int status = -1;
    pki_test::openssl("cms -decrypt -inform DER -binary -in " + (root / "envelope.der").string() +
                          " -recip signer.pem -inkey leaf.key -passin env:PKI_FIXTURE_PASS -out " +
                          (root / "content.bin").string(),
                      &status);
    ASSERT_EQ(status, 0);
    const std::string content = slurp(root / "content.bin");
    ASSERT_EQ(content.size(), 24u);
    EXPECT_EQ(content.substr(20), std::string(4, '\xFF')) << "every permission";
    // The key: SHA-1 over the seed and the enveloped data, its first 16 bytes.
    std::string keyed = content.substr(0, 20) + text(envelope);
    uint8_t sha[20];
    unsigned int shaLength = 0;
    ASSERT_EQ(EVP_Digest(keyed.data(), keyed.size(), sha, &shaLength, EVP_sha1(), nullptr), 1);
    EXPECT_EQ(hex(hdl->baseKey, 16), hex(sha, 16));
    const Bytes page = grayImage();
    const auto answer = model({decryptRequest(sha, 16, 5, true, encrypt(5, FMTL_PDF_ENC_STREAM, page))});
    EXPECT_EQ(answer[0], hex(page));
    fs::remove(root / "envelope.der");
    fs::remove(root / "content.bin");
}

TEST(EncryptionStubs, RefusedAtTheFileIdentifier) {
    uint8_t id[16];
    testing::internal::CaptureStderr();
    EXPECT_EQ(FmtLibPdfEncSetFileID(id), -21);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("<$FMTL_PDF$>FmtLibPdfEncSetFileID: secLib err (startHash)\n"), std::string::npos) << err;
    // Past it, the dictionary cannot be made either, and no message names a password.
    FMTLIBPdfEncHdl* hdl = nullptr;
    ASSERT_EQ(FmtLibPdfEncCreate(&hdl), 0);
    ASSERT_EQ(FmtLibPdfEncDiskInit(hdl, 1, ""), 0);
    Security s = Security::password(3, "secret-user", "secret-owner");
    const uint8_t version[2] = {1, 6};
    testing::internal::CaptureStderr();
    EXPECT_EQ(FmtLibPdfEncInitInfo(hdl, &s.param, version, kId, 0), -21);
    Security same = Security::password(3, "secret-same", "secret-same");
    EXPECT_EQ(FmtLibPdfEncInitInfo(hdl, &same.param, version, kId, 0), -16);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("compute_entry_O err"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("secret"), std::string::npos) << messages;
    EXPECT_EQ(hdl->status, 2);
    EXPECT_EQ(FmtLibPdfEncDestroy(hdl), 0);
}

}  // namespace
