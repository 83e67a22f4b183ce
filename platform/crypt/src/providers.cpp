// Providers and hashes: CryptAcquireContextA over the personal store's key containers, and
// MD2, MD5 and SHA-1 hash objects. Handles are checked against the live ones, so a released or
// made-up handle fails instead of being used.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <mutex>
#include <map>
#include <string>

#include "crypt_objects.h"
#include "md2.h"

#include <winreg.h>

namespace platcrypt {

namespace {

struct ProvObj {
    std::string name, container;
    EVP_PKEY* key = nullptr;  // the container's key, held only while the handle lives
};

struct HashObj {
    ALG_ID alg = 0;
    EVP_MD_CTX* md = nullptr;
    Md2 md2;
    bool finished = false;
    BYTE value[20] = {0};
    DWORD length = 0;
};

// Handles are numbers never given out twice, so a released handle stays invalid even when its
// object's memory is reused.
std::mutex g_lock;
ULONG_PTR g_lastHandle = 0;
std::map<ULONG_PTR, ProvObj*> g_providers;
std::map<ULONG_PTR, HashObj*> g_hashes;

template <class T>
T* find(std::map<ULONG_PTR, T*>& table, ULONG_PTR h) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = table.find(h);
    return it != table.end() ? it->second : nullptr;
}

template <class T>
ULONG_PTR enter(std::map<ULONG_PTR, T*>& table, T* object) {
    std::lock_guard<std::mutex> hold(g_lock);
    table[++g_lastHandle] = object;
    return g_lastHandle;
}

template <class T>
T* take(std::map<ULONG_PTR, T*>& table, ULONG_PTR h) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = table.find(h);
    if (it == table.end()) return nullptr;
    T* object = it->second;
    table.erase(it);
    return object;
}

ProvObj* provider(HCRYPTPROV h) { return find(g_providers, h); }
HashObj* hash(HCRYPTHASH h) { return find(g_hashes, h); }

BOOL fail(HRESULT code) {
    SetLastError(DWORD(code));
    return FALSE;
}

// The software RSA providers share one set of key containers, as on Windows.
bool rsaFamily(const std::string& name) {
    return name == MS_DEF_PROV_A || name == MS_ENHANCED_PROV_A || name == MS_STRONG_PROV_A;
}

// The providers installed: the subkeys of the machine's provider list when it has one (a test
// or a person takes a provider away there), else the three software RSA providers.
bool installed(const std::string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return rsaFamily(name);
    HKEY sub = nullptr;
    const bool found = RegOpenKeyExA(key, name.c_str(), 0, KEY_READ, &sub) == ERROR_SUCCESS;
    if (found) RegCloseKey(sub);
    RegCloseKey(key);
    return found;
}

}  // namespace

EVP_PKEY* providerKey(HCRYPTPROV h) {
    ProvObj* p = provider(h);
    return p != nullptr ? p->key : nullptr;
}

bool liveProvider(HCRYPTPROV h) { return provider(h) != nullptr; }

}  // namespace platcrypt

using namespace platcrypt;

