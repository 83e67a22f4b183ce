// pki::Hash: a digest (MD2, MD5 or SHA-1) over data fed in pieces. It derives from
// pki::PrivateKey, whose provider and personal store it holds for its life but does not use.
// Failures are HashExceptions (HASH identifiers); a failed update or read closes the hash.
#pragma once

#include "PkiByteArray.h"
#include "PkiPrivateKey.h"

namespace pki {

// Algorithm numbers; any other is refused by the platform (HASH-1701).
enum : int32_t { kHashMD2 = 0, kHashMD5 = 1, kHashSHA1 = 2 };

class Hash : public PrivateKey {
public:
    Hash();
    ~Hash() noexcept(false) override;  // HASH-0201, HASH-0202, then the base's

    void createHashData(const int32_t& algorithm);             // HASH-0301, HASH-0302
    void updateHashData(const uint8_t* data, const int32_t& length);  // HASH-0401
    // The digest: 16 bytes for MD2 and MD5, 20 for SHA-1. The value is read once.
    void getHashData(ByteArray& out);  // HASH-0501 to HASH-0503
    void closeHashData();              // HASH-0601, HASH-0602

    void openCSP(HCRYPTPROV& provider);                                            // HASH-1501
    void closeCSP(HCRYPTPROV provider);                                            // HASH-1601
    void openHash(HCRYPTPROV provider, const int32_t& algorithm, HCRYPTHASH& hash);  // HASH-1701
    void closeHash(HCRYPTPROV provider, HCRYPTHASH hash);                          // HASH-1801

private:
    void dropAfterFailure();
    HCRYPTPROV hashProvider_;
    HCRYPTHASH hash_;
};

}  // namespace pki
