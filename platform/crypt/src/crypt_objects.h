// The objects behind the cryptography interface's handles and contexts: a certificate or CRL
// context is the first member of an object that also owns its parsed OpenSSL form and every
// buffer its Windows structures point into; stores own the contexts they hand out.
#pragma once

#include <openssl/x509.h>
#include <wincrypt.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platcrypt {

using Bytes = std::vector<BYTE>;

struct StoreObj;

// Extensions as Windows lays them out, pointing into owned copies.
struct Extensions {
    std::vector<CERT_EXTENSION> list;
    std::vector<std::string> oids;
    std::vector<Bytes> values;
    void fill(const STACK_OF(X509_EXTENSION) * exts);
};

struct CertObj {
    CERT_CONTEXT ctx{};  // first: a PCCERT_CONTEXT is the object's address
    CERT_INFO info{};
    Bytes der, serial, issuer, subject, sigAlgParams, keyAlgParams, publicKey;
    std::string sigAlgOid, keyAlgOid;
    Extensions exts;
    X509* x509 = nullptr;
    int refs = 1;
    StoreObj* store = nullptr;
    // The key container registered with a personal-store certificate (empty: no key).
    std::u16string container, provider;
    ~CertObj();
};

struct CrlObj {
    CRL_CONTEXT ctx{};
    CRL_INFO info{};
    Bytes der, issuer, sigAlgParams;
    std::string sigAlgOid;
    std::vector<CRL_ENTRY> entries;
    std::vector<Bytes> serials;
    Extensions exts;
    X509_CRL* crl = nullptr;
    int refs = 1;
    StoreObj* store = nullptr;
    ~CrlObj();
};

inline CertObj* certObj(PCCERT_CONTEXT c) { return reinterpret_cast<CertObj*>(const_cast<CERT_CONTEXT*>(c)); }
inline CrlObj* crlObj(PCCRL_CONTEXT c) { return reinterpret_cast<CrlObj*>(const_cast<CRL_CONTEXT*>(c)); }

// Parses DER bytes into a new object (refs 1, no store); null with the last error set.
CertObj* newCert(const BYTE* der, DWORD n);
CrlObj* newCrl(const BYTE* der, DWORD n);
void releaseCert(CertObj* c);
void releaseCrl(CrlObj* c);

// The content bytes of a DER INTEGER, least significant first, as Windows keeps serials.
Bytes serialBytes(const ASN1_INTEGER* serial);
// OpenSSL's time as a Windows file time.
FILETIME fileTime(const ASN1_TIME* t);
// The platform clock's now.
FILETIME now();
inline ULONGLONG ticks(const FILETIME& f) { return (ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime; }

// The folder of the current user's system store (owner-only, made on demand), and the user's
// protection key for the key containers kept in "MY" (made on first use, owner-only).
std::filesystem::path storeFolder(const std::string& name);
bool protectionKey(bool create, Bytes& key);
// A 32-byte key of the user's own in an owner-only file, made (whole, once) when create is set;
// the folders from top down to it are made owner-only.
bool ownerKey(const std::filesystem::path& file, const std::filesystem::path& top, bool create, Bytes& key);

bool validEncoding(DWORD type);

// A personal-store key container: its decrypted key (null when there is none; the caller frees
// it) and the provider it is registered with (empty when the container does not exist).
EVP_PKEY* containerKey(const std::string& container);
std::string containerProvider(const std::string& container);

// A provider handle's key (null for a verify-only context or a bad handle).
EVP_PKEY* providerKey(HCRYPTPROV prov);
bool liveProvider(HCRYPTPROV prov);

}  // namespace platcrypt
