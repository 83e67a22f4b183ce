// The PDF maker's encryption layer: a file's security parameters made into its /Encrypt
// dictionary (standard handler R 2, 3, 4; public-key handler adbe.pkcs7.s5), its file
// identifier, and the per-object keys its strings and streams are encrypted with, every
// operation through the crypto service (FmtLibPdfSecLib.h).
#pragma once

#include <cstdint>

#include "FmtLibPdfDisk.h"

enum : int32_t {
    FMTL_PDF_SEQURITY_NONE = 0,
    FMTL_PDF_SEQURITY_PASSWORD = 1,
    FMTL_PDF_SEQURITY_CERTIFICATE = 2,
};

enum : int32_t {
    FMTL_PDF_ENCRYPT_RC4_40 = 1,
    FMTL_PDF_ENCRYPT_RC4_128 = 2,
    FMTL_PDF_ENCRYPT_AES_128 = 3,
};

enum : int32_t {  // data types of an encryption
    FMTL_PDF_ENC_STRING = 1,
    FMTL_PDF_ENC_STREAM = 2,
    FMTL_PDF_ENC_STREAM_IMAGE = 3,
};

enum : int32_t {
    FMTL_PDF_ENC_OK = 0,
    FMTL_PDF_ENC_MORE = 6,  // more dictionary text follows
    FMTL_PDF_ENC_ERR_ALLOC = -1,
    FMTL_PDF_ENC_ERR_STATUS = -2,
    FMTL_PDF_ENC_ERR_ARG = -3,
    FMTL_PDF_ENC_ERR_BUFFER = -4,
    FMTL_PDF_ENC_ERR_VERSION = -13,
    FMTL_PDF_ENC_ERR_SECURITY = -14,
    FMTL_PDF_ENC_ERR_ENCRYPT = -15,
    FMTL_PDF_ENC_ERR_PASSWORDS = -16,
    FMTL_PDF_ENC_ERR_USER = -17,
    FMTL_PDF_ENC_ERR_OWNER = -18,
    FMTL_PDF_ENC_ERR_RECIPIENTS = -19,
    FMTL_PDF_ENC_ERR_PERMISSIONS = -20,
    FMTL_PDF_ENC_ERR_SECLIB = -21,
    FMTL_PDF_ENC_ERR_PKI = -22,
};

constexpr int kFmtLibPdfPermissions = 32;    // entries of a permission array
constexpr uint32_t kFmtLibPdfMaxRecipients = 100;
constexpr int kFmtLibPdfEncDicSize = 256;    // the standard handler's dictionary text
constexpr int kFmtLibPdfFileIdSize = 16;

// The output a writer function fills: capacity `size` bytes from `pBuf`; `fill` is the writer's.
struct FmtLibPdfOutBuf {
    int32_t size;
    int32_t fill;
    uint8_t* pBuf;
};

struct FmtLibPdfCertInfo {
    uint32_t reserved[2];
    int32_t value;              // the first recipient's goes to the envelope
    const int32_t* certificate; // the recipient's certificate reference
};

struct FmtLibPdfRecipient {
    const FmtLibPdfCertInfo* cert;
    const uint8_t* parray;
};

struct FmtLibPdfSecParam {
    int32_t security;
    int32_t encrypt;
    uint32_t recipients;
    const uint8_t* parray;
    const char* passwd_user;
    const char* passwd_owner;
    const FmtLibPdfRecipient* pki;
};

struct FmtLibPdfObjRef {
    int32_t objno;
    int32_t genno;
};

struct FMTLIBPdfEncHdl {
    int32_t session;     // the crypto service's cipher session, -1 when none
    int32_t dicLength;
    int32_t readPosition;
    int32_t keyLength;   // n: 5 or 16
    int32_t P;
    uint8_t R, V;
    uint8_t status;      // 0 being created, 1 created, 2 ready, 3 parameters set
    uint8_t ivPending;
    uint8_t* iv;         // 16
    uint8_t* dicText;    // kFmtLibPdfEncDicSize
    uint8_t* baseKey;    // 16: the document key
    char* recipientPath; // kFmtLibPdfDiskMaxPath
    int32_t security;
    int32_t encrypt;
    int32_t dataType;
    FMTLIBPdfDiskParam* dicFile;  // the public-key dictionary ("encryptor")
};

int32_t FmtLibPdfEncCreate(FMTLIBPdfEncHdl** out);
int32_t FmtLibPdfEncDiskInit(FMTLIBPdfEncHdl* hdl, int number, const char* directory);
int32_t FmtLibPdfEncDestroy(FMTLIBPdfEncHdl* hdl);
// A new file identifier: the service's MD5 of bytes of the cryptographic random generator.
int32_t FmtLibPdfEncSetFileID(uint8_t* id);
// version: major and minor; id: kFmtLibPdfFileIdSize bytes or nullptr.
int32_t FmtLibPdfEncInitInfo(FMTLIBPdfEncHdl* hdl, const FmtLibPdfSecParam* sec_param, const uint8_t* version,
                             const uint8_t* id, intptr_t tib);
int32_t FmtLibPdfEncCancel(FMTLIBPdfEncHdl* hdl);
// 0 with the last piece, FMTL_PDF_ENC_MORE while more follows.
int32_t FmtLibPdfEncReadDic(FMTLIBPdfEncHdl* hdl, FmtLibPdfOutBuf* buf, int32_t* outsize);
int32_t FmtLibPdfEncEncryptStart(FMTLIBPdfEncHdl* hdl, const FmtLibPdfObjRef* obj, int32_t dataType);
// Each returns the bytes written from buf->pBuf or a negative code.
int32_t FmtLibPdfEncEncryptProceed(FMTLIBPdfEncHdl* hdl, FmtLibPdfOutBuf* buf, const uint8_t* in, int32_t length);
int32_t FmtLibPdfEncEncryptEnd(FMTLIBPdfEncHdl* hdl, FmtLibPdfOutBuf* buf);

// A string's bytes as they stand between parentheses; returns the bytes written to out (at most
// twice the input).
int32_t FmtLibPdfEscape(const uint8_t* in, int32_t length, uint8_t* out);
