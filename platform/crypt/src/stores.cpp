// The current user's system stores: folders under the host root read whole when a store opens,
// so an open store is a snapshot; its contexts are the store's until it closes.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "certstore_import.h"
#include "crypt_objects.h"
#include "win/plat.h"
#include "win/plat_whole_file.h"

namespace platcrypt {

struct StoreObj {
    std::string name;
    std::vector<CertObj*> certs;
    std::vector<CrlObj*> crls;
};

namespace {

std::filesystem::path userFolder() {
    return plat::hostRoot() / "crypt" / plat::toUtf8(plat::hostUserName());
}

// Store names are case-insensitive and plain: no separators, nothing that leaves the folder.
bool storeName(LPCSTR name, std::string& out) {
    out.clear();
    if (name == nullptr || *name == '\0') return false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
        out.push_back(char(std::toupper(c)));
    }
    return true;
}

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(const unsigned char* d, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(kHex[d[i] >> 4]);
        s.push_back(kHex[d[i] & 15]);
    }
    return s;
}

std::string thumbprint(const Bytes& der) {
    unsigned char digest[20];
    unsigned int n = 0;
    EVP_Digest(der.data(), der.size(), digest, &n, EVP_sha1(), nullptr);
    return hex(digest, 20);
}

// The files of a kind in the order they were added (their names begin with a sequence number).
std::vector<std::filesystem::path> filesOf(const std::filesystem::path& folder, const std::string& ext) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ext) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

bool addFile(const std::filesystem::path& folder, const std::string& tail, const std::string& ext, const Bytes& der) {
    for (const auto& p : filesOf(folder, ext))
        if (p.filename().string().find(tail) != std::string::npos) return true;
    char seq[16];
    std::snprintf(seq, sizeof seq, "%08zu", filesOf(folder, ext).size() + 1);
    return plat::writeOwnerFileWhole(folder / (std::string(seq) + "-" + tail + ext),
                                     std::string_view(reinterpret_cast<const char*>(der.data()), der.size()));
}

// The passphrase the containers' keys are encrypted under: the protection key in hex.
bool passphrase(bool create, std::string& out) {
    Bytes key;
    if (!protectionKey(create, key)) return false;
    out = hex(key.data(), key.size());
    OPENSSL_cleanse(key.data(), key.size());
    return true;
}

}  // namespace

std::filesystem::path storeFolder(const std::string& name) {
    const std::filesystem::path folder = userFolder() / name;
    std::error_code ec;
    plat::createOwnerDirectories(folder, ec);
    return folder;
}

bool protectionKey(bool create, Bytes& key) {
    const std::filesystem::path user = userFolder();
    std::error_code ec;
    if (create) plat::createOwnerDirectories(user, ec);
    return ownerKey(user / "protection.key", user, create, key);
}

// The private key of a container of the personal store, decrypted; null when there is none.
EVP_PKEY* containerKey(const std::string& container) {
    std::string pass;
    if (!passphrase(false, pass)) return nullptr;
    Bytes der = readFile(userFolder() / "MY" / (container + ".key"));
    EVP_PKEY* key = nullptr;
    BIO* bio = BIO_new_mem_buf(der.data(), int(der.size()));
    if (bio != nullptr) key = d2i_PKCS8PrivateKey_bio(bio, nullptr, nullptr, pass.data());
    BIO_free(bio);
    OPENSSL_cleanse(pass.data(), pass.size());
    return key;
}

// The provider a container is registered with; empty when the container does not exist.
std::string containerProvider(const std::string& container) {
    std::error_code ec;
    const std::filesystem::path folder = userFolder() / "MY";
    if (container.empty() || container.find_first_of("/\\.") != std::string::npos ||
        !std::filesystem::exists(folder / (container + ".key"), ec))
        return {};
    const Bytes name = readFile(folder / (container + ".prov"));
    return std::string(name.begin(), name.end());
}

}  // namespace platcrypt

using namespace platcrypt;

