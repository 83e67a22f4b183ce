// The PDF maker's signature dictionary builder: the AcroForm entries with the one signature
// field, the field's widget annotation, and the signature dictionary whose /Contents is the
// PKCS#7 signed data over the SHA-1 digest of the two /ByteRange parts of the file, fed to a
// ZoviRuv signing session as the writer writes them.
#pragma once

#include <cstdint>

#include "FmtLibPdfDisk.h"
#include "FmtLibPdfEnc.h"
#include "FmtLibPdfZoviRuv.h"

enum : int32_t {
    FMTL_PDF_SIG_OK = 0,
    FMTL_PDF_SIG_MORE = 6,
    FMTL_PDF_SIG_ERR_ALLOC = -1,
    FMTL_PDF_SIG_ERR_STATUS = -2,
    FMTL_PDF_SIG_ERR_ARG = -3,
    FMTL_PDF_SIG_ERR_SIZE = -5,
    FMTL_PDF_SIG_ERR_ZOVIRUV = -21,
    FMTL_PDF_SIG_ERR_CERT = -22,
    FMTL_PDF_SIG_ERR_TYPE = -23,
};

constexpr int kFmtLibPdfSigText = 255;
constexpr int kFmtLibPdfSigDate = 24;
constexpr int kFmtLibPdfSigLine = 128;
constexpr int kFmtLibPdfSigLastHalf = 60;
constexpr int kFmtLibPdfSigCrypt = 128;

// The picture of a visible signature: a JPEG file and its description.
struct FmtLibPdfSigAppeaImage {
    int32_t length;  // the file's bytes
    int32_t width, height;
    uint8_t ComponentsPerPixel;
    uint8_t BitsPerComponent;
    uint8_t ColorSpace;   // 1 gray, 2 YCbCr
    uint8_t compression;  // 7 JPEG
};

struct FmtLibPdfSigAppea {
    const char* filename;
    uint16_t rotate;  // 0
    const FmtLibPdfSigAppeaImage* image;
};

struct FmtLibPdfSigParam {
    uint8_t type_of_signature;  // 0 none, 1 signature, 2 MDP
    uint8_t type_of_timestamp;  // 0 none, 1 time stamp
    const FmtLibPdfCertSelect* certificate;
    int32_t Page;               // the page of the annotation, from 1
    int32_t x, y;               // 0.01 mm from the displayed page's left (x < 0: right) and top (y < 0: bottom) edge
    uint32_t width, height;     // 0.01 mm
    const FmtLibPdfSigAppea* Appea;  // none: an invisible signature
};

struct FmtLibPdfSigTime {
    int32_t unused[9];
    int32_t time;      // seconds of the runtime's clock
    int32_t timezone;  // minutes east of UTC
};

struct FmtLibPdfSigBuf {
    uint32_t size;  // capacity
    uint8_t* pBuf;
};

struct FmtLibPdfSigRect {
    double x1, y1, x2, y2;
};

struct FMTLIBPdfSignerParam_t {
    char* issuerPointer;
    char* serialPointer;
    char issuer[kFmtLibPdfSigText + 1];
    char serial[kFmtLibPdfSigText + 1];
    FMTLIBPdfDiskParam* fieldFile;
    FMTLIBPdfDiskParam* annotFile;
    FMTLIBPdfDiskParam* sigFile;
    FMTLIBPdfDiskParam* readFile;
    int32_t session;
    uint8_t typeOfSignature;
    uint8_t typeOfTimestamp;
    FmtLibPdfCertSelect select;
    FmtLibPdfIssuerAndSerial pair;
    char date[kFmtLibPdfSigDate];
    char line[kFmtLibPdfSigLine];
    uint8_t* signedData;  // kZoviRuvMaxSignedData
    uint8_t crypt[kFmtLibPdfSigCrypt];
    char lastHalf[kFmtLibPdfSigLastHalf];
    int32_t lastHalfLength;
    int32_t total;
    int32_t reservedHex;
    int32_t anterior;
    int32_t padding;
    int32_t start1, length1, start2, length2;
    uint32_t status;
};

enum : uint32_t {
    FMTL_PDF_SIG_FIELD_DONE = 1u << 8,
    FMTL_PDF_SIG_ANNOT_DONE = 1u << 9,
    FMTL_PDF_SIG_DIC_DONE = 1u << 10,
};

int32_t FmtLibPdfSigCreate(FMTLIBPdfSignerParam_t** out);
int32_t FmtLibPdfSigDiskInit(FMTLIBPdfSignerParam_t* hdl, int number, const char* directory);
int32_t FmtLibPdfSigDestroy(FMTLIBPdfSignerParam_t* hdl);
int32_t FmtLibPdfSigInitInfo(FMTLIBPdfSignerParam_t* hdl, const FmtLibPdfSigParam* sig_param, int32_t tib,
                             const FmtLibPdfSigTime* time);
int32_t FmtLibPdfSigCancel(FMTLIBPdfSignerParam_t* hdl);
int32_t FmtLibPdfSigReadFieldDic(FMTLIBPdfSignerParam_t* hdl, FmtLibPdfSigBuf* buf, uint32_t* out_size,
                                 FMTLIBPdfEncHdl* enc, const FmtLibPdfObjRef* fieldArray, const FmtLibPdfObjRef* obj);
int32_t FmtLibPdfSigReadAnnotDic(FMTLIBPdfSignerParam_t* hdl, FmtLibPdfSigBuf* buf, uint32_t* out_size,
                                 FMTLIBPdfEncHdl* enc, const FmtLibPdfObjRef* page, const FmtLibPdfObjRef* value,
                                 const FmtLibPdfObjRef* appearance, const FmtLibPdfSigRect* rect,
                                 const FmtLibPdfObjRef* obj);
int32_t FmtLibPdfSigGetSigDicSize(FMTLIBPdfSignerParam_t* hdl, uint32_t* size, FMTLIBPdfEncHdl* enc,
                                  const FmtLibPdfObjRef* obj);
int32_t FmtLibPdfSigReadSigDic(FMTLIBPdfSignerParam_t* hdl, FmtLibPdfSigBuf* buf, uint32_t* out_size,
                               FMTLIBPdfEncHdl* enc, const char* restPath, const FmtLibPdfObjRef* obj);
int32_t FmtLibPdfSigAddDigest(FMTLIBPdfSignerParam_t* hdl, const uint8_t* bytes, int32_t length);
int32_t FmtLibPdfSigAddDigestFile(FMTLIBPdfSignerParam_t* hdl, const char* restPath);
// "D:YYYYMMDDHHmmSS+HH'mm'" into out (kFmtLibPdfSigDate characters).
int32_t FmtLibPdfSigConv2Date(const FmtLibPdfSigTime* time, char* out);
