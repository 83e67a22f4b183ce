// pki::Hash.
#include "PkiHash.h"

namespace pki {

namespace {

enum : int32_t {
    kAcquire = 1,
    kRelease = 2,
    kCreate = 3,
    kDestroy = 4,
    kHashing = 5,
    kValue = 6,
    kAllocation = 8,
};

ALG_ID platformAlgorithm(int32_t number) {
    switch (number) {
    case kHashMD2: return CALG_MD2;
    case kHashMD5: return CALG_MD5;
    case kHashSHA1: return CALG_SHA1;
    default: return 0;
    }
}

}  // namespace

Hash::Hash() : hashProvider_(0), hash_(0) {}

Hash::~Hash() noexcept(false) {
    if (hash_ != 0) {
        try {
            closeHash(hashProvider_, hash_);
        } catch (const HashException& e) {
            throw convert<HashException>(e, e.getErrorCode(), "HASH-0201", "destructor:closeHash");
        }
    }
    if (hashProvider_ != 0) {
        try {
            closeCSP(hashProvider_);
        } catch (const HashException& e) {
            throw convert<HashException>(e, e.getErrorCode(), "HASH-0202", "destructor:closeCSP");
        }
    }
}

void Hash::openCSP(HCRYPTPROV& provider) {
    if (!CryptAcquireContextA(&provider, nullptr, kBaseProvider, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        throw HashException(kAcquire, "HASH-1501", "openCSP:CryptAcquireContext", GetLastError());
}

void Hash::closeCSP(HCRYPTPROV provider) {
    if (!CryptReleaseContext(provider, 0))
        throw HashException(kRelease, "HASH-1601", "closeCSP:CryptReleaseContext", GetLastError());
}

void Hash::openHash(HCRYPTPROV provider, const int32_t& algorithm, HCRYPTHASH& hash) {
    if (!CryptCreateHash(provider, platformAlgorithm(algorithm), 0, 0, &hash)) {
        const DWORD error = GetLastError();
        CryptReleaseContext(provider, 0);
        throw HashException(kCreate, "HASH-1701", "openHash:CryptCreateHash", error);
    }
}

void Hash::closeHash(HCRYPTPROV provider, HCRYPTHASH hash) {
    if (!CryptDestroyHash(hash)) {
        const DWORD error = GetLastError();
        CryptReleaseContext(provider, 0);
        throw HashException(kDestroy, "HASH-1801", "closeHash:CryptDestroyHash", error);
    }
}

void Hash::createHashData(const int32_t& algorithm) {
    try {
        openCSP(hashProvider_);
    } catch (const HashException& e) {
        hashProvider_ = 0;
        hash_ = 0;
        throw convert<HashException>(e, e.getErrorCode(), "HASH-0301", "createHashData:openCSP");
    }
    try {
        openHash(hashProvider_, algorithm, hash_);
    } catch (const HashException& e) {
        // openHash has released the provider.
        hashProvider_ = 0;
        hash_ = 0;
        throw convert<HashException>(e, e.getErrorCode(), "HASH-0302", "createHashData:openHash");
    }
}

void Hash::dropAfterFailure() {
    if (hash_ != 0) CryptDestroyHash(hash_);
    if (hashProvider_ != 0) CryptReleaseContext(hashProvider_, 0);
    hash_ = 0;
    hashProvider_ = 0;
}

void Hash::updateHashData(const uint8_t* data, const int32_t& length) {
    if (!CryptHashData(hash_, data, DWORD(length), 0)) {
        const DWORD error = GetLastError();
        dropAfterFailure();
        throw HashException(kHashing, "HASH-0401", "updateHashData:CryptHashData", error);
    }
}

void Hash::getHashData(ByteArray& out) {
    DWORD size = 0;
    if (!CryptGetHashParam(hash_, HP_HASHVAL, nullptr, &size, 0)) {
        const DWORD error = GetLastError();
        dropAfterFailure();
        throw HashException(kValue, "HASH-0501", "getHashData:CryptGetHashParam", error);
    }
    AllocationFailureHandler handler;
    BYTE* value = nullptr;
    try {
        value = new BYTE[size];
    } catch (const pki::bad_alloc&) {
        dropAfterFailure();
        throw HashException(kAllocation, "HASH-0503", "getHashData:new", size);
    }
    if (!CryptGetHashParam(hash_, HP_HASHVAL, value, &size, 0)) {
        const DWORD error = GetLastError();
        delete[] value;
        dropAfterFailure();
        throw HashException(kValue, "HASH-0502", "getHashData:CryptGetHashParam", error);
    }
    out.assign(value, int32_t(size));
    delete[] value;
}

void Hash::closeHashData() {
    if (hash_ != 0) {
        try {
            closeHash(hashProvider_, hash_);
        } catch (const HashException& e) {
            hash_ = 0;
            hashProvider_ = 0;  // closeHash released it
            throw convert<HashException>(e, e.getErrorCode(), "HASH-0601", "closeHashData:closeHash");
        }
        hash_ = 0;
    }
    if (hashProvider_ != 0) {
        const HCRYPTPROV provider = hashProvider_;
        hashProvider_ = 0;
        try {
            closeCSP(provider);
        } catch (const HashException& e) {
            throw convert<HashException>(e, e.getErrorCode(), "HASH-0602", "closeHashData:closeCSP");
        }
    }
}

}  // namespace pki
