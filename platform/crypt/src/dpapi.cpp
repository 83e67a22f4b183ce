// CryptProtectData / CryptUnprotectData over OpenSSL: AES-256-GCM under a data key derived from
// the user's own key and the caller's entropy.
//
// A sealed blob: "M7DP", version 1, a 12-byte nonce, the description's byte count (32-bit little
// endian) and its UTF-16LE bytes, the ciphertext, the 16-byte tag. Everything before the
// ciphertext is authenticated with it.
#include <dpapi.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <userenv.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "crypt_objects.h"
#include "win/plat.h"

namespace {

using platcrypt::Bytes;

const unsigned char kMagic[4] = {'M', '7', 'D', 'P'};
const unsigned char kVersion = 1;
const size_t kNonceBytes = 12;
const size_t kTagBytes = 16;
const size_t kHeadBytes = sizeof kMagic + 1 + kNonceBytes + 4;

// The profile of the user the machine runs as, on the host.
std::filesystem::path profileFolder() {
    char16_t profile[MAX_PATH];
    DWORD size = MAX_PATH;
    if (!GetUserProfileDirectoryW(nullptr, profile, &size)) return {};
    return plat::hostPath(std::u16string_view(profile));
}

// The user's key file in that profile.
std::filesystem::path keyFile() {
    const std::filesystem::path profile = profileFolder();
    return profile.empty() ? profile : profile / "AppData" / "Local" / "DataProtection" / "user.key";
}

// The user's key; made on first use when create is set.
bool userKey(bool create, Bytes& key) {
    const std::filesystem::path file = keyFile();
    return !file.empty() && platcrypt::ownerKey(file, profileFolder(), create, key);
}

// The data key: the user's key bound to the caller's entropy.
bool dataKey(const Bytes& user, const DATA_BLOB* entropy, unsigned char out[32]) {
    static const char kLabel[] = "M714e data protection";
    Bytes message(kLabel, kLabel + sizeof kLabel);
    if (entropy != nullptr && entropy->cbData > 0 && entropy->pbData != nullptr)
        message.insert(message.end(), entropy->pbData, entropy->pbData + entropy->cbData);
    unsigned int length = 0;
    return HMAC(EVP_sha256(), user.data(), int(user.size()), message.data(), message.size(), out, &length) != nullptr &&
           length == 32;
}

bool seal(const unsigned char key[32], const Bytes& head, const unsigned char* plain, size_t n, Bytes& out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) return false;
    out = head;
    out.resize(head.size() + n + kTagBytes);
    int len = 0, total = 0;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, head.data() + sizeof kMagic + 1) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, head.data(), int(head.size())) == 1;
    if (ok && n > 0) {
        ok = EVP_EncryptUpdate(ctx, out.data() + head.size(), &len, plain, int(n)) == 1;
        total = len;
    }
    ok = ok && EVP_EncryptFinal_ex(ctx, out.data() + head.size() + total, &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), out.data() + head.size() + n) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

bool open(const unsigned char key[32], const unsigned char* blob, size_t n, size_t headBytes, Bytes& plain) {
    const size_t cipherBytes = n - headBytes - kTagBytes;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) return false;
    plain.assign(cipherBytes, 0);
    int len = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, blob + sizeof kMagic + 1) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, blob, int(headBytes)) == 1;
    if (ok && cipherBytes > 0) ok = EVP_DecryptUpdate(ctx, plain.data(), &len, blob + headBytes, int(cipherBytes)) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(kTagBytes),
                                   const_cast<unsigned char*>(blob + n - kTagBytes)) == 1;
    unsigned char rest[16];
    ok = ok && EVP_DecryptFinal_ex(ctx, rest, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(rest, sizeof rest);
    return ok;
}

BOOL handOut(const Bytes& bytes, DATA_BLOB* out) {
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, bytes.empty() ? 1 : bytes.size()));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    out->cbData = DWORD(bytes.size());
    out->pbData = block;
    return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD dwFlags, DATA_BLOB* pDataOut) {
    if (pDataIn == nullptr || pDataOut == nullptr || (pDataIn->cbData > 0 && pDataIn->pbData == nullptr) ||
        (dwFlags & CRYPTPROTECT_LOCAL_MACHINE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Bytes user;
    unsigned char key[32];
    if (!userKey(true, user) || !dataKey(user, pOptionalEntropy, key)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Bytes head(kMagic, kMagic + sizeof kMagic);
    head.push_back(kVersion);
    head.resize(head.size() + kNonceBytes);
    if (RAND_bytes(head.data() + sizeof kMagic + 1, int(kNonceBytes)) != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string description = szDataDescr != nullptr ? szDataDescr : u"";
    const DWORD descriptionBytes = DWORD(description.size() * 2);
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<unsigned char>(descriptionBytes >> (8 * i)));
    for (char16_t c : description) {
        head.push_back(static_cast<unsigned char>(c));
        head.push_back(static_cast<unsigned char>(c >> 8));
    }
    Bytes sealed;
    const bool ok = seal(key, head, pDataIn->pbData, pDataIn->cbData, sealed);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(user.data(), user.size());
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return handOut(sealed, pDataOut);
}

extern "C" BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                          PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB* pDataOut) {
    if (ppszDataDescr != nullptr) *ppszDataDescr = nullptr;
    if (pDataIn == nullptr || pDataOut == nullptr || (pDataIn->cbData > 0 && pDataIn->pbData == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const unsigned char* blob = pDataIn->pbData;
    const size_t n = pDataIn->cbData;
    auto bad = [] {
        SetLastError(DWORD(NTE_BAD_DATA));
        return FALSE;
    };
    if (n < kHeadBytes + kTagBytes || std::memcmp(blob, kMagic, sizeof kMagic) != 0 || blob[4] != kVersion) return bad();
    size_t descriptionBytes = 0;
    for (int i = 3; i >= 0; --i) descriptionBytes = (descriptionBytes << 8) | blob[kHeadBytes - 4 + size_t(i)];
    if (descriptionBytes % 2 || descriptionBytes > n - kHeadBytes - kTagBytes) return bad();
    const size_t headBytes = kHeadBytes + descriptionBytes;
    Bytes user;
    unsigned char key[32];
    if (!userKey(false, user) || !dataKey(user, pOptionalEntropy, key)) return bad();
    Bytes plain;
    const bool ok = open(key, blob, n, headBytes, plain);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(user.data(), user.size());
    if (!ok) return bad();
    if (ppszDataDescr != nullptr) {
        auto* text = static_cast<char16_t*>(LocalAlloc(LMEM_FIXED, descriptionBytes + 2));
        if (text == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        for (size_t i = 0; i < descriptionBytes / 2; ++i)
            text[i] = char16_t(blob[kHeadBytes + 2 * i] | (blob[kHeadBytes + 2 * i + 1] << 8));
        text[descriptionBytes / 2] = 0;
        *ppszDataDescr = text;
    }
    return handOut(plain, pDataOut);
}