extern "C" BOOL WINAPI CryptAcquireContextA(HCRYPTPROV* out, LPCSTR container, LPCSTR providerName, DWORD type,
                                            DWORD flags) {
    if (out == nullptr) return fail(E_INVALIDARG);
    *out = 0;
    if (type != PROV_RSA_FULL) return fail(NTE_PROV_TYPE_NOT_DEF);
    if (flags & ~DWORD(CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) return fail(NTE_BAD_FLAGS);
    const std::string name = providerName != nullptr ? providerName : MS_DEF_PROV_A;
    if (!installed(name)) return fail(NTE_KEYSET_NOT_DEF);
    auto* p = new ProvObj;
    p->name = name;
    if (!(flags & CRYPT_VERIFYCONTEXT)) {
        p->container = container != nullptr ? container : "";
        const std::string registered = containerProvider(p->container);
        const bool reachable = !registered.empty() && (registered == name || (rsaFamily(registered) && rsaFamily(name)));
        if (reachable) p->key = containerKey(p->container);
        if (p->key == nullptr) {
            delete p;
            return fail(NTE_BAD_KEYSET);
        }
    }
    *out = enter(g_providers, p);
    return TRUE;
}

extern "C" BOOL WINAPI CryptReleaseContext(HCRYPTPROV h, DWORD flags) {
    if (provider(h) == nullptr) return fail(NTE_BAD_UID);
    if (flags != 0) return fail(NTE_BAD_FLAGS);
    ProvObj* p = take(g_providers, h);
    if (p == nullptr) return fail(NTE_BAD_UID);
    EVP_PKEY_free(p->key);  // frees and cleanses the key's numbers
    delete p;
    return TRUE;
}

// The operating system's generator through OpenSSL's, as the providers draw on the system's.
extern "C" BOOL WINAPI CryptGenRandom(HCRYPTPROV h, DWORD length, BYTE* buffer) {
    if (provider(h) == nullptr) return fail(NTE_BAD_UID);
    if (length == 0) return TRUE;
    if (buffer == nullptr || length > DWORD(INT32_MAX)) return fail(E_INVALIDARG);
    if (RAND_bytes(buffer, int(length)) != 1) return fail(NTE_FAIL);
    return TRUE;
}

extern "C" BOOL WINAPI CryptGetProvParam(HCRYPTPROV h, DWORD param, BYTE* data, DWORD* length, DWORD) {
    ProvObj* p = provider(h);
    if (p == nullptr || length == nullptr) return fail(NTE_BAD_UID);
    std::string value;
    if (param == PP_NAME) {
        value = p->name;
    } else if (param == PP_CONTAINER) {
        value = p->container;
    } else {
        return fail(NTE_BAD_FLAGS);
    }
    const DWORD needed = DWORD(value.size() + 1);
    if (data == nullptr) {
        *length = needed;
        return TRUE;
    }
    if (*length < needed) {
        *length = needed;
        return fail(ERROR_MORE_DATA);
    }
    std::memcpy(data, value.c_str(), needed);
    *length = needed;
    return TRUE;
}

extern "C" BOOL WINAPI CryptCreateHash(HCRYPTPROV h, ALG_ID alg, HCRYPTKEY key, DWORD flags, HCRYPTHASH* out) {
    if (out == nullptr) return fail(E_INVALIDARG);
    *out = 0;
    if (provider(h) == nullptr) return fail(NTE_BAD_UID);
    if (key != 0 || flags != 0) return fail(NTE_BAD_FLAGS);
    const EVP_MD* md = alg == CALG_MD5 ? EVP_md5() : alg == CALG_SHA1 ? EVP_sha1() : nullptr;
    if (md == nullptr && alg != CALG_MD2) return fail(NTE_BAD_ALGID);
    auto* hObj = new HashObj;
    hObj->alg = alg;
    if (md != nullptr) {
        hObj->md = EVP_MD_CTX_new();
        if (hObj->md == nullptr || EVP_DigestInit_ex(hObj->md, md, nullptr) != 1) {
            EVP_MD_CTX_free(hObj->md);
            delete hObj;
            return fail(NTE_BAD_ALGID);
        }
    }
    *out = enter(g_hashes, hObj);
    return TRUE;
}

extern "C" BOOL WINAPI CryptHashData(HCRYPTHASH h, const BYTE* data, DWORD n, DWORD flags) {
    HashObj* hObj = hash(h);
    if (hObj == nullptr) return fail(NTE_BAD_HASH);
    if (flags != 0) return fail(NTE_BAD_FLAGS);
    if (hObj->finished) return fail(NTE_BAD_HASH_STATE);
    if (n == 0) return TRUE;
    if (data == nullptr) return fail(E_INVALIDARG);
    if (hObj->md != nullptr) {
        if (EVP_DigestUpdate(hObj->md, data, n) != 1) return fail(NTE_BAD_HASH);
    } else {
        hObj->md2.update(data, n);
    }
    return TRUE;
}

extern "C" BOOL WINAPI CryptGetHashParam(HCRYPTHASH h, DWORD param, BYTE* data, DWORD* length, DWORD flags) {
    HashObj* hObj = hash(h);
    if (hObj == nullptr) return fail(NTE_BAD_HASH);
    if (length == nullptr || flags != 0) return fail(E_INVALIDARG);
    const DWORD size = hObj->alg == CALG_SHA1 ? 20 : 16;
    BYTE word[4];
    const BYTE* value = nullptr;
    DWORD needed = 4;
    if (param == HP_ALGID || param == HP_HASHSIZE) {
        const DWORD v = param == HP_ALGID ? hObj->alg : size;
        std::memcpy(word, &v, 4);
        value = word;
    } else if (param == HP_HASHVAL) {
        needed = size;
    } else {
        return fail(NTE_BAD_FLAGS);
    }
    if (data == nullptr) {
        *length = needed;
        return TRUE;
    }
    if (*length < needed) {
        *length = needed;
        return fail(ERROR_MORE_DATA);
    }
    if (param == HP_HASHVAL) {
        if (!hObj->finished) {
            unsigned int n = 0;
            if (hObj->md != nullptr) {
                if (EVP_DigestFinal_ex(hObj->md, hObj->value, &n) != 1) return fail(NTE_BAD_HASH);
            } else {
                hObj->md2.final(hObj->value);
            }
            hObj->finished = true;
        }
        value = hObj->value;
    }
    std::memcpy(data, value, needed);
    *length = needed;
    return TRUE;
}

extern "C" BOOL WINAPI CryptDestroyHash(HCRYPTHASH h) {
    HashObj* hObj = take(g_hashes, h);
    if (hObj == nullptr) return fail(NTE_BAD_HASH);
    EVP_MD_CTX_free(hObj->md);
    delete hObj;
    return TRUE;
}
