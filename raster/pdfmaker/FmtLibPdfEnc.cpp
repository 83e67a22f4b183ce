// The PDF maker's encryption layer (PDF 1.6 reference, algorithms 3.1 to 3.5 and the public-key
// security handler). Weak ciphers stay only where the revision a reader expects needs them:
// RC4 with a 40-bit key for R 2, RC4 with 128 bits for R 3 and the V2 crypt filter, MD5 in
// every revision's key derivation. Padded passwords and keys are wiped as soon as they are used
// and when the handle is cleared or destroyed; no message holds one.
#include "FmtLibPdfEnc.h"

#include <openssl/crypto.h>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "FmtLibPdfDiag.h"
#include "FmtLibPdfSecLib.h"

namespace {

constexpr uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr int kPasswordChars = 32;
constexpr int kSeedSize = 20;
constexpr int kIvSize = 16;
constexpr int kMaxKey = 16;
constexpr int kMd5Size = 16;
constexpr int kSha1Size = 20;
constexpr int kKeyPasses = 50;
constexpr int kRc4Passes = 19;
constexpr int kFileIdSeed = 16;

enum : uint8_t { kBeingCreated = 0, kCreated = 1, kReady = 2, kParamsSet = 3 };

// Wipes a buffer of key or password bytes when it goes out of scope.
template <size_t N>
struct Secret {
    uint8_t bytes[N] = {};
    ~Secret() { OPENSSL_cleanse(bytes, N); }
};

const FmtLibPdfSecLib& sec() { return FmtLibPdfSecLibGet(); }

bool randomBytes(uint8_t* out, DWORD size) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
    const bool ok = CryptGenRandom(provider, size, out) != FALSE;
    CryptReleaseContext(provider, 0);
    return ok;
}

