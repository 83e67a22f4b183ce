// The PKI tests' certificates, keys and CRLs, made by openssl once a program (see
// make_pki_fixtures.sh) in a folder of the process's own, removed when it ends; and the
// imports that put them into the current case's stores, as a person would with the
// certificate manager.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pki_test {

using Bytes = std::vector<unsigned char>;

// The fixtures' folder (made on first use; the test fails if openssl could not make them).
const std::filesystem::path& fixtures();
// A fixture file's bytes ("signer.der", "inter.crl").
Bytes fixture(const std::string& file);
// Runs openssl with the arguments in the fixtures' folder; its standard output, and its exit
// status through `status` when given. The fixtures' password is in its environment as
// PKI_FIXTURE_PASS, so "-passin env:PKI_FIXTURE_PASS" reaches the keys.
std::string openssl(const std::string& arguments, int* status = nullptr);

// Into the current case's stores: a certificate or CRL fixture into a store, a leaf's PKCS#12
// (its certificate and key) into "MY" under a provider.
void addToStore(const char* store, const std::string& file);
void importWithKey(const std::string& leaf, const char* provider = MS_DEF_PROV_A);
// The usual trust: the root in "ROOT", the intermediate and both CAs' CRLs in "CA".
void trustTestCAs();

// The revocation providers the machine registers (the "Dll" value), as its raw bytes: names,
// each ended by a zero byte, and a final zero byte.
void registerRevocationProviders(const std::string& value);

// Text from UTF-8 in a code page (the ANSI page of the case by default).
std::string inCodePage(const std::string& utf8, UINT codePage = CP_ACP);

}  // namespace pki_test
