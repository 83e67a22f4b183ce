// The tests' crypto service over OpenSSL.
#include "openssl_seclib.h"

#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "FmtLibPdfDisk.h"

namespace pdfenc_test {

namespace {

std::mutex g_lock;
std::map<int32_t, EVP_MD_CTX*> g_hashes;
std::map<int32_t, EVP_CIPHER_CTX*> g_ciphers;
int32_t g_next = 1;
std::deque<std::vector<unsigned char>> g_certificates;  // referenced by their index
std::deque<int32_t> g_references;

// RC4 lives in OpenSSL 3's legacy provider.
const EVP_CIPHER* rc4() {
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* builtin = OSSL_PROVIDER_load(nullptr, "default");
    (void)legacy;
    (void)builtin;
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    return cipher;
}

int32_t startHash(int32_t algorithm) {
    const EVP_MD* md = algorithm == FMTL_PDF_SEC_HASH_MD5 ? EVP_md5() : algorithm == FMTL_PDF_SEC_HASH_SHA1 ? EVP_sha1()
                                                                                                             : nullptr;
    if (md == nullptr) return -1;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        return -1;
    }
    std::lock_guard g(g_lock);
    g_hashes[g_next] = ctx;
    return g_next++;
}

EVP_MD_CTX* hashOf(int32_t session) {
    std::lock_guard g(g_lock);
    auto it = g_hashes.find(session);
    return it == g_hashes.end() ? nullptr : it->second;
}

int32_t proceedHash(int32_t session, const uint8_t* data, int32_t length) {
    EVP_MD_CTX* ctx = hashOf(session);
    return ctx != nullptr && EVP_DigestUpdate(ctx, data, size_t(length)) == 1 ? 0 : -1;
}

int32_t endHash(int32_t session, uint8_t* digest) {
    EVP_MD_CTX* ctx = hashOf(session);
    if (ctx == nullptr) return -1;
    unsigned int n = 0;
    const int ok = EVP_DigestFinal_ex(ctx, digest, &n);
    EVP_MD_CTX_free(ctx);
    std::lock_guard g(g_lock);
    g_hashes.erase(session);
    return ok == 1 ? 0 : -1;
}

int32_t startEncryption(int32_t cipher, const uint8_t* key, int32_t keyLength, const uint8_t* iv) {
    const EVP_CIPHER* c = cipher == FMTL_PDF_SEC_CIPHER_AES128_CBC ? EVP_aes_128_cbc()
                          : cipher == FMTL_PDF_SEC_CIPHER_RC4_40 || cipher == FMTL_PDF_SEC_CIPHER_RC4_128 ? rc4()
                                                                                                          : nullptr;
    if (c == nullptr || (cipher == FMTL_PDF_SEC_CIPHER_AES128_CBC && (keyLength != 16 || iv == nullptr))) return -1;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = EVP_EncryptInit_ex(ctx, c, nullptr, nullptr, nullptr) == 1;
    if (ok && c == rc4()) ok = EVP_CIPHER_CTX_set_key_length(ctx, keyLength) == 1;
    ok = ok && EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, iv) == 1;
    if (!ok) {
        EVP_CIPHER_CTX_free(ctx);
        return -1;
    }
    std::lock_guard g(g_lock);
    g_ciphers[g_next] = ctx;
    return g_next++;
}

EVP_CIPHER_CTX* cipherOf(int32_t session) {
    std::lock_guard g(g_lock);
    auto it = g_ciphers.find(session);
    return it == g_ciphers.end() ? nullptr : it->second;
}

int32_t proceedEncryption(int32_t session, const uint8_t* in, int32_t length, uint8_t* out) {
    EVP_CIPHER_CTX* ctx = cipherOf(session);
    int n = 0;
    if (ctx == nullptr || EVP_EncryptUpdate(ctx, out, &n, in, length) != 1) return -1;
    return n;
}

int32_t closeEncryption(int32_t session) {
    EVP_CIPHER_CTX* ctx = cipherOf(session);
    if (ctx == nullptr) return -1;
    EVP_CIPHER_CTX_free(ctx);
    std::lock_guard g(g_lock);
    g_ciphers.erase(session);
    return 0;
}

int32_t endEncryption(int32_t session, uint8_t* out) {
    EVP_CIPHER_CTX* ctx = cipherOf(session);
    int n = 0;
    const bool ok = ctx != nullptr && EVP_EncryptFinal_ex(ctx, out, &n) == 1;
    closeEncryption(session);
    return ok ? n : -1;
}

int32_t envelopeToFile(const FmtLibPdfSecRecipients* recipients, int32_t contentCipher, const uint8_t* content,
                       int32_t length, const char* path) {
    if (recipients == nullptr || recipients->version != 1 || contentCipher != FMTL_PDF_SEC_CONTENT_CIPHER) return -1;
    STACK_OF(X509)* certs = sk_X509_new_null();
    for (uint32_t i = 0; i < recipients->count; ++i) {
        const int32_t index = *recipients->certificates[i];
        const unsigned char* p = g_certificates.at(size_t(index)).data();
        sk_X509_push(certs, d2i_X509(nullptr, &p, long(g_certificates[size_t(index)].size())));
    }
    BIO* in = BIO_new_mem_buf(content, length);
    PKCS7* p7 = PKCS7_encrypt(certs, in, EVP_aes_128_cbc(), PKCS7_BINARY);
    BIO_free(in);
    sk_X509_pop_free(certs, X509_free);
    if (p7 == nullptr) return -1;
    unsigned char* der = nullptr;
    const int n = i2d_PKCS7(p7, &der);
    PKCS7_free(p7);
    FILE* f = n > 0 ? FmtLibPdfOpenFile(path, "wb") : nullptr;
    const bool ok = f != nullptr && std::fwrite(der, 1, size_t(n), f) == size_t(n);
    if (f != nullptr && std::fclose(f) != 0) return -1;
    OPENSSL_free(der);
    return ok ? 0 : -1;
}

const FmtLibPdfSecLib kService = {startHash,         proceedHash,   endHash,         startEncryption,
                                  proceedEncryption, endEncryption, closeEncryption, envelopeToFile};

}  // namespace

const FmtLibPdfSecLib& opensslService() { return kService; }

WithService::WithService() { FmtLibPdfSecLibSet(&kService); }
WithService::~WithService() { FmtLibPdfSecLibSet(nullptr); }

int WithService::openSessions() {
    std::lock_guard g(g_lock);
    return int(g_hashes.size() + g_ciphers.size());
}

const int32_t* certificateReference(const std::vector<unsigned char>& der) {
    std::lock_guard g(g_lock);
    g_certificates.push_back(der);
    g_references.push_back(int32_t(g_certificates.size() - 1));
    return &g_references.back();
}

}  // namespace pdfenc_test
