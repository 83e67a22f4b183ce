// A signed file's signature as outside tools see it: openssl takes the /Contents value as
// signed data and verifies it against the test CA, dd cuts the two /ByteRange parts out of the
// file and sha1sum hashes them, and pdfsig (over an NSS database) reports the signature and its
// signer; then the same with one byte changed inside either part.
#pragma once

#include <string>

namespace signed_check {

struct Ranges {
    long a = -1, b = -1, c = -1, d = -1;
};
// The first /ByteRange array of the file's bytes; -1 where it has none.
Ranges byte_range(const std::string& file);

// The bytes of a hex /Contents value, cut where the DER length of its signed data ends; empty
// when the value does not start as a DER sequence with a two-byte length.
std::string der_of_contents(const std::string& hex);

// What `openssl cms -verify` of the DER signed data gives as its content, in hex, with the test
// CA as the trust anchor; empty when it refuses. Its files live in `work` while it runs.
std::string cms_content_hex(const std::string& der, const std::string& work);

// `sha1sum` of the file's two ranges cut out with `dd`, in hex.
std::string ranges_sha1sum(const std::string& path, const Ranges& r);

// pdfsig's report on the file over the NSS database, with the user password when there is one.
std::string pdfsig_report(const std::string& path, const std::string& nss, const std::string& password = "");

// The checks above on the file at path (under GoogleTest): openssl verifies /Contents and its
// content is the ranges' SHA-1, pdfsig reports it valid and names the signer; a byte changed in
// either range makes pdfsig report it invalid and the ranges' SHA-1 differ from the signed one.
// For an encrypted file the /Contents value is taken as qpdf decrypts it.
void expect_signature_holds(const std::string& path, const std::string& nss, const std::string& signer,
                            const std::string& password = "");

}  // namespace signed_check