extern "C" HCERTSTORE WINAPI CertOpenSystemStoreA(HCRYPTPROV, LPCSTR protocol) {
    std::string name;
    if (!storeName(protocol, name)) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    const std::filesystem::path folder = storeFolder(name);
    auto* store = new StoreObj;
    store->name = name;
    for (const auto& p : filesOf(folder, ".cer")) {
        const Bytes der = readFile(p);
        CertObj* c = newCert(der.data(), DWORD(der.size()));
        if (c == nullptr) continue;  // a damaged file does not hide the rest of the store
        c->store = store;
        c->ctx.hCertStore = store;
        if (name == "MY") {
            const std::string container = thumbprint(c->der);
            const std::string provider = containerProvider(container);
            if (!provider.empty()) {
                c->container = plat::fromUtf8(container);
                c->provider = plat::fromUtf8(provider);
            }
        }
        store->certs.push_back(c);
    }
    for (const auto& p : filesOf(folder, ".crl")) {
        const Bytes der = readFile(p);
        CrlObj* c = newCrl(der.data(), DWORD(der.size()));
        if (c == nullptr) continue;
        c->store = store;
        c->ctx.hCertStore = store;
        store->crls.push_back(c);
    }
    return store;
}

extern "C" BOOL WINAPI CertCloseStore(HCERTSTORE handle, DWORD flags) {
    if (handle == nullptr) return TRUE;
    auto* store = static_cast<StoreObj*>(handle);
    const bool force = (flags & CERT_CLOSE_STORE_FORCE_FLAG) != 0;
    for (CertObj* c : store->certs) {
        if (force) {
            delete c;
        } else {
            c->store = nullptr;
            c->ctx.hCertStore = nullptr;
            releaseCert(c);
        }
    }
    for (CrlObj* c : store->crls) {
        if (force) {
            delete c;
        } else {
            c->store = nullptr;
            c->ctx.hCertStore = nullptr;
            releaseCrl(c);
        }
    }
    delete store;
    return TRUE;
}

namespace {

// The position behind prev in the store (0 without one); prev is freed.
size_t behind(StoreObj* store, PCCERT_CONTEXT prev) {
    if (prev == nullptr) return 0;
    auto it = std::find(store->certs.begin(), store->certs.end(), certObj(prev));
    const size_t at = it == store->certs.end() ? store->certs.size() : size_t(it - store->certs.begin()) + 1;
    releaseCert(certObj(prev));
    return at;
}

PCCERT_CONTEXT handOut(CertObj* c) {
    if (c == nullptr) {
        SetLastError(DWORD(CRYPT_E_NOT_FOUND));
        return nullptr;
    }
    ++c->refs;
    return &c->ctx;
}

}  // namespace

