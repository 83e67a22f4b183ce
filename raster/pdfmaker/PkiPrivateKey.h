// pki::PrivateKey: reaches the private key of a signer certificate. It looks the certificate
// up in the current user's personal store, reads the key container and provider registered
// with it and acquires that container; the provider handle it hands out signs. Failures are
// PrivateKeyExceptions (KEY identifiers).
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "PkiCertificate.h"

namespace pki {

class PrivateKey {
public:
    PrivateKey();  // KEY-0101, KEY-0102
    // Release failures are reported by throwing.
    virtual ~PrivateKey() noexcept(false);  // KEY-0201 to KEY-0203
    PrivateKey(const PrivateKey&) = delete;
    PrivateKey& operator=(const PrivateKey&) = delete;

    // The key provider of the certificate's container, kept until the next call or the end;
    // KEY-0401 to KEY-0408.
    HCRYPTPROV getKeyHandle(const Certificate& certificate);

private:
    HCRYPTPROV acquire(const char* container, const char* provider, DWORD type, DWORD flags);
    HCRYPTPROV baseProvider_;
    HCRYPTPROV keyProvider_;
    HCERTSTORE personalStore_;
    PCCERT_CONTEXT certificate_;
};

// The provider every base handle of the layer uses.
constexpr const char* kBaseProvider = "Microsoft Base Cryptographic Provider v1.0";
constexpr const char* kEnhancedProvider = "Microsoft Enhanced Cryptographic Provider v1.0";

}  // namespace pki
