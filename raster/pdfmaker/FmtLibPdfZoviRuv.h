// The ZoviRuv bridge: the signature engine run in numbered signing sessions, at most three in
// the process at once, every call under one process-wide lock.
#pragma once

#include <cstdint>

struct FmtLibPdfIssuerAndSerial {
    const char* issuer;
    const char* serial;
};

// The signer's certificate as the caller selects it.
struct FmtLibPdfCertSelect {
    uint8_t type;  // 1 by index, 2 by issuer and serial
    int32_t certNum;
    const FmtLibPdfIssuerAndSerial* issuerAndSerial;
    const int32_t* index;
    int32_t tib;        // the handle's copy only
    int32_t indexCopy;  // the handle's copy only
};

constexpr int32_t kZoviRuvFormat = 33;
constexpr int kZoviRuvSessions = 3;
constexpr int32_t kZoviRuvMaxSignedData = 10240;

struct FmtLibPdfZoviRuvData {
    const uint8_t* data;
    int32_t length;
};

// Each returns -1 on any failure.
int32_t SecFmtGetPKCS7SignedDataSize(const FmtLibPdfCertSelect* select, int32_t format, int32_t flag, int32_t, int32_t);
int32_t SecFmtStartPKCS7SignedData(const FmtLibPdfCertSelect* select, int32_t format, int32_t flag);
int32_t SecFmtProceedPKCS7SignedData(int32_t session, const FmtLibPdfZoviRuvData* data);
// destination: at least kZoviRuvMaxSignedData bytes; the value's length through *length.
int32_t SecFmtEndPKCS7SignedData(int32_t session, uint8_t* destination, int32_t* length = nullptr);
// Gives a session's slot back without signing, for a builder that drops its session.
int32_t SecFmtAbandonPKCS7SignedData(int32_t session);