extern "C" PCCERT_CONTEXT WINAPI CertEnumCertificatesInStore(HCERTSTORE handle, PCCERT_CONTEXT prev) {
    auto* store = static_cast<StoreObj*>(handle);
    if (store == nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    const size_t at = behind(store, prev);
    return handOut(at < store->certs.size() ? store->certs[at] : nullptr);
}

extern "C" PCCERT_CONTEXT WINAPI CertFindCertificateInStore(HCERTSTORE handle, DWORD type, DWORD, DWORD findType,
                                                            const void* para, PCCERT_CONTEXT prev) {
    auto* store = static_cast<StoreObj*>(handle);
    if (store == nullptr || (findType != CERT_FIND_ANY && para == nullptr) ||
        (findType != CERT_FIND_ANY && findType != CERT_FIND_SUBJECT_NAME && findType != CERT_FIND_ISSUER_NAME)) {
        if (prev != nullptr) releaseCert(certObj(prev));
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    auto* name = static_cast<CERT_NAME_BLOB*>(const_cast<void*>(para));
    for (size_t i = behind(store, prev); i < store->certs.size(); ++i) {
        CertObj* c = store->certs[i];
        if (findType == CERT_FIND_ANY ||
            (findType == CERT_FIND_SUBJECT_NAME && CertCompareCertificateName(type, &c->info.Subject, name)) ||
            (findType == CERT_FIND_ISSUER_NAME && CertCompareCertificateName(type, &c->info.Issuer, name)))
            return handOut(c);
    }
    return handOut(nullptr);
}

extern "C" PCCERT_CONTEXT WINAPI CertGetSubjectCertificateFromStore(HCERTSTORE handle, DWORD type, PCERT_INFO id) {
    auto* store = static_cast<StoreObj*>(handle);
    if (store == nullptr || id == nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    for (CertObj* c : store->certs)
        if (CertCompareCertificate(type, &c->info, id)) return handOut(c);
    return handOut(nullptr);
}

extern "C" PCCRL_CONTEXT WINAPI CertGetCRLFromStore(HCERTSTORE handle, PCCERT_CONTEXT issuer, PCCRL_CONTEXT prev,
                                                    DWORD* flags) {
    auto* store = static_cast<StoreObj*>(handle);
    const DWORD known = CERT_STORE_SIGNATURE_FLAG | CERT_STORE_TIME_VALIDITY_FLAG | CERT_STORE_NO_ISSUER_FLAG;
    if (store == nullptr || flags == nullptr || (*flags & ~known) != 0) {
        if (prev != nullptr) releaseCrl(crlObj(prev));
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    size_t at = 0;
    if (prev != nullptr) {
        auto it = std::find(store->crls.begin(), store->crls.end(), crlObj(prev));
        at = it == store->crls.end() ? store->crls.size() : size_t(it - store->crls.begin()) + 1;
        releaseCrl(crlObj(prev));
    }
    const DWORD asked = *flags;
    for (; at < store->crls.size(); ++at) {
        CrlObj* c = store->crls[at];
        if (issuer != nullptr &&
            !CertCompareCertificateName(X509_ASN_ENCODING, &c->info.Issuer, &issuer->pCertInfo->Subject))
            continue;
        DWORD out = asked;
        if (issuer != nullptr) {
            out &= ~DWORD(CERT_STORE_NO_ISSUER_FLAG);
            EVP_PKEY* key = X509_get0_pubkey(certObj(issuer)->x509);
            if ((out & CERT_STORE_SIGNATURE_FLAG) && key != nullptr && X509_CRL_verify(c->crl, key) == 1)
                out &= ~DWORD(CERT_STORE_SIGNATURE_FLAG);
        }
        if ((out & CERT_STORE_TIME_VALIDITY_FLAG) && CertVerifyCRLTimeValidity(nullptr, &c->info) == 0)
            out &= ~DWORD(CERT_STORE_TIME_VALIDITY_FLAG);
        *flags = out;
        ++c->refs;
        return &c->ctx;
    }
    SetLastError(DWORD(CRYPT_E_NOT_FOUND));
    return nullptr;
}

// --- Filling the stores ---

extern "C" BOOL WINAPI M714eCertStoreAdd(LPCSTR storeText, const BYTE* der, DWORD n) {
    std::string name;
    if (!storeName(storeText, name)) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    const Bytes bytes(der, der + (der != nullptr ? n : 0));
    const std::filesystem::path folder = storeFolder(name);
    if (CertObj* c = newCert(der, n)) {
        delete c;
        return addFile(folder, thumbprint(bytes), ".cer", bytes) ? TRUE : FALSE;
    }
    if (CrlObj* c = newCrl(der, n)) {
        delete c;
        return addFile(folder, thumbprint(bytes), ".crl", bytes) ? TRUE : FALSE;
    }
    SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
    return FALSE;
}

extern "C" BOOL WINAPI M714eCertStoreImportPfx(const BYTE* pfx, DWORD n, LPCSTR password, LPCSTR provider) {
    if (pfx == nullptr || n == 0 || provider == nullptr || *provider == '\0') {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    const unsigned char* p = pfx;
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(n));
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    const bool parsed = p12 != nullptr && PKCS12_parse(p12, password, &key, &cert, nullptr) == 1 && key != nullptr &&
                        cert != nullptr && X509_check_private_key(cert, key) == 1;
    PKCS12_free(p12);
    std::string pass;
    bool ok = parsed && passphrase(true, pass);
    unsigned char* certDer = nullptr;
    const int certLength = ok ? i2d_X509(cert, &certDer) : 0;
    ok = ok && certLength > 0;
    if (ok) {
        const Bytes bytes(certDer, certDer + certLength);
        const std::string container = thumbprint(bytes);
        const std::filesystem::path folder = storeFolder("MY");
        BIO* bio = BIO_new(BIO_s_mem());
        ok = bio != nullptr &&
             i2d_PKCS8PrivateKey_bio(bio, key, EVP_aes_256_cbc(), nullptr, 0, nullptr, pass.data()) == 1;
        char* sealed = nullptr;
        const long sealedLength = ok ? BIO_get_mem_data(bio, &sealed) : 0;
        ok = ok && sealedLength > 0 &&
             plat::writeOwnerFileWhole(folder / (container + ".key"), std::string_view(sealed, size_t(sealedLength))) &&
             plat::writeOwnerFileWhole(folder / (container + ".prov"), provider) &&
             addFile(folder, container, ".cer", bytes);
        BIO_free(bio);
    }
    OPENSSL_free(certDer);
    OPENSSL_cleanse(pass.data(), pass.size());
    EVP_PKEY_free(key);
    X509_free(cert);
    if (!ok) {
        SetLastError(DWORD(NTE_BAD_DATA));
        return FALSE;
    }
    return TRUE;
}
