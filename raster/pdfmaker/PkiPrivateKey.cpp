// pki::PrivateKey.
#include "PkiPrivateKey.h"

#include <cstring>
#include <string>

namespace pki {

namespace {

enum : int32_t {
    kBaseAcquire = 1,
    kBaseRelease = 2,
    kStoreOpen = 3,
    kStoreClose = 4,
    kContainerAcquire = 5,
    kKeyRelease = 6,
    kEmptyCertificate = 7,
    kAllocation = 8,
    kNotInStore = 9,
    kNoKeyProperty = 10,
};

// The runtime library's wide-to-multibyte conversion in the default (ANSI) code page:
// ask the length, allocate length + 1 zeroed bytes, convert.
char* narrow(const WCHAR* text, DWORD& asked) {
    const int length = text != nullptr ? WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr) : 1;
    asked = DWORD(length > 0 ? length : 1);
    char* out = new char[asked + 1];
    std::memset(out, 0, asked + 1);
    if (text != nullptr) WideCharToMultiByte(CP_ACP, 0, text, -1, out, int(asked), nullptr, nullptr);
    return out;
}

}  // namespace

PrivateKey::PrivateKey() : baseProvider_(0), keyProvider_(0), personalStore_(nullptr), certificate_(nullptr) {
    if (!CryptAcquireContextA(&baseProvider_, nullptr, kBaseProvider, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        throw PrivateKeyException(kBaseAcquire, "KEY-0101", "constructor:CryptAcquireContext", GetLastError());
    personalStore_ = CertOpenSystemStoreA(baseProvider_, "MY");
    if (personalStore_ == nullptr) {
        const DWORD error = GetLastError();
        CryptReleaseContext(baseProvider_, 0);
        throw PrivateKeyException(kStoreOpen, "KEY-0102", "constructor:CertOpenSystemStore", error);
    }
}

PrivateKey::~PrivateKey() noexcept(false) {
    if (keyProvider_ != 0 && !CryptReleaseContext(keyProvider_, 0)) {
        const DWORD error = GetLastError();
        CertCloseStore(personalStore_, CERT_CLOSE_STORE_FORCE_FLAG);
        CryptReleaseContext(baseProvider_, 0);
        throw PrivateKeyException(kKeyRelease, "KEY-0201", "destructor:CryptReleaseContext", error);
    }
    if (certificate_ != nullptr) CertFreeCertificateContext(certificate_);
    if (!CertCloseStore(personalStore_, CERT_CLOSE_STORE_FORCE_FLAG)) {
        const DWORD error = GetLastError();
        CryptReleaseContext(baseProvider_, 0);
        throw PrivateKeyException(kStoreClose, "KEY-0202", "destructor:CertCloseStore", error);
    }
    if (!CryptReleaseContext(baseProvider_, 0))
        throw PrivateKeyException(kBaseRelease, "KEY-0203", "destructor:CryptReleaseContext", GetLastError());
}

HCRYPTPROV PrivateKey::acquire(const char* container, const char* provider, DWORD type, DWORD flags) {
    HCRYPTPROV handle = 0;
    return CryptAcquireContextA(&handle, container, provider, type, flags) ? handle : 0;
}

HCRYPTPROV PrivateKey::getKeyHandle(const Certificate& certificate) {
    if (certificate.isEmpty())
        throw PrivateKeyException(kEmptyCertificate, "KEY-0401", "getKeyHandle:if(in_certificate.isEmpty() == TRUE)",
                                  0);
    if (keyProvider_ != 0) {
        if (!CryptReleaseContext(keyProvider_, 0))
            throw PrivateKeyException(kKeyRelease, "KEY-0402", "getKeyHandle:CryptReleaseContext", GetLastError());
        keyProvider_ = 0;
    }
    if (certificate_ != nullptr) {
        CertFreeCertificateContext(certificate_);
        certificate_ = nullptr;
    }
    certificate_ = CertGetSubjectCertificateFromStore(personalStore_, kEncoding, certificate.getContext()->pCertInfo);
    if (certificate_ == nullptr)
        throw PrivateKeyException(kNotInStore, "KEY-0403", "getKeyHandle:CertGetSubjectCertificateFromStore",
                                  GetLastError());

    AllocationFailureHandler handler;
    DWORD size = 0;
    if (!CertGetCertificateContextProperty(certificate_, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size))
        throw PrivateKeyException(kNoKeyProperty, "KEY-0404", "getKeyHandle:CertGetCertificateContextProperty",
                                  GetLastError());
    BYTE* property = nullptr;
    char* container = nullptr;
    char* provider = nullptr;
    DWORD asked = size;
    auto freeAll = [&] {
        delete[] property;
        delete[] container;
        delete[] provider;
    };
    try {
        property = new BYTE[size];
        if (!CertGetCertificateContextProperty(certificate_, CERT_KEY_PROV_INFO_PROP_ID, property, &size)) {
            const DWORD error = GetLastError();
            freeAll();
            throw PrivateKeyException(kNoKeyProperty, "KEY-0405", "getKeyHandle:CertGetCertificateContextProperty",
                                      error);
        }
        const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(property);
        container = narrow(info->pwszContainerName, asked);
        provider = narrow(info->pwszProvName, asked);
    } catch (const pki::bad_alloc&) {
        freeAll();
        throw PrivateKeyException(kAllocation, "KEY-0408", "getKeyHandle:new", asked);
    }
    const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(property);
    const DWORD type = info->dwProvType, flags = info->dwFlags;
    // A key registered with the Base provider is opened through the Enhanced one when it can be:
    // the same container, with the stronger provider's algorithms.
    if (std::strcmp(provider, kBaseProvider) == 0) {
        keyProvider_ = acquire(container, kEnhancedProvider, type, flags);
        if (keyProvider_ == 0) keyProvider_ = acquire(container, provider, type, flags);
        if (keyProvider_ == 0) {
            const DWORD error = GetLastError();
            freeAll();
            throw PrivateKeyException(kContainerAcquire, "KEY-0406", "getKeyHandle:CryptAcquireContext", error);
        }
    } else {
        keyProvider_ = acquire(container, provider, type, flags);
        if (keyProvider_ == 0) {
            const DWORD error = GetLastError();
            freeAll();
            throw PrivateKeyException(kContainerAcquire, "KEY-0407", "getKeyHandle:CryptAcquireContext", error);
        }
    }
    freeAll();
    return keyProvider_;
}

}  // namespace pki
