// Blowfish through OpenSSL's block function, which takes the two halves as native words: the
// byte order of the halves is ours to choose, so one routine serves both orders.
#define OPENSSL_API_COMPAT 0x10100000L
#include "abif_cipher.h"

#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>

namespace abif {
namespace {

using Half = BF_LONG;
constexpr int kMaxKeyBytes = 72;

Half load(const BYTE* p, BlockOrder o) {
    if (o == BlockOrder::LittleEndian)
        return Half(p[0]) | (Half(p[1]) << 8) | (Half(p[2]) << 16) | (Half(p[3]) << 24);
    return (Half(p[0]) << 24) | (Half(p[1]) << 16) | (Half(p[2]) << 8) | Half(p[3]);
}

void store(BYTE* p, Half v, BlockOrder o) {
    if (o == BlockOrder::LittleEndian) {
        p[0] = BYTE(v); p[1] = BYTE(v >> 8); p[2] = BYTE(v >> 16); p[3] = BYTE(v >> 24);
    } else {
        p[0] = BYTE(v >> 24); p[1] = BYTE(v >> 16); p[2] = BYTE(v >> 8); p[3] = BYTE(v);
    }
}

// A fresh key schedule per call: nothing of a caller's key outlives the call.
void run(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length, BlockOrder order, bool encrypt) {
    BF_KEY schedule;
    BF_set_key(&schedule, keyLength > kMaxKeyBytes ? kMaxKeyBytes : int(keyLength), key);
    for (LONG pos = 0; pos < length; pos += 8) {
        BYTE block[8] = {};
        const LONG n = length - pos < 8 ? length - pos : 8;
        std::memcpy(block, in + pos, size_t(n));
        Half halves[2] = {load(block, order), load(block + 4, order)};
        if (encrypt) BF_encrypt(halves, &schedule);
        else BF_decrypt(halves, &schedule);
        store(out + pos, halves[0], order);
        store(out + pos + 4, halves[1], order);
    }
    OPENSSL_cleanse(&schedule, sizeof schedule);
}

}  // namespace

LONG blowfishEncrypt(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length, BlockOrder order) {
    if (!key || !out || !in || keyLength <= 0 || length <= 0) return 0;
    run(key, keyLength, out, in, length, order, true);
    return (length + 7) / 8 * 8;
}

void blowfishDecrypt(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length, BlockOrder order) {
    if (!key || !out || !in || keyLength <= 0 || length <= 0) return;
    run(key, keyLength, out, in, (length + 7) / 8 * 8, order, false);
}

}  // namespace abif
