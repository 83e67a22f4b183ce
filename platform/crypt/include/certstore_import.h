// Filling the current user's system stores, as a person does on Windows with the certificate
// manager: a certificate or CRL into a store, a certificate with its private key (a PKCS#12
// file and its password) into "MY" under a named key provider. Tests and hosts call these; the
// system's own code never does.
//
// A store is a folder under the host root, crypt/<user>/<STORE>, owner-only: certificates as
// DER files in the order they were added, CRLs beside them, and for a certificate with a key
// its container: the key as PKCS#8 encrypted under the user's protection key (an owner-only
// file beside the stores) and the provider it is registered with.
#pragma once

#include <wincrypt.h>

extern "C" {
// A DER certificate or CRL into the store (a certificate already there is left as it is).
// FALSE with CRYPT_E_ASN1_BADTAG for bytes that are neither, E_INVALIDARG for a bad store name.
WINBASEAPI BOOL WINAPI M714eCertStoreAdd(LPCSTR store, const BYTE* der, DWORD cbDer);
// The PKCS#12's certificate and key into "MY", the key's container registered with `provider`.
// The password and the key are cleansed after use and never written in the clear. FALSE with
// NTE_BAD_DATA for a wrong password or a file without a key and its certificate.
WINBASEAPI BOOL WINAPI M714eCertStoreImportPfx(const BYTE* pfx, DWORD cbPfx, LPCSTR password, LPCSTR provider);
}
