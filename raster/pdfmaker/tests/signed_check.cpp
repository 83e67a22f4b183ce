#include "signed_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pki_fixtures.h"
#include "test_python.h"

namespace fs = std::filesystem;

namespace signed_check {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

std::string first_word(const std::string& text) {
    std::istringstream in(text);
    std::string w;
    in >> w;
    return w;
}

// The hex digits of the signature's /Contents: the gap between the two ranges, or as qpdf
// shows the decrypted signature dictionary (the object holding /ByteRange).
std::string contents_hex(const std::string& path, const std::string& file, const Ranges& r, const std::string& password) {
    if (password.empty()) return file.substr(size_t(r.b) + 1, size_t(r.c - r.b - 2));
    const size_t at = file.find("/ByteRange");
    const size_t obj = file.rfind(" 0 obj", at);
    const size_t line = obj == std::string::npos ? std::string::npos : file.rfind('\n', obj);
    if (line == std::string::npos) return {};
    const std::string number = file.substr(line + 1, obj - line - 1);
    const std::string shown =
        m714e::test::capture("qpdf --password=" + password + " --show-object=" + number + " " + path + " 2>/dev/null").out;
    const size_t lt = shown.find("/Contents <");
    if (lt == std::string::npos) return {};
    const size_t gt = shown.find('>', lt + 11);
    return gt == std::string::npos ? std::string() : shown.substr(lt + 11, gt - lt - 11);
}

}  // namespace

Ranges byte_range(const std::string& file) {
    Ranges r;
    const size_t at = file.find("/ByteRange");
    if (at != std::string::npos) std::sscanf(file.c_str() + at, "/ByteRange [%ld %ld %ld %ld]", &r.a, &r.b, &r.c, &r.d);
    return r;
}

std::string der_of_contents(const std::string& hexValue) {
    std::string der;
    for (size_t i = 0; i + 1 < hexValue.size(); i += 2) der += char(std::stoi(hexValue.substr(i, 2), nullptr, 16));
    if (der.size() < 4 || uint8_t(der[0]) != 0x30 || uint8_t(der[1]) != 0x82) return {};
    const size_t used = 4 + (size_t(uint8_t(der[2])) << 8 | uint8_t(der[3]));
    return used <= der.size() ? der.substr(0, used) : std::string();
}

std::string cms_content_hex(const std::string& der, const std::string& work) {
    const std::string in = work + "/contents.der", out = work + "/content.bin";
    put(in, der);
    int status = -1;
    pki_test::openssl("cms -verify -inform DER -binary -CAfile root.pem -in " + in + " -out " + out + " 2>/dev/null", &status);
    const std::string content = status == 0 ? hex(slurp(out)) : std::string();
    fs::remove(in);
    fs::remove(out);
    return content;
}

std::string ranges_sha1sum(const std::string& path, const Ranges& r) {
    auto cut = [&](long skip, long count) {
        return "dd if=" + path + " iflag=skip_bytes,count_bytes bs=65536 skip=" + std::to_string(skip) +
               " count=" + std::to_string(count) + " status=none";
    };
    return first_word(m714e::test::capture("{ " + cut(r.a, r.b) + "; " + cut(r.c, r.d) + "; } | sha1sum").out);
}

std::string pdfsig_report(const std::string& path, const std::string& nss, const std::string& password) {
    return m714e::test::capture("pdfsig -nssdir sql:" + nss + (password.empty() ? "" : " -upw " + password) + " " + path + " 2>&1")
        .out;
}

void expect_signature_holds(const std::string& path, const std::string& nss, const std::string& signer,
                            const std::string& password) {
    const std::string file = slurp(path);
    const Ranges r = byte_range(file);
    ASSERT_EQ(r.a, 0);
    ASSERT_GT(r.b, 0);
    ASSERT_EQ(r.c + r.d, long(file.size()));
    const std::string work = fs::path(path).parent_path().string();
    const std::string der = der_of_contents(contents_hex(path, file, r, password));
    ASSERT_FALSE(der.empty()) << "the /Contents value";
    const std::string signedDigest = cms_content_hex(der, work);
    EXPECT_EQ(signedDigest.size(), 40u) << "openssl verifies the signed data";
    const std::string digest = ranges_sha1sum(path, r);
    EXPECT_EQ(signedDigest, digest) << "what was signed is the SHA-1 of the two ranges";
    const std::string report = pdfsig_report(path, nss, password);
    EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
    EXPECT_NE(report.find("Signer Certificate Common Name: " + signer + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Signing Time:"), std::string::npos) << report;
    // One byte changed inside the first range, then inside the second.
    const std::string changedPath = path + ".changed.pdf";
    for (const long at : {r.b / 2, r.c + r.d / 2}) {
        SCOPED_TRACE(at);
        std::string changed = file;
        changed[size_t(at)] ^= 0x01;
        put(changedPath, changed);
        const std::string seen = pdfsig_report(changedPath, nss, password);
        EXPECT_EQ(seen.find("Signature Validation: Signature is Valid."), std::string::npos) << seen;
        EXPECT_NE(ranges_sha1sum(changedPath, r), signedDigest);
    }
    fs::remove(changedPath);
}

}  // namespace signed_check