// MD5 or SHA-1 of the pieces through the service; -21 with its message on failure.
struct Piece {
    const uint8_t* data;
    int32_t length;
};
int32_t digest(int32_t algorithm, std::initializer_list<Piece> pieces, uint8_t* out, const char* prefix = "") {
    const int32_t session = sec().startHash(algorithm);
    if (session < 0) {
        FmtLibPdfDiag("%ssecLib err (startHash)\n", prefix);
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    bool fed = true;
    for (const Piece& p : pieces)
        if (fed && p.length > 0 && sec().proceedHash(session, p.data, p.length) < 0) fed = false;
    if (!fed) FmtLibPdfDiag("%ssecLib err (proceedHash)\n", prefix);
    if (sec().endHash(session, out) < 0) {
        FmtLibPdfDiag("%ssecLib err (endHash)\n", prefix);
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    return fed ? FMTL_PDF_ENC_OK : FMTL_PDF_ENC_ERR_SECLIB;
}

// RC4 of 32 or 16 bytes in place through the service.
int32_t rc4(int32_t cipher, const uint8_t* key, int32_t keyLength, uint8_t* data, int32_t length) {
    const int32_t session = sec().startEncryption(cipher, key, keyLength, nullptr);
    if (session < 0) {
        FmtLibPdfDiag("secLib err (startEncryption)\n");
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    uint8_t out[32 + kIvSize];
    const int32_t n = sec().proceedEncryption(session, data, length, out);
    if (n != length) FmtLibPdfDiag("secLib err (proceedEncryption)\n");
    uint8_t tail[kIvSize];
    const int32_t last = sec().endEncryption(session, tail);
    if (last != 0) FmtLibPdfDiag("secLib err (endEncryption)\n");
    if (n != length || last != 0) {
        OPENSSL_cleanse(out, sizeof out);
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    std::memcpy(data, out, size_t(length));
    OPENSSL_cleanse(out, sizeof out);
    return FMTL_PDF_ENC_OK;
}

// RC4 passes 1 to 19 of R 3 and 4, the key's bytes XORed with the pass number.
int32_t rc4Passes(const uint8_t* key, int32_t keyLength, uint8_t* data, int32_t length) {
    Secret<kMaxKey> pass;
    for (int i = 1; i <= kRc4Passes; ++i) {
        for (int32_t k = 0; k < keyLength; ++k) pass.bytes[k] = uint8_t(key[k] ^ i);
        if (int32_t rc = rc4(FMTL_PDF_SEC_CIPHER_RC4_128, pass.bytes, keyLength, data, length)) return rc;
    }
    return FMTL_PDF_ENC_OK;
}

void pad(const char* password, uint8_t* out) {
    size_t n = password != nullptr ? std::strlen(password) : 0;
    if (n > kPasswordChars) n = kPasswordChars;
    if (n) std::memcpy(out, password, n);
    std::memcpy(out + n, kPadding, kPasswordChars - n);
}

bool empty(const char* s) { return s == nullptr || s[0] == 0; }

bool printable(const char* s) {
    for (int i = 0; s != nullptr && s[i] != 0 && i < kPasswordChars; ++i)
        if (uint8_t(s[i]) < 32 || uint8_t(s[i]) > 126) return false;
    return true;
}

bool onlyBits(const uint8_t* parray) {
    for (int i = 0; i < kFmtLibPdfPermissions; ++i)
        if (parray[i] > 1) return false;
    return true;
}

int32_t checkParam(const FmtLibPdfSecParam& p) {
    if (p.security == FMTL_PDF_SEQURITY_NONE) {
        FmtLibPdfDiag("security type=FMTL_PDF_SEQURITY_NONE\n");
        return FMTL_PDF_ENC_ERR_SECURITY;
    }
    if (p.security != FMTL_PDF_SEQURITY_PASSWORD && p.security != FMTL_PDF_SEQURITY_CERTIFICATE) {
        FmtLibPdfDiag("unknown security type=%d\n", p.security);
        return FMTL_PDF_ENC_ERR_SECURITY;
    }
    if (p.encrypt < FMTL_PDF_ENCRYPT_RC4_40 || p.encrypt > FMTL_PDF_ENCRYPT_AES_128) {
        FmtLibPdfDiag("unknown encrypt type=%d\n", p.encrypt);
        return FMTL_PDF_ENC_ERR_ENCRYPT;
    }
    if (p.security == FMTL_PDF_SEQURITY_PASSWORD) {
        if (empty(p.passwd_user) && empty(p.passwd_owner)) {
            FmtLibPdfDiag("user password & owner password are not set\n");
            return FMTL_PDF_ENC_ERR_PASSWORDS;
        }
        if (!empty(p.passwd_owner) && p.parray == nullptr) {
            FmtLibPdfDiag("invalid p\n");
            return FMTL_PDF_ENC_ERR_PERMISSIONS;
        }
        if (!empty(p.passwd_user) && !empty(p.passwd_owner) && std::strcmp(p.passwd_user, p.passwd_owner) == 0) {
            FmtLibPdfDiag("user password and owner password are the same\n");
            return FMTL_PDF_ENC_ERR_PASSWORDS;
        }
        if (!empty(p.passwd_owner) && !onlyBits(p.parray)) {
            FmtLibPdfDiag("unknown value found in parray\n");
            return FMTL_PDF_ENC_ERR_PERMISSIONS;
        }
        if (!printable(p.passwd_user)) {
            FmtLibPdfDiag("invalid passwd_user string\n");
            return FMTL_PDF_ENC_ERR_USER;
        }
        if (!printable(p.passwd_owner)) {
            FmtLibPdfDiag("invalid passwd_owner string\n");
            return FMTL_PDF_ENC_ERR_OWNER;
        }
        return FMTL_PDF_ENC_OK;
    }
    if (p.recipients > kFmtLibPdfMaxRecipients) {
        FmtLibPdfDiag("recipient_num=%d too big\n", int(p.recipients));
        return FMTL_PDF_ENC_ERR_RECIPIENTS;
    }
    // Without a recipient the dictionary would have no one to give the key to.
    if (p.pki == nullptr || p.recipients == 0) {
        FmtLibPdfDiag("invalid pki info\n");
        return FMTL_PDF_ENC_ERR_PKI;
    }
    for (uint32_t i = 0; i < p.recipients; ++i) {
        if (p.pki[i].cert == nullptr) {
            FmtLibPdfDiag("invalid cert info\n");
            return FMTL_PDF_ENC_ERR_PKI;
        }
        if (p.pki[i].parray == nullptr) {
            FmtLibPdfDiag("invalid p\n");
            return FMTL_PDF_ENC_ERR_PERMISSIONS;
        }
        if (!onlyBits(p.pki[i].parray)) {
            FmtLibPdfDiag("unknown value found in parray\n");
            return FMTL_PDF_ENC_ERR_PERMISSIONS;
        }
    }
    return FMTL_PDF_ENC_OK;
}

int32_t clearHandle(FMTLIBPdfEncHdl* h) {
    if (h->session >= 0) {
        const int32_t rc = sec().closeEncryption(h->session);
        h->session = -1;
        if (rc < 0) {
            FmtLibPdfDiag("SecFmtEndEncryption err\n");
            return FMTL_PDF_ENC_ERR_SECLIB;
        }
    }
    h->session = -1;
    h->dicLength = h->readPosition = h->keyLength = h->P = 0;
    h->V = h->R = 0;
    h->security = h->encrypt = h->dataType = 0;
    h->ivPending = 0;
    OPENSSL_cleanse(h->dicText, kFmtLibPdfEncDicSize);
    OPENSSL_cleanse(h->baseKey, kMaxKey);
    OPENSSL_cleanse(h->iv, kIvSize);
    h->status = kReady;
    if (h->dicFile->status >= FMTL_PDF_DISK_CLOSED) {
        if (int32_t rc = FmtLibPdfDiskDelete(h->dicFile)) {
            FmtLibPdfDiag("FmtLibPdfDiskDelete err\n");
            return rc;
        }
    }
    return FMTL_PDF_ENC_OK;
}

// P from the permission array: entries 2 to 5 and, from R 3, 8 to 11 are bits 3 to 6 and 9 to 12.
int32_t permissions(const uint8_t* parray, uint8_t R) {
    int32_t P = R == 2 ? -64 : -3904;
    for (int i = 2; i <= 5; ++i)
        if (parray[i]) P += 1 << i;
    if (R >= 3)
        for (int i = 8; i <= 11; ++i)
            if (parray[i]) P += 1 << i;
    return P;
}

int32_t setHandle(FMTLIBPdfEncHdl* h, const FmtLibPdfSecParam& p, const uint8_t* version) {
    const int major = version[0], minor = version[1];
    h->security = p.security;
    h->encrypt = p.encrypt;
    bool known = major == 1;
    if (known && p.security == FMTL_PDF_SEQURITY_PASSWORD) {
        if (minor == 3) h->R = 2, h->V = 1, h->keyLength = 5;
        else if (minor == 4) h->R = 3, h->V = 2, h->keyLength = 16;
        else if (minor == 5 || minor == 6) h->R = 4, h->V = 4, h->keyLength = 16;
        else known = false;
    } else if (known) {
        if (minor == 5 || minor == 6) h->V = 4, h->keyLength = 16;
        else known = false;
    }
    if (!known) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: set hdl err\n");
        FmtLibPdfDiag("unknown PDF version(%d.%d)\n", major, minor);
        return FMTL_PDF_ENC_ERR_VERSION;
    }
    if (p.security == FMTL_PDF_SEQURITY_PASSWORD) {
        uint8_t all[kFmtLibPdfPermissions];
        std::memset(all, 1, sizeof all);
        h->P = permissions(!empty(p.passwd_owner) ? p.parray : all, h->R);
    }
    return FMTL_PDF_ENC_OK;
}

void appendText(FMTLIBPdfEncHdl* h, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(h->dicText + h->dicLength, text, n);
    h->dicLength += int32_t(n);
}

void appendEscaped(FMTLIBPdfEncHdl* h, const char* key, const uint8_t* bytes) {
    appendText(h, key);
    h->dicLength += FmtLibPdfEscape(bytes, 32, h->dicText + h->dicLength);
    appendText(h, ")\n");
}

// The longest standard dictionary: every byte of O and U escaped, P of eleven characters.
constexpr int kLongestStandardDic = 18 + 12 + 5 + 5 + 15 + 2 * (4 + 64 + 2) + 29 + 13 + 13;
static_assert(kLongestStandardDic == 250 && kLongestStandardDic < kFmtLibPdfEncDicSize);

int32_t writeDicPasswd(FMTLIBPdfEncHdl* h, const FmtLibPdfSecParam& p, const uint8_t* id) {
    const char* filter = nullptr;
    if (h->R == 4) {
        if (p.encrypt == FMTL_PDF_ENCRYPT_RC4_128) filter = "/CF<</StdCF<</CFM /V2>>>>\n";
        else if (p.encrypt == FMTL_PDF_ENCRYPT_AES_128) filter = "/CF<</StdCF<</CFM /AESV2>>>>\n";
    } else if (p.encrypt != FMTL_PDF_ENCRYPT_AES_128) {
        filter = "";
    }
    // R 4 has no crypt filter for 40-bit RC4, and AES exists only through a crypt filter.
    if (filter == nullptr) {
        FmtLibPdfDiag("unknown encrypt type=%d\n", p.encrypt);
        return FMTL_PDF_ENC_ERR_ENCRYPT;
    }
    const int32_t n = h->keyLength;
    Secret<32> user, owner;
    pad(p.passwd_user, user.bytes);
    pad(!empty(p.passwd_owner) ? p.passwd_owner : p.passwd_user, owner.bytes);

    // O (algorithm 3.3)
    uint8_t O[32];
    {
        Secret<kMd5Size> key;
        if (digest(FMTL_PDF_SEC_HASH_MD5, {{owner.bytes, 32}}, key.bytes) != 0) {
            FmtLibPdfDiag("writeDicPasswd: compute_entry_O err\n");
            return FMTL_PDF_ENC_ERR_SECLIB;
        }
        for (int i = 0; h->R >= 3 && i < kKeyPasses; ++i)
            if (digest(FMTL_PDF_SEC_HASH_MD5, {{key.bytes, kMd5Size}}, key.bytes) != 0) {
                FmtLibPdfDiag("writeDicPasswd: compute_entry_O err\n");
                return FMTL_PDF_ENC_ERR_SECLIB;
            }
        std::memcpy(O, user.bytes, 32);
        int32_t rc = rc4(h->R == 2 ? FMTL_PDF_SEC_CIPHER_RC4_40 : FMTL_PDF_SEC_CIPHER_RC4_128, key.bytes, n, O, 32);
        if (rc == 0 && h->R >= 3) rc = rc4Passes(key.bytes, n, O, 32);
        if (rc != 0) {
            FmtLibPdfDiag("writeDicPasswd: compute_entry_O err\n");
            return FMTL_PDF_ENC_ERR_SECLIB;
        }
    }
    // The document key (algorithm 3.2)
    {
        const uint8_t P[4] = {uint8_t(h->P), uint8_t(h->P >> 8), uint8_t(h->P >> 16), uint8_t(h->P >> 24)};
        Secret<kMd5Size> key;
        int32_t rc = digest(FMTL_PDF_SEC_HASH_MD5,
                            {{user.bytes, 32}, {O, 32}, {P, 4}, {id, id != nullptr ? kFmtLibPdfFileIdSize : 0}},
                            key.bytes);
        for (int i = 0; rc == 0 && h->R >= 3 && i < kKeyPasses; ++i)
            rc = digest(FMTL_PDF_SEC_HASH_MD5, {{key.bytes, n}}, key.bytes);
        if (rc != 0) {
            FmtLibPdfDiag("writeDicPasswd: compute_encryption_key err\n");
            return FMTL_PDF_ENC_ERR_SECLIB;
        }
        std::memcpy(h->baseKey, key.bytes, size_t(n));
    }
    // U (algorithms 3.4 and 3.5)
    uint8_t U[32] = {};
    int32_t rc;
    if (h->R == 2) {
        std::memcpy(U, kPadding, 32);
        rc = rc4(FMTL_PDF_SEC_CIPHER_RC4_40, h->baseKey, n, U, 32);
    } else {
        rc = digest(FMTL_PDF_SEC_HASH_MD5, {{kPadding, 32}, {id, id != nullptr ? kFmtLibPdfFileIdSize : 0}}, U);
        if (rc == 0) rc = rc4(FMTL_PDF_SEC_CIPHER_RC4_128, h->baseKey, n, U, kMd5Size);
        if (rc == 0) rc = rc4Passes(h->baseKey, n, U, kMd5Size);
    }
    if (rc != 0) {
        OPENSSL_cleanse(h->baseKey, kMaxKey);
        FmtLibPdfDiag("writeDicPasswd: compute_entry_U err\n");
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    char line[32];
    h->dicLength = 0;
    appendText(h, "/Filter /Standard\n");
    std::snprintf(line, sizeof line, "/Length %d\n", 8 * n);
    appendText(h, line);
    std::snprintf(line, sizeof line, "/V %d\n", h->V);
    appendText(h, line);
    std::snprintf(line, sizeof line, "/R %d\n", h->R);
    appendText(h, line);
    std::snprintf(line, sizeof line, "/P %d\n", h->P);
    appendText(h, line);
    appendEscaped(h, "/O (", O);
    appendEscaped(h, "/U (", U);
    if (h->R == 4) {
        appendText(h, filter);
        appendText(h, "/StrF /StdCF\n");
        appendText(h, "/StmF /StdCF\n");
    }
    return FMTL_PDF_ENC_OK;
}

int32_t dicWrite(FMTLIBPdfEncHdl* h, const void* data, int32_t length) {
    if (int32_t rc = FmtLibPdfDiskWrite(h->dicFile, data, length)) return rc;
    h->dicLength += length;
    return FMTL_PDF_ENC_OK;
}

int32_t dicText(FMTLIBPdfEncHdl* h, const char* text) { return dicWrite(h, text, int32_t(std::strlen(text))); }

// Copies the enveloped data into the dictionary escaped and feeds its raw bytes to the key's
// hash; the recipient file is removed whatever happens.
int32_t escapeWrite(FMTLIBPdfEncHdl* h, int32_t hashSession) {
    FILE* f = FmtLibPdfOpenFile(h->recipientPath, "rb");
    if (f == nullptr) {
        FmtLibPdfDiag("escapeWrite: fopen err\n");
        FmtLibPdfRemoveFile(h->recipientPath);
        return FMTL_PDF_ENC_ERR_ALLOC;
    }
    int32_t rc = FMTL_PDF_ENC_OK;
    bool hashed = true;
    uint8_t raw[1024], escaped[2048];
    size_t got;
    while (rc == 0 && (got = std::fread(raw, 1, sizeof raw, f)) > 0) {
        if (hashed && sec().proceedHash(hashSession, raw, int32_t(got)) < 0) hashed = false;
        const int32_t n = FmtLibPdfEscape(raw, int32_t(got), escaped);
        if (dicWrite(h, escaped, n) != 0) {
            FmtLibPdfDiag("escapeWrite: FmtLibPdfDiskWrite err\n");
            rc = FMTL_PDF_DISK_ERR_FILE;
        }
    }
    if (rc == 0 && std::ferror(f)) rc = FMTL_PDF_DISK_ERR_FILE;
    if (std::fclose(f) != 0 && rc == 0) {
        FmtLibPdfDiag("escapeWrite: fclose err\n");
        rc = FMTL_PDF_DISK_ERR_FILE;
    }
    if (!FmtLibPdfRemoveFile(h->recipientPath) && rc == 0) {
        FmtLibPdfDiag("escapeWrite: remove err\n");
        rc = FMTL_PDF_DISK_ERR_FILE;
    }
    if (rc == 0 && !hashed) {
        FmtLibPdfDiag("secLib err (proceedHash)\n");
        rc = FMTL_PDF_ENC_ERR_SECLIB;
    }
    return rc;
}

int32_t writeDicPki(FMTLIBPdfEncHdl* h, const FmtLibPdfSecParam& p, intptr_t tib) {
    const char* filter = p.encrypt == FMTL_PDF_ENCRYPT_RC4_128   ? "/CF<</DefaultCryptFilter<</CFM /V2\n"
                         : p.encrypt == FMTL_PDF_ENCRYPT_AES_128 ? "/CF<</DefaultCryptFilter<</CFM /AESV2\n"
                                                                 : nullptr;
    if (filter == nullptr) {
        FmtLibPdfDiag("unknown encrypt type=%d\n", p.encrypt);
        return FMTL_PDF_ENC_ERR_ENCRYPT;
    }
    h->dicLength = 0;
    char line[32];
    int32_t rc = dicText(h, "/Filter /Adobe.PubSec\n");
    if (rc == 0) rc = dicText(h, "/SubFilter /adbe.pkcs7.s5\n");
    std::snprintf(line, sizeof line, "/V %d\n", h->V);
    if (rc == 0) rc = dicText(h, line);
    std::snprintf(line, sizeof line, "/Length %d\n", 8 * h->keyLength);
    if (rc == 0) rc = dicText(h, line);
    if (rc == 0) rc = dicText(h, filter);
    if (rc == 0) rc = dicText(h, "/Recipients [\n");
    if (rc != 0) return rc;

    Secret<kSeedSize + 4> content;
    if (!randomBytes(content.bytes, kSeedSize)) return FMTL_PDF_ENC_ERR_SECLIB;
    std::memset(content.bytes + kSeedSize, 0xFF, 4);  // every permission
    const int32_t hash = sec().startHash(FMTL_PDF_SEC_HASH_SHA1);
    if (hash < 0) {
        FmtLibPdfDiag("secLib err (startHash)\n");
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    Secret<kSha1Size> key;
    bool hashed = sec().proceedHash(hash, content.bytes, kSeedSize) >= 0;
    rc = dicText(h, "(");
    if (rc == 0) {
        std::vector<const int32_t*> certificates(p.recipients);
        for (uint32_t i = 0; i < p.recipients; ++i) certificates[i] = p.pki[i].cert->certificate;
        const FmtLibPdfSecRecipients recipients = {1, p.recipients, p.pki[0].cert->value, certificates.data(), tib};
        FmtLibPdfRemoveFile(h->recipientPath);  // the service makes its own file there
        if (sec().envelopeToFile(&recipients, FMTL_PDF_SEC_CONTENT_CIPHER, content.bytes, kSeedSize + 4,
                                 h->recipientPath) < 0) {
            FmtLibPdfDiag("secLib err (SecFmtGetPKCS7EnvelopedData_MemToFile)\n");
            FmtLibPdfRemoveFile(h->recipientPath);
            rc = FMTL_PDF_ENC_ERR_SECLIB;
        }
    }
    if (rc == 0) rc = escapeWrite(h, hash);
    for (const char* text : {")\n", "]\n", ">>\n>>\n", "/StrF /DefaultCryptFilter\n", "/StmF /DefaultCryptFilter\n"})
        if (rc == 0) rc = dicText(h, text);
    if (sec().endHash(hash, key.bytes) < 0) {
        FmtLibPdfDiag("secLib err (endHash)\n");
        if (rc == 0) rc = FMTL_PDF_ENC_ERR_SECLIB;
    }
    if (rc == 0 && !hashed) {
        FmtLibPdfDiag("secLib err (proceedHash)\n");
        rc = FMTL_PDF_ENC_ERR_SECLIB;
    }
    if (rc == 0) std::memcpy(h->baseKey, key.bytes, size_t(h->keyLength));
    return rc;
}

// The object's key (algorithms 3.1 and 3.1a) into out; its length, or a negative code.
int32_t objectKey(const FMTLIBPdfEncHdl* h, const FmtLibPdfObjRef& obj, uint8_t* out) {
    const uint8_t ref[5] = {uint8_t(obj.objno), uint8_t(obj.objno >> 8), uint8_t(obj.objno >> 16), uint8_t(obj.genno),
                            uint8_t(obj.genno >> 8)};
    static const uint8_t kSalt[4] = {'s', 'A', 'l', 'T'};
    Secret<kMd5Size> md;
    const bool aes = h->encrypt == FMTL_PDF_ENCRYPT_AES_128;
    if (digest(FMTL_PDF_SEC_HASH_MD5, {{h->baseKey, h->keyLength}, {ref, 5}, {kSalt, aes ? 4 : 0}}, md.bytes) != 0)
        return FMTL_PDF_ENC_ERR_ARG;
    const int32_t n = h->keyLength + 5 < kMaxKey ? h->keyLength + 5 : kMaxKey;
    std::memcpy(out, md.bytes, size_t(n));
    return n;
}

// Copies produced bytes into the caller's buffer at *written, escaped for strings; false when
// they do not fit, the written part then zeroed.
bool put(FmtLibPdfOutBuf* buf, int32_t* written, const uint8_t* data, int32_t length, bool escape) {
    uint8_t escaped[2];
    for (int32_t i = 0; i < length; ++i) {
        const int32_t n = escape ? FmtLibPdfEscape(data + i, 1, escaped) : 1;
        if (*written + n > buf->size) {
            std::memset(buf->pBuf, 0, size_t(*written));
            return false;
        }
        std::memcpy(buf->pBuf + *written, escape ? escaped : data + i, size_t(n));
        *written += n;
    }
    return true;
}

}  // namespace

int32_t FmtLibPdfEscape(const uint8_t* in, int32_t length, uint8_t* out) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = in[i];
        switch (c) {
        case '\t': out[n++] = '\\', out[n++] = 't'; break;
        case '\n': out[n++] = '\\', out[n++] = 'n'; break;
        case '\f': out[n++] = '\\', out[n++] = 'f'; break;
        case '\r': out[n++] = '\\', out[n++] = 'r'; break;
        case '(':
        case ')':
        case '\\': out[n++] = '\\', out[n++] = c; break;
        default: out[n++] = c;
        }
    }
    return n;
}

int32_t FmtLibPdfEncCreate(FMTLIBPdfEncHdl** out) {
    if (out == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncCreate: arg err\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    auto* h = new (std::nothrow) FMTLIBPdfEncHdl{};
    if (h == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncCreate: alloc FMTLIBPdfEncHdl err\n");
        return FMTL_PDF_ENC_ERR_ALLOC;
    }
    h->status = kBeingCreated;
    h->iv = new (std::nothrow) uint8_t[kIvSize]();
    h->dicText = new (std::nothrow) uint8_t[kFmtLibPdfEncDicSize]();
    h->baseKey = new (std::nothrow) uint8_t[kMaxKey]();
    h->recipientPath = new (std::nothrow) char[kFmtLibPdfDiskMaxPath]();
    const char* missing = h->iv == nullptr            ? "FmtLibPdfEncCreate: alloc AES Init Vector Buf err\n"
                          : h->dicText == nullptr     ? "FmtLibPdfEncCreate: alloc encDicData err\n"
                          : h->baseKey == nullptr     ? "FmtLibPdfEncCreate: alloc baseKey err\n"
                          : h->recipientPath == nullptr ? "FmtLibPdfEncCreate: alloc diskpath buf err\n"
                                                      : nullptr;
    int32_t rc = FMTL_PDF_ENC_OK;
    if (missing != nullptr) {
        FmtLibPdfDiag("%s", missing);
        rc = FMTL_PDF_ENC_ERR_ALLOC;
    } else {
        rc = FmtLibPdfDiskInit(&h->dicFile);
    }
    if (rc != 0) {
        delete[] h->iv;
        delete[] h->dicText;
        delete[] h->baseKey;
        delete[] h->recipientPath;
        delete h;
        return rc;
    }
    h->session = -1;
    h->status = kCreated;
    *out = h;
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncDiskInit(FMTLIBPdfEncHdl* hdl, int number, const char* directory) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncDiskInit: arg err\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kCreated) {
        FmtLibPdfDiag("FmtLibPdfEncDiskInit: stat err\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (int32_t rc = FmtLibPdfDiskSetParam(hdl->dicFile, number, directory, "encryptor")) return rc;
    if (hdl->dicFile->status == FMTL_PDF_DISK_CLOSED) {
        if (int32_t rc = FmtLibPdfDiskDelete(hdl->dicFile)) {
            FmtLibPdfDiag("FmtLibPdfEncDiskInit: FmtLibPdfDiskDelete err(%d)\n", rc);
            return rc;
        }
    }
    if (directory != nullptr && directory[0] != 0) {
        const size_t length = std::strlen(directory);
        const bool slash = directory[length - 1] == '/';
        const int n = std::snprintf(hdl->recipientPath, kFmtLibPdfDiskMaxPath, "%s%s%x.tmp", directory,
                                    slash ? "" : "/", unsigned(number));
        if (n < 0 || n >= kFmtLibPdfDiskMaxPath) {
            hdl->recipientPath[0] = 0;
            FmtLibPdfDiag("setPath error\n");
            return FMTL_PDF_ENC_ERR_ARG;
        }
    }
    hdl->status = kReady;
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncDestroy(FMTLIBPdfEncHdl* hdl) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncDestroy: arg err\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->session >= 0) sec().closeEncryption(hdl->session);
    if (hdl->dicFile != nullptr) {
        if (hdl->dicFile->status >= FMTL_PDF_DISK_CLOSED) FmtLibPdfDiskDelete(hdl->dicFile);
        FmtLibPdfDiskEnd(hdl->dicFile);
    }
    if (hdl->recipientPath[0] != 0) FmtLibPdfRemoveFile(hdl->recipientPath);
    OPENSSL_cleanse(hdl->baseKey, kMaxKey);
    OPENSSL_cleanse(hdl->iv, kIvSize);
    OPENSSL_cleanse(hdl->dicText, kFmtLibPdfEncDicSize);
    delete[] hdl->iv;
    delete[] hdl->dicText;
    delete[] hdl->baseKey;
    delete[] hdl->recipientPath;
    delete hdl;
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncSetFileID(uint8_t* id) {
    if (id == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncSetFileId: arg err\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    // Every file its own identifier, and with it its own keys: the generator is the system's.
    Secret<kFileIdSeed> seed;
    if (!randomBytes(seed.bytes, kFileIdSeed)) return FMTL_PDF_ENC_ERR_SECLIB;
    return digest(FMTL_PDF_SEC_HASH_MD5, {{seed.bytes, kFileIdSeed}}, id, "FmtLibPdfEncSetFileID: ");
}

int32_t FmtLibPdfEncInitInfo(FMTLIBPdfEncHdl* hdl, const FmtLibPdfSecParam* sec_param, const uint8_t* version,
                             const uint8_t* id, intptr_t tib) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: arg err hdl\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (sec_param == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: arg err sec_param\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (version == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: arg err version\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kReady && hdl->status != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: stat err\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (int32_t rc = checkParam(*sec_param)) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: check param err(%d)\n", rc);
        return rc;
    }
    if (int32_t rc = clearHandle(hdl)) {
        FmtLibPdfDiag("FmtLibPdfEncInitInfo: clear hdl err(%d)\n", rc);
        return rc;
    }
    if (int32_t rc = setHandle(hdl, *sec_param, version)) {
        clearHandle(hdl);
        return rc;
    }
    const bool password = sec_param->security == FMTL_PDF_SEQURITY_PASSWORD;
    const int32_t rc = password ? writeDicPasswd(hdl, *sec_param, id) : writeDicPki(hdl, *sec_param, tib);
    if (rc != 0) {
        FmtLibPdfDiag(password ? "FmtLibPdfEncInitInfo: write dic(Password) err(%d)\n"
                               : "FmtLibPdfEncInitInfo: write dic(PKI) err(%d)\n",
                      rc);
        clearHandle(hdl);
        return rc;
    }
    hdl->status = kParamsSet;
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncCancel(FMTLIBPdfEncHdl* hdl) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncCancel: arg err\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kReady && hdl->status != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfEncCancel: stat err\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (int32_t rc = clearHandle(hdl)) {
        FmtLibPdfDiag("FmtLibPdfEncCancel: clear hdl err(%d)", rc);
        return rc;
    }
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncReadDic(FMTLIBPdfEncHdl* hdl, FmtLibPdfOutBuf* buf, int32_t* outsize) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncReadDic: arg err hdl\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (buf == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncReadDic: arg err buf\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (buf->pBuf == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncReadDic: arg err buf->pBuf\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (outsize == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncReadDic: arg err outsize\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfEncReadDic: stat err\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (hdl->dicLength == 0) {
        FmtLibPdfDiag("FmtLibPdfEncReadDic: stat err(FmtLibPdfEncInitInfo is not called)\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    *outsize = 0;
    const int32_t left = hdl->dicLength - hdl->readPosition;
    if (left == 0) return FMTL_PDF_ENC_OK;
    if (buf->size <= 0) return FMTL_PDF_ENC_MORE;
    const int32_t n = left > buf->size ? buf->size : left;
    if (hdl->security == FMTL_PDF_SEQURITY_PASSWORD) {
        std::memcpy(buf->pBuf, hdl->dicText + hdl->readPosition, size_t(n));
    } else {
        const int32_t got = FmtLibPdfDiskRead(hdl->dicFile, buf->pBuf, n);
        if (got != n) {
            const int32_t rc = got < 0 ? got : FMTL_PDF_DISK_ERR_FILE;
            FmtLibPdfDiag("FmtLibPdfEncReadDic: FmtLibPdfDiskRead err(%d)\n", rc);
            return rc;
        }
    }
    hdl->readPosition += n;
    *outsize = n;
    if (n < left) return FMTL_PDF_ENC_MORE;
    if (hdl->security == FMTL_PDF_SEQURITY_CERTIFICATE) {
        if (int32_t rc = FmtLibPdfDiskDelete(hdl->dicFile)) {
            FmtLibPdfDiag("FmtLibPdfEncReadDic: FmtLibPdfDiskDelete err(%d)\n", rc);
            return rc;
        }
    }
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncEncryptStart(FMTLIBPdfEncHdl* hdl, const FmtLibPdfObjRef* obj, int32_t dataType) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: arg err hdl\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (obj == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: arg err obj\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (dataType < FMTL_PDF_ENC_STRING || dataType > FMTL_PDF_ENC_STREAM_IMAGE) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: unknown data type(%d)\n", dataType);
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (obj->objno < 0 || obj->genno < 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: objNum(objno=%d, genno=%d) err\n", obj->objno, obj->genno);
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: stat err\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (hdl->keyLength == 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: stat err(base key is not set)\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (hdl->session >= 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: stat err(stream is used)\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    const int32_t cipher = hdl->encrypt == FMTL_PDF_ENCRYPT_RC4_40    ? FMTL_PDF_SEC_CIPHER_RC4_40
                           : hdl->encrypt == FMTL_PDF_ENCRYPT_RC4_128 ? FMTL_PDF_SEC_CIPHER_RC4_128
                           : hdl->encrypt == FMTL_PDF_ENCRYPT_AES_128 ? FMTL_PDF_SEC_CIPHER_AES128_CBC
                                                                      : 0;
    if (cipher == 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: unknown encrypt type(%d)\n", hdl->encrypt);
        return FMTL_PDF_ENC_ERR_ENCRYPT;
    }
    Secret<kMaxKey> key;
    const int32_t keyLength = objectKey(hdl, *obj, key.bytes);
    if (keyLength < 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: setEncKey err\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (cipher == FMTL_PDF_SEC_CIPHER_AES128_CBC) {
        if (!randomBytes(hdl->iv, kIvSize)) return FMTL_PDF_ENC_ERR_SECLIB;
        hdl->ivPending = 1;
    }
    const int32_t session = sec().startEncryption(cipher, key.bytes, keyLength, hdl->iv);
    if (session < 0) {
        hdl->ivPending = 0;
        OPENSSL_cleanse(hdl->iv, kIvSize);
        FmtLibPdfDiag("FmtLibPdfEncEncryptStart: SecFmtStartEncryption err(%d)\n", session);
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    hdl->session = session;
    hdl->dataType = dataType;
    return FMTL_PDF_ENC_OK;
}

int32_t FmtLibPdfEncEncryptProceed(FMTLIBPdfEncHdl* hdl, FmtLibPdfOutBuf* buf, const uint8_t* in, int32_t length) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: arg err hdl\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (buf == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: arg err buf\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (buf->pBuf == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: arg err buf->pBuf\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (in == nullptr || length < 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: arg err inbuf\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: stat err\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (hdl->session < 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: stat err(FmtLibPdfEncEncryptStart is not called)\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    if (buf->size < length) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: not enough outbufsize(insize=%d, outbufsize=%d)\n", length,
                      buf->size);
        return FMTL_PDF_ENC_ERR_BUFFER;
    }
    if (hdl->ivPending && buf->size < length + kIvSize) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: not enough outbufsize(AES Init Vctr) (insize=%d, outbufsize=%d)\n",
                      length, buf->size);
        return FMTL_PDF_ENC_ERR_BUFFER;
    }
    const bool isString = hdl->dataType == FMTL_PDF_ENC_STRING;
    int32_t written = 0;
    if (hdl->ivPending) {
        if (!put(buf, &written, hdl->iv, kIvSize, isString)) {
            FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: no empty buf(AES Init Vctr)\n");
            return FMTL_PDF_ENC_ERR_BUFFER;
        }
        hdl->ivPending = 0;
        OPENSSL_cleanse(hdl->iv, kIvSize);
    }
    // The service writes into a block of its own: a cipher may give back up to a block more
    // than it was given at once.
    std::vector<uint8_t> out(size_t(isString ? 1 : length) + kIvSize);
    for (int32_t done = 0; done < length;) {
        const int32_t step = isString ? 1 : length;
        const int32_t n = sec().proceedEncryption(hdl->session, in + done, step, out.data());
        if (n < 0 || n > step + kIvSize) {
            std::memset(buf->pBuf, 0, size_t(written));
            FmtLibPdfDiag(isString ? "FmtLibPdfEncEncryptProceed: SecFmtProceedEncryption err(%d)\n"
                                   : "FmtLibPdfEncEncryptProceed: proceedEncryption err(%d)\n",
                          n);
            return FMTL_PDF_ENC_ERR_SECLIB;
        }
        if (!put(buf, &written, out.data(), n, isString)) {
            FmtLibPdfDiag("FmtLibPdfEncEncryptProceed: no empty buf\n");
            return FMTL_PDF_ENC_ERR_BUFFER;
        }
        done += step;
    }
    return written;
}

int32_t FmtLibPdfEncEncryptEnd(FMTLIBPdfEncHdl* hdl, FmtLibPdfOutBuf* buf) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: arg err hdl\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (buf == nullptr || buf->pBuf == nullptr) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: arg err buf\n");
        return FMTL_PDF_ENC_ERR_ARG;
    }
    if (hdl->status != kParamsSet) return FMTL_PDF_ENC_ERR_STATUS;
    if (hdl->session < 0) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: stat err(stream is NOT open)\n");
        return FMTL_PDF_ENC_ERR_STATUS;
    }
    const bool isString = hdl->dataType == FMTL_PDF_ENC_STRING;
    int32_t written = 0;
    // An AES string or stream that never got a byte still carries its vector before the padding.
    if (hdl->ivPending) {
        if (!put(buf, &written, hdl->iv, kIvSize, isString)) {
            FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: no empty buf\n");
            return FMTL_PDF_ENC_ERR_BUFFER;
        }
    }
    uint8_t last[kIvSize];
    const int32_t n = sec().endEncryption(hdl->session, last);
    hdl->session = -1;
    hdl->ivPending = 0;
    hdl->dataType = 0;
    OPENSSL_cleanse(hdl->iv, kIvSize);
    if (n < 0 || n > kIvSize) {
        std::memset(buf->pBuf, 0, size_t(written));
        FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: endEncryption err\n");
        return FMTL_PDF_ENC_ERR_SECLIB;
    }
    if (buf->size < written + n) {
        std::memset(buf->pBuf, 0, size_t(written));
        FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: not enough buf(in=%d, out=%d)\n", n, buf->size);
        return FMTL_PDF_ENC_ERR_BUFFER;
    }
    if (!put(buf, &written, last, n, isString)) {
        FmtLibPdfDiag("FmtLibPdfEncEncryptEnd: no empty buf\n");
        return FMTL_PDF_ENC_ERR_BUFFER;
    }
    return written;
}
