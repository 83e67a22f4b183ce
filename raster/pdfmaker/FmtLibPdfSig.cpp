// The PDF maker's signature dictionary builder. Every dictionary byte goes through emit():
// counted, encrypted for its object, digested, copied into the caller's buffer or spilled.
#include "FmtLibPdfSig.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <new>

#include "FmtLibPdfDiag.h"

namespace {

enum : uint32_t { kCreated = 1, kReady = 2, kParamsSet = 3, kLowByte = 0xFF };

constexpr int kCryptPiece = 48;
constexpr int kHexPiece = 64;
constexpr int kByteRangeLine = 56;  // characters before its line end
constexpr int kLastHalfSize = 2 + kByteRangeLine + 1;
constexpr int kMaxZone = 2460;

// Where emitted bytes go: the caller's buffer (null: count only) with its spill file.
struct Sink {
    FmtLibPdfSigBuf* buf;
    FMTLIBPdfDiskParam* spill;
    uint32_t* outSize;
};

bool validRef(const FmtLibPdfObjRef* r) { return r != nullptr && r->objno >= 1 && r->genno >= 0; }

int32_t plain(const Sink& sink, const uint8_t* data, uint32_t length) {
    if (sink.buf == nullptr) return FmtLibPdfDiskWrite(sink.spill, data, int(length));
    if (*sink.outSize > sink.buf->size) {
        FmtLibPdfDiag("FmtLibPdfSignerPutDataMain() Internal buffer error\n");
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    const uint32_t room = sink.buf->size - *sink.outSize;
    const uint32_t n = length < room ? length : room;
    if (n) std::memcpy(sink.buf->pBuf + *sink.outSize, data, n);
    *sink.outSize += n;
    if (n == length) return FMTL_PDF_SIG_OK;
    if (sink.spill == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSignerPutDataMain() Internal buffer error\n");
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    if (FmtLibPdfDiskWrite(sink.spill, data + n, int(length - n)) != 0) {
        FmtLibPdfDiag("FmtLibPdfSignerPutDataMain() HDD write error\n");
        return FMTL_PDF_DISK_ERR_FILE;
    }
    return FMTL_PDF_SIG_OK;
}

int32_t digested(FMTLIBPdfSignerParam_t* h, const Sink& sink, const uint8_t* data, uint32_t length, bool digest) {
    if (int32_t rc = plain(sink, data, length)) return rc;
    if (digest && FmtLibPdfSigAddDigest(h, data, int32_t(length)) != 0) {
        FmtLibPdfDiag("FmtLibPdfSignerPutDataMain() FmtLibPdfSigAddDigest error.\n");
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    return FMTL_PDF_SIG_OK;
}

// Emits bytes; count is true for the size pass (sink.buf and sink.spill both null).
int32_t emit(FMTLIBPdfSignerParam_t* h, const Sink& sink, bool count, const void* bytes, uint32_t length,
             FMTLIBPdfEncHdl* enc, const FmtLibPdfObjRef* obj, bool encrypt, bool digest) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (count) {
        *sink.outSize += encrypt && enc != nullptr ? (length / 16 + 2) * 32 : length;
        return FMTL_PDF_SIG_OK;
    }
    if (!(encrypt && enc != nullptr)) return digested(h, sink, data, length, digest);
    if (!validRef(obj)) {
        FmtLibPdfDiag("FmtLibPdfSignerPutDataMain() Data error(ObjInfo).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    if (int32_t rc = FmtLibPdfEncEncryptStart(enc, obj, FMTL_PDF_ENC_STRING)) {
        FmtLibPdfDiag("FmtLibPdfSignerPutDataMain() Encryptor error(start).\n");
        return rc;
    }
    FmtLibPdfOutBuf out{kFmtLibPdfSigCrypt, 0, h->crypt};
    for (uint32_t done = 0; done < length;) {
        const uint32_t step = length - done < uint32_t(kCryptPiece) ? length - done : uint32_t(kCryptPiece);
        const int32_t n = FmtLibPdfEncEncryptProceed(enc, &out, data + done, int32_t(step));
        if (n < 0) return n;
        if (int32_t rc = digested(h, sink, h->crypt, uint32_t(n), digest)) return rc;
        done += step;
    }
    const int32_t n = FmtLibPdfEncEncryptEnd(enc, &out);
    if (n < 0) return n;
    return digested(h, sink, h->crypt, uint32_t(n), digest);
}

int32_t word(FMTLIBPdfSignerParam_t* h, const Sink& sink, bool count, const char* text, bool digest = false,
             FMTLIBPdfEncHdl* enc = nullptr, const FmtLibPdfObjRef* obj = nullptr) {
    return emit(h, sink, count, text, uint32_t(std::strlen(text)), enc, obj, enc != nullptr, digest);
}

// The spill rule of every Read: more while the spill file holds unread bytes, else done.
int32_t finishRead(FMTLIBPdfSignerParam_t* h, FMTLIBPdfDiskParam* spill, uint32_t doneBit, const char* who) {
    int left = 0;
    if (spill->status >= FMTL_PDF_DISK_WRITING && FmtLibPdfDiskGetSize(spill, &left) != 0) {
        FmtLibPdfDiag("%s HDD error.\n", who);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    if (left > 0) return FMTL_PDF_SIG_MORE;
    if (FmtLibPdfDiskDelete(spill) != 0) {
        FmtLibPdfDiag("%s DiskDelete err\n", who);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    h->status |= doneBit;
    return FMTL_PDF_SIG_OK;
}

// A later call: the next piece of what spilled.
int32_t nextPiece(FMTLIBPdfSignerParam_t* h, FmtLibPdfSigBuf* buf, uint32_t* outSize, FMTLIBPdfDiskParam* spill,
                  uint32_t doneBit, const char* who) {
    const int32_t n = FmtLibPdfDiskRead(spill, buf->pBuf, int(buf->size));
    if (n < 0) return n;
    *outSize = uint32_t(n);
    return finishRead(h, spill, doneBit, who);
}

bool spilled(FMTLIBPdfDiskParam* spill) { return spill->status == FMTL_PDF_DISK_READING; }

void clearDisk(FMTLIBPdfSignerParam_t* h) {
    for (FMTLIBPdfDiskParam* f : {h->fieldFile, h->annotFile, h->sigFile})
        if (f->status >= FMTL_PDF_DISK_CLOSED) FmtLibPdfDiskDelete(f);
    if (h->readFile->status >= FMTL_PDF_DISK_WRITING) FmtLibPdfDiskClose(h->readFile);
}

void resetInfo(FMTLIBPdfSignerParam_t* h) {
    clearDisk(h);
    // A session dropped here gives its slot back, so that abandoned tasks do not stop signing.
    if (h->session >= 0) SecFmtAbandonPKCS7SignedData(h->session);
    h->session = -1;
    std::memset(h->issuer, 0, sizeof h->issuer);
    std::memset(h->serial, 0, sizeof h->serial);
    h->select = FmtLibPdfCertSelect{};
    h->pair = FmtLibPdfIssuerAndSerial{h->issuer, h->serial};
    std::memset(h->date, 0, sizeof h->date);
    std::memset(h->line, 0, sizeof h->line);
    std::memset(h->signedData, 0, kZoviRuvMaxSignedData);
    std::memset(h->crypt, 0, sizeof h->crypt);
    std::memset(h->lastHalf, 0, sizeof h->lastHalf);
    h->typeOfSignature = h->typeOfTimestamp = 0;
    h->lastHalfLength = h->total = h->reservedHex = h->anterior = h->padding = 0;
    h->start1 = h->length1 = h->start2 = h->length2 = 0;
    h->status = kReady;
}

int32_t setParam(FMTLIBPdfSignerParam_t* h, const FmtLibPdfSigParam& p, int32_t tib, const FmtLibPdfSigTime* time) {
    if (p.type_of_signature == 0) {
        h->status = kParamsSet;
        return FMTL_PDF_SIG_OK;
    }
    if (p.type_of_signature > 2) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam(type_of_signature) invalid error.\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    if (p.certificate == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam() Data error(sig_param->certificate).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    h->typeOfSignature = p.type_of_signature;
    if (p.type_of_signature == 2) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam(type_of_signature) sorry... MDP is not implemented.\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    if (p.type_of_timestamp > 1) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam(type_of_timestamp) invalid error.\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    h->typeOfTimestamp = p.type_of_timestamp;
    if (p.type_of_timestamp == 1) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam(type_of_timestamp) sorry... TimeStamp is not implemented.\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    const FmtLibPdfCertSelect& c = *p.certificate;
    if (c.type != 1 && c.type != 2) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam(certificate) invalid type error.\n");
        return FMTL_PDF_SIG_ERR_CERT;
    }
    if (c.certNum == 0 || c.certNum > 1) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam(certificate) invalid certNum error.\n");
        return FMTL_PDF_SIG_ERR_CERT;
    }
    h->select = c;
    if (c.type == 1) {
        if (c.index == nullptr) {
            FmtLibPdfDiag("FmtLibPdfSigSetParam(certificate) invalid index error.\n");
            return FMTL_PDF_SIG_ERR_CERT;
        }
        if (c.certNum == 1) h->select.indexCopy = c.index[0];
        h->select.index = &h->select.indexCopy;
        if (tib == 0) {
            FmtLibPdfDiag("FmtLibPdfSigSetParam(certificate) invalid tib error.\n");
            return FMTL_PDF_SIG_ERR_CERT;
        }
        h->select.tib = tib;
        h->select.issuerAndSerial = nullptr;
    } else {
        if (c.issuerAndSerial == nullptr) {
            FmtLibPdfDiag("FmtLibPdfSigSetParam(certificate) invalid issuerAndSerial error(NULL).\n");
            return FMTL_PDF_SIG_ERR_CERT;
        }
        if (c.issuerAndSerial->issuer == nullptr || c.issuerAndSerial->serial == nullptr) {
            FmtLibPdfDiag("FmtLibPdfSigSetParam(certificate) invalid issuerAndSerial error.\n");
            return FMTL_PDF_SIG_ERR_CERT;
        }
        // Read as 255-byte fields, ended within them.
        strncpy(h->issuer, c.issuerAndSerial->issuer, kFmtLibPdfSigText);
        strncpy(h->serial, c.issuerAndSerial->serial, kFmtLibPdfSigText);
        h->issuer[kFmtLibPdfSigText] = h->serial[kFmtLibPdfSigText] = 0;
        h->pair = FmtLibPdfIssuerAndSerial{h->issuer, h->serial};
        h->select.issuerAndSerial = &h->pair;
    }
    const int32_t size = SecFmtGetPKCS7SignedDataSize(&h->select, kZoviRuvFormat, 1, 0, 0);
    if (size < 0) {
        FmtLibPdfDiag("FmtLibPdfSigCreatePKCS7() ZoviRuv SecFmtGetPKCS7SignedDataSize error. Size = %d\n", size);
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    if (size > kZoviRuvMaxSignedData) {
        FmtLibPdfDiag("FmtLibPdfSigCreatePKCS7() Data size is too large!\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    h->reservedHex = 2 * size;
    h->session = SecFmtStartPKCS7SignedData(&h->select, kZoviRuvFormat, 1);
    if (h->session < 0) {
        h->session = -1;
        FmtLibPdfDiag("FmtLibPdfSigSetParam() ZoviRuv SecFmtStartPKCS7SignedData error.\n");
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    // A parameter set refused after the session opened does not keep it.
    int32_t rc = FMTL_PDF_SIG_OK;
    if (time == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam() Data error(time).\n");
        rc = FMTL_PDF_SIG_ERR_ARG;
    } else if ((rc = FmtLibPdfSigConv2Date(time, h->date)) != 0) {
        FmtLibPdfDiag("FmtLibPdfSigSetParam() Date error.\n");
    }
    if (rc != 0) {
        SecFmtAbandonPKCS7SignedData(h->session);
        h->session = -1;
        return rc;
    }
    h->status = kParamsSet;
    return FMTL_PDF_SIG_OK;
}

int32_t anteriorHalf(FMTLIBPdfSignerParam_t* h, const Sink& sink, bool count, FMTLIBPdfEncHdl* enc,
                     const FmtLibPdfObjRef* obj) {
    int32_t rc = FMTL_PDF_SIG_OK;
    for (const char* text : {"/Filter /ZNTO.TZ.PPKMS\n", "/SubFilter /adbe.pkcs7.sha1\n", "/Type /Sig\n", "/Name("})
        if (rc == 0) rc = word(h, sink, count, text, true);
    if (rc == 0) rc = emit(h, sink, count, "", 0, enc, obj, enc != nullptr, true);
    if (rc == 0) rc = word(h, sink, count, ")\n", true);
    if (rc == 0) rc = word(h, sink, count, "/M(", true);
    if (rc == 0) rc = word(h, sink, count, h->date, true, enc, obj);
    if (rc == 0) rc = word(h, sink, count, ")\n", true);
    if (rc == 0) rc = word(h, sink, count, "/Contents", true);
    if (rc == 0) rc = word(h, sink, count, "<", false);
    return rc;
}

int32_t createPKCS7(FMTLIBPdfSignerParam_t* h, const Sink& sink, bool count) {
    if (count) {
        *sink.outSize += uint32_t(h->reservedHex);
        return FMTL_PDF_SIG_OK;
    }
    std::memset(h->signedData, 0, kZoviRuvMaxSignedData);
    const int32_t rc = SecFmtEndPKCS7SignedData(h->session, h->signedData);
    h->session = -1;
    if (rc < 0) {
        FmtLibPdfDiag("FmtLibPdfSigCreatePKCS7() ZoviRuv SecFmtEndPKCS7SignedData error\n");
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    static const char digits[] = "0123456789abcdef";
    char hex[2 * kHexPiece];
    for (int32_t at = 0; at < h->reservedHex / 2; at += kHexPiece) {
        const int32_t n = h->reservedHex / 2 - at < kHexPiece ? h->reservedHex / 2 - at : kHexPiece;
        for (int32_t i = 0; i < n; ++i) {
            hex[2 * i] = digits[h->signedData[at + i] >> 4];
            hex[2 * i + 1] = digits[h->signedData[at + i] & 15];
        }
        if (int32_t e = plain(sink, reinterpret_cast<uint8_t*>(hex), uint32_t(2 * n))) return e;
    }
    return FMTL_PDF_SIG_OK;
}

// ">" and "\n" and the /ByteRange line into the last-half buffer, the latter two digested
// unless only counting.
int32_t lastHalf(FMTLIBPdfSignerParam_t* h, bool count, const char* restPath) {
    h->start2 = h->reservedHex + h->start1 + h->length1 + 2;
    h->length2 = h->padding + kLastHalfSize - 1;
    if (!count && restPath != nullptr) {
        if (FmtLibPdfDiskOpen(h->readFile, restPath) != 0) {
            FmtLibPdfDiag("FmtLibPdfSigCreateLastHalf() DiskOpen err\n");
            return FMTL_PDF_DISK_ERR_FILE;
        }
        int size = 0;
        if (FmtLibPdfDiskGetSize(h->readFile, &size) != 0) {
            FmtLibPdfDiag("FmtLibPdfSigCreateLastHalf() DiskGetSize err\n");
            return FMTL_PDF_DISK_ERR_FILE;
        }
        h->length2 += size;
    }
    const int n = std::snprintf(h->line, sizeof h->line, "/ByteRange [%d %d %d %d]", h->start1, h->length1, h->start2,
                                h->length2);
    if (n < 0 || n > kByteRangeLine) {
        FmtLibPdfDiag("FmtLibPdfSigCreateLastHalf() sprintf error\n");
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    std::memset(h->line + n, ' ', size_t(kByteRangeLine - n));
    h->line[kByteRangeLine] = '\n';
    h->lastHalf[0] = '>';
    h->lastHalf[1] = '\n';
    std::memcpy(h->lastHalf + 2, h->line, kByteRangeLine + 1);
    h->lastHalfLength = kLastHalfSize;
    if (count) return FMTL_PDF_SIG_OK;
    if (FmtLibPdfSigAddDigest(h, reinterpret_cast<uint8_t*>(h->lastHalf + 1), kLastHalfSize - 1) != 0)
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    return FMTL_PDF_SIG_OK;
}

// padding - 1 spaces and a line end, digested or emitted.
int32_t spaces(FMTLIBPdfSignerParam_t* h, const Sink* sink) {
    if (h->padding == 0) return FMTL_PDF_SIG_OK;
    char blanks[kFmtLibPdfSigLine];
    std::memset(blanks, ' ', sizeof blanks);
    for (int32_t left = h->padding - 1; left > 0;) {
        const int32_t n = left < kFmtLibPdfSigLine ? left : kFmtLibPdfSigLine;
        const int32_t rc = sink != nullptr ? plain(*sink, reinterpret_cast<uint8_t*>(blanks), uint32_t(n))
                                           : FmtLibPdfSigAddDigest(h, reinterpret_cast<uint8_t*>(blanks), n);
        if (rc != 0) return rc;
        left -= n;
    }
    const uint8_t end = '\n';
    return sink != nullptr ? plain(*sink, &end, 1) : FmtLibPdfSigAddDigest(h, &end, 1);
}

template <class T>
bool givenBuffer(T* buf) {
    return buf != nullptr && buf->pBuf != nullptr;
}

}  // namespace

int32_t FmtLibPdfSigCreate(FMTLIBPdfSignerParam_t** out) {
    if (out == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigCreate() Data error(hdl).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    auto* h = new (std::nothrow) FMTLIBPdfSignerParam_t{};
    uint8_t* data = new (std::nothrow) uint8_t[kZoviRuvMaxSignedData]();
    if (h == nullptr || data == nullptr) {
        delete h;
        delete[] data;
        FmtLibPdfDiag("FmtLibPdfSigCreate() malloc() error(FMTLIBPdfSignerParam_t).\n");
        return FMTL_PDF_SIG_ERR_ALLOC;
    }
    h->signedData = data;
    for (FMTLIBPdfDiskParam** f : {&h->fieldFile, &h->annotFile, &h->sigFile, &h->readFile}) {
        if (int32_t rc = FmtLibPdfDiskInit(f)) {
            FmtLibPdfDiag("FmtLibPdfSigCreate() HDD error.\n");
            FmtLibPdfSigDestroy(h);
            return rc;
        }
    }
    h->issuerPointer = h->issuer;
    h->serialPointer = h->serial;
    h->pair = FmtLibPdfIssuerAndSerial{h->issuer, h->serial};
    h->session = -1;
    h->status = kCreated;
    *out = h;
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigDiskInit(FMTLIBPdfSignerParam_t* hdl, int number, const char* directory) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigDiskInit() Data error(hdl).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    if ((hdl->status & kLowByte) != kCreated) {
        FmtLibPdfDiag("FmtLibPdfSigDiskInit() Status error.\n");
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    const struct {
        FMTLIBPdfDiskParam* file;
        const char* suffix;
        const char* message;
    } files[] = {
        {hdl->fieldFile, "fmtl_pdf_signerfield.tmp", "FmtLibPdfSigDiskInit(field) HDD error.\n"},
        {hdl->annotFile, "fmtl_pdf_signerannot.tmp", "FmtLibPdfSigDiskInit(annot)  HDD error.\n"},
        {hdl->sigFile, "fmtl_pdf_signersig.tmp", "FmtLibPdfSigDiskInit(sig) HDD error.\n"},
        {hdl->readFile, "fmtl_pdf_signerread.tmp", "FmtLibPdfSigDiskInit(read) HDD error.\n"},
    };
    for (const auto& f : files) {
        if (int32_t rc = FmtLibPdfDiskSetParam(f.file, number, directory, f.suffix)) {
            FmtLibPdfDiag("%s", f.message);
            return rc;
        }
    }
    clearDisk(hdl);
    hdl->status = kReady;
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigDestroy(FMTLIBPdfSignerParam_t* hdl) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigDestroy() Data error(hdl).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    if (hdl->session >= 0) SecFmtAbandonPKCS7SignedData(hdl->session);
    for (FMTLIBPdfDiskParam* f : {hdl->fieldFile, hdl->annotFile, hdl->sigFile, hdl->readFile}) {
        if (f == nullptr) continue;
        if (f != hdl->readFile && f->status >= FMTL_PDF_DISK_CLOSED) FmtLibPdfDiskDelete(f);
        if (f == hdl->readFile) FmtLibPdfDiskClose(f);
        FmtLibPdfDiskEnd(f);
    }
    delete[] hdl->signedData;
    delete hdl;
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigInitInfo(FMTLIBPdfSignerParam_t* hdl, const FmtLibPdfSigParam* sig_param, int32_t tib,
                             const FmtLibPdfSigTime* time) {
    if (hdl == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigInitInfo() Data error(hdl).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    if (sig_param == nullptr) {
        FmtLibPdfDiag("FmtLibPdfSigInitInfo() Data error(sig_param).\n");
        return FMTL_PDF_SIG_ERR_ARG;
    }
    const uint32_t low = hdl->status & kLowByte;
    if (low != kReady && low != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfSigInitInfo() Status error.\n");
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    resetInfo(hdl);
    if (int32_t rc = setParam(hdl, *sig_param, tib, time)) {
        FmtLibPdfDiag("FmtLibPdfSigInitInfo() SetInfo error.\n");
        return rc;
    }
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigCancel(FMTLIBPdfSignerParam_t* hdl) {
    if (hdl == nullptr) return FMTL_PDF_SIG_ERR_ARG;
    const uint32_t low = hdl->status & kLowByte;
    if (low != kReady && low != kParamsSet) {
        FmtLibPdfDiag("FmtLibPdfSigCancel() Status error.\n");
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    if (hdl->session >= 0) {
        if (SecFmtEndPKCS7SignedData(hdl->session, hdl->signedData) < 0) {
            FmtLibPdfDiag("FmtLibPdfSigCancel() ZoviRuv SecFmtEndPKCS7SignedData error\n");
            return FMTL_PDF_SIG_ERR_ZOVIRUV;
        }
        hdl->session = -1;
    }
    resetInfo(hdl);
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigReadFieldDic(FMTLIBPdfSignerParam_t* hdl, FmtLibPdfSigBuf* buf, uint32_t* out_size,
                                 FMTLIBPdfEncHdl* enc, const FmtLibPdfObjRef* fieldArray, const FmtLibPdfObjRef* obj) {
    const char* who = "FmtLibPdfSigReadFieldDic()";
    if (hdl == nullptr) return FmtLibPdfDiag("%s Data error(sighdl).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (buf == nullptr) return FmtLibPdfDiag("%s Data error(buf).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (buf->pBuf == nullptr) return FmtLibPdfDiag("%s Data error(buf->pBuf).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (out_size == nullptr) return FmtLibPdfDiag("%s Data error(out_size).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (!validRef(fieldArray)) return FmtLibPdfDiag("%s Data error(FieldArrayObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (enc != nullptr && !validRef(obj)) return FmtLibPdfDiag("%s Data error(ObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if ((hdl->status & kLowByte) != kParamsSet) return FmtLibPdfDiag("%s Status error.\n", who), FMTL_PDF_SIG_ERR_STATUS;
    if (hdl->status & FMTL_PDF_SIG_FIELD_DONE) {
        FmtLibPdfDiag("%s Status error. Already Read This Dictionary!\n", who);
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    *out_size = 0;
    if (spilled(hdl->fieldFile)) return nextPiece(hdl, buf, out_size, hdl->fieldFile, FMTL_PDF_SIG_FIELD_DONE, who);
    const Sink sink{buf, hdl->fieldFile, out_size};
    std::snprintf(hdl->line, sizeof hdl->line, "/Fields %d %d R\n", fieldArray->objno, fieldArray->genno);
    int32_t rc = word(hdl, sink, false, hdl->line);
    if (rc == 0) rc = word(hdl, sink, false, "/DA(");
    if (rc == 0) rc = word(hdl, sink, false, "/Helv 0 Tf 0 g ", false, enc, obj);
    for (const char* text : {")\n", "/DR <<\n", "/Font <<\n", "/Helv <</Subtype/Type1/Name/Helv/BaseFont/Helvetica/Type/Font>>\n",
                             "/ZaDb <</Subtype/Type1/Name/ZaDb/BaseFont/ZapfDingbats/Type/Font>>\n", ">>\n", ">>\n",
                             "/SigFlags 3\n"})
        if (rc == 0) rc = word(hdl, sink, false, text);
    if (rc != 0) return rc;
    if (hdl->fieldFile->status == FMTL_PDF_DISK_WRITING) {
        char none;
        FmtLibPdfDiskRead(hdl->fieldFile, &none, 0);  // switches it to reading from its start
    }
    return finishRead(hdl, hdl->fieldFile, FMTL_PDF_SIG_FIELD_DONE, who);
}

int32_t FmtLibPdfSigReadAnnotDic(FMTLIBPdfSignerParam_t* hdl, FmtLibPdfSigBuf* buf, uint32_t* out_size,
                                 FMTLIBPdfEncHdl* enc, const FmtLibPdfObjRef* page, const FmtLibPdfObjRef* value,
                                 const FmtLibPdfObjRef* appearance, const FmtLibPdfSigRect* rect,
                                 const FmtLibPdfObjRef* obj) {
    const char* who = "FmtLibPdfSigReadAnnotDic()";
    if (hdl == nullptr) return FmtLibPdfDiag("%s Data error(sighdl).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (!givenBuffer(buf)) return FMTL_PDF_SIG_ERR_ARG;
    if (out_size == nullptr) return FmtLibPdfDiag("%s Data error(out_size).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (!validRef(page)) return FmtLibPdfDiag("%s Data error(PageObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (!validRef(value)) return FmtLibPdfDiag("%s Data error(ValueObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (rect == nullptr) return FmtLibPdfDiag("%s Data error(rectangle).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (enc != nullptr && !validRef(obj)) return FmtLibPdfDiag("%s Data error(ObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if ((hdl->status & kLowByte) != kParamsSet) return FmtLibPdfDiag("%s Status error.\n", who), FMTL_PDF_SIG_ERR_STATUS;
    if (hdl->status & FMTL_PDF_SIG_ANNOT_DONE) {
        FmtLibPdfDiag("%s Status error. Already Read This Dictionary!\n", who);
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    *out_size = 0;
    if (spilled(hdl->annotFile)) return nextPiece(hdl, buf, out_size, hdl->annotFile, FMTL_PDF_SIG_ANNOT_DONE, who);
    const bool shown = (rect->x2 - rect->x1 != 0 || rect->y2 - rect->y1 != 0) && appearance != nullptr &&
                       appearance->objno != 0;
    if (shown && (appearance->objno < 0 || appearance->genno < 0)) {
        FmtLibPdfDiag("%s Data error(AppeaObjInfo).\n", who);
        return FMTL_PDF_SIG_ERR_ARG;
    }
    const Sink sink{buf, hdl->annotFile, out_size};
    int32_t rc = word(hdl, sink, false, "/Type /Annot\n/Subtype /Widget\n/F 132\n");
    std::snprintf(hdl->line, sizeof hdl->line, "/Rect [ %.2f %.2f %.2f %.2f ]\n", rect->x1, rect->y1, rect->x2, rect->y2);
    if (rc == 0) rc = word(hdl, sink, false, hdl->line);
    std::snprintf(hdl->line, sizeof hdl->line, "/FT /Sig\n/P %d %d R\n/T(", page->objno, page->genno);
    if (rc == 0) rc = word(hdl, sink, false, hdl->line);
    if (rc == 0) rc = word(hdl, sink, false, "Signature1", false, enc, obj);
    std::snprintf(hdl->line, sizeof hdl->line, ")\n/V %d %d R\n/MK <<>>\n", value->objno, value->genno);
    if (rc == 0) rc = word(hdl, sink, false, hdl->line);
    if (shown) {
        if (rc == 0) rc = word(hdl, sink, false, "/DA(");
        if (rc == 0) rc = word(hdl, sink, false, "/Helv 0 Tf 0 g ", false, enc, obj);
        std::snprintf(hdl->line, sizeof hdl->line, ")\n/AP<<\n/N %d %d R\n>>\n", appearance->objno, appearance->genno);
        if (rc == 0) rc = word(hdl, sink, false, hdl->line);
    }
    if (rc != 0) return rc;
    if (hdl->annotFile->status == FMTL_PDF_DISK_WRITING) {
        char none;
        FmtLibPdfDiskRead(hdl->annotFile, &none, 0);
    }
    return finishRead(hdl, hdl->annotFile, FMTL_PDF_SIG_ANNOT_DONE, who);
}

int32_t FmtLibPdfSigGetSigDicSize(FMTLIBPdfSignerParam_t* hdl, uint32_t* size, FMTLIBPdfEncHdl* enc,
                                  const FmtLibPdfObjRef* obj) {
    const char* who = "FmtLibPdfSigGetSigDicSize()";
    if (hdl == nullptr) return FmtLibPdfDiag("%s Data error(sighdl).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (size == nullptr) return FmtLibPdfDiag("%s Data error(size).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (enc != nullptr && !validRef(obj)) return FmtLibPdfDiag("%s Data error(ObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if ((hdl->status & kLowByte) != kParamsSet) return FmtLibPdfDiag("%s Status error.\n", who), FMTL_PDF_SIG_ERR_STATUS;
    uint32_t n = 0;
    const Sink sink{nullptr, nullptr, &n};
    if (anteriorHalf(hdl, sink, true, enc, obj) != 0) {
        FmtLibPdfDiag("%s CreateAnteriorHalf error.\n", who);
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    hdl->anterior = int32_t(n);
    createPKCS7(hdl, sink, true);
    if (lastHalf(hdl, true, nullptr) != 0) {
        FmtLibPdfDiag("%s CreateLastHalf error.\n", who);
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    *size = n + uint32_t(kLastHalfSize);
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigReadSigDic(FMTLIBPdfSignerParam_t* hdl, FmtLibPdfSigBuf* buf, uint32_t* out_size,
                               FMTLIBPdfEncHdl* enc, const char* restPath, const FmtLibPdfObjRef* obj) {
    const char* who = "FmtLibPdfSigReadSigDic()";
    if (hdl == nullptr) return FmtLibPdfDiag("%s Data error(sighdl).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (!givenBuffer(buf)) return FMTL_PDF_SIG_ERR_ARG;
    if (out_size == nullptr) return FmtLibPdfDiag("%s Data error(out_size).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if ((hdl->status & kLowByte) != kParamsSet || hdl->typeOfSignature == 0) {
        FmtLibPdfDiag(" %s Status error.\n", who);
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    if (hdl->status & FMTL_PDF_SIG_DIC_DONE) {
        FmtLibPdfDiag("%s Status error. Already Read This Dictionary!\n", who);
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    *out_size = 0;
    if (spilled(hdl->sigFile)) return nextPiece(hdl, buf, out_size, hdl->sigFile, FMTL_PDF_SIG_DIC_DONE, who);
    if (restPath == nullptr) return FmtLibPdfDiag("%s Data error(filePath).\n", who), FMTL_PDF_SIG_ERR_ARG;
    if (enc != nullptr && !validRef(obj)) return FmtLibPdfDiag("%s Data error(ObjInfo).\n", who), FMTL_PDF_SIG_ERR_ARG;
    const Sink sink{buf, hdl->sigFile, out_size};
    const uint32_t spilledBefore = *out_size;
    if (anteriorHalf(hdl, sink, false, enc, obj) != 0) {
        FmtLibPdfDiag("%s CreateAnteriorHalf error.\n", who);
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    int spill = 0;
    if (hdl->sigFile->status == FMTL_PDF_DISK_WRITING) FmtLibPdfDiskGetSize(hdl->sigFile, &spill);
    const int32_t actual = int32_t(*out_size - spilledBefore) + spill;
    if (actual > hdl->anterior) {
        FmtLibPdfDiag("%s Internal error.\n", who);
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    hdl->padding = hdl->anterior - actual;
    hdl->start1 = 0;
    hdl->length1 = hdl->total;
    if (lastHalf(hdl, false, restPath) != 0) {
        FmtLibPdfDiag("%s CreateLastHalf error.\n", who);
        return FMTL_PDF_DISK_ERR_FILE;
    }
    if (spaces(hdl, nullptr) != 0) {
        FmtLibPdfDiag("%s FmtLibPdfSigAddDigest error.\n", who);
        FmtLibPdfDiag("%s SpaceAddDigest error.\n", who);
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    if (FmtLibPdfSigAddDigestFile(hdl, restPath) != 0) {
        FmtLibPdfDiag("%s AddDigestFile error.\n", who);
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    if (int32_t rc = createPKCS7(hdl, sink, false)) {
        FmtLibPdfDiag("%s CreatePKCS7 error.\n", who);
        return rc;
    }
    if (plain(sink, reinterpret_cast<uint8_t*>(hdl->lastHalf), uint32_t(hdl->lastHalfLength)) != 0) {
        FmtLibPdfDiag("%s PutData error.\n", who);
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    if (spaces(hdl, &sink) != 0) {
        FmtLibPdfDiag("%s SpaceAddData error.\n", who);
        return FMTL_PDF_SIG_ERR_SIZE;
    }
    if (hdl->sigFile->status == FMTL_PDF_DISK_WRITING) {
        char none;
        FmtLibPdfDiskRead(hdl->sigFile, &none, 0);  // switches it to reading from its start
    }
    return finishRead(hdl, hdl->sigFile, FMTL_PDF_SIG_DIC_DONE, who);
}

int32_t FmtLibPdfSigAddDigest(FMTLIBPdfSignerParam_t* hdl, const uint8_t* bytes, int32_t length) {
    if (hdl == nullptr) return FmtLibPdfDiag("FmtLibPdfSigAddDigest() Data error(hdl).\n"), FMTL_PDF_SIG_ERR_ARG;
    if (bytes == nullptr && length > 0)
        return FmtLibPdfDiag("FmtLibPdfSigAddDigest() Data error(buf).\n"), FMTL_PDF_SIG_ERR_ARG;
    if ((hdl->status & kLowByte) != kParamsSet)
        return FmtLibPdfDiag("FmtLibPdfSigAddDigest() Status error.\n"), FMTL_PDF_SIG_ERR_STATUS;
    // Once the signature is made (its session ended) the digest is closed.
    if ((hdl->status & FMTL_PDF_SIG_DIC_DONE) || (hdl->typeOfSignature != 0 && hdl->session < 0)) {
        FmtLibPdfDiag("FmtLibPdfSigAddDigest() Status error. Already Read Signature Dictionary!\n");
        return FMTL_PDF_SIG_ERR_STATUS;
    }
    if (length <= 0 || hdl->typeOfSignature == 0) return FMTL_PDF_SIG_OK;
    hdl->total += length;
    const FmtLibPdfZoviRuvData data{bytes, length};
    if (SecFmtProceedPKCS7SignedData(hdl->session, &data) < 0) {
        FmtLibPdfDiag("FmtLibPdfSigAddDigest() ZoviRuv SecFmtProceedPKCS7SignedData error.\n");
        return FMTL_PDF_SIG_ERR_ZOVIRUV;
    }
    return FMTL_PDF_SIG_OK;
}

int32_t FmtLibPdfSigAddDigestFile(FMTLIBPdfSignerParam_t* hdl, const char* restPath) {
    if (hdl == nullptr) return FmtLibPdfDiag("FmtLibPdfSigAddDigestFile() Data error(hdl).\n"), FMTL_PDF_SIG_ERR_ARG;
    if (restPath == nullptr || restPath[0] == 0)
        return FmtLibPdfDiag("FmtLibPdfSigAddDigestFile() Data error(filePath).\n"), FMTL_PDF_SIG_ERR_ARG;
    for (;;) {
        const int32_t n = FmtLibPdfDiskRead(hdl->readFile, hdl->signedData, kZoviRuvMaxSignedData);
        if (n < 0) return n;
        if (n == 0) break;
        if (FmtLibPdfSigAddDigest(hdl, hdl->signedData, n) != 0) {
            FmtLibPdfDiag("FmtLibPdfSigAddDigestFile() FmtLibPdfSigAddDigest error.\n");
            return FMTL_PDF_SIG_ERR_ZOVIRUV;
        }
    }
    return FmtLibPdfDiskClose(hdl->readFile);
}

int32_t FmtLibPdfSigConv2Date(const FmtLibPdfSigTime* time, char* out) {
    if (time == nullptr) return FmtLibPdfDiag("FmtLibPdfSigConv2Date() Data error(time).\n"), FMTL_PDF_SIG_ERR_ARG;
    if (out == nullptr) return FmtLibPdfDiag("FmtLibPdfSigConv2Date() Data error(out_data).\n"), FMTL_PDF_SIG_ERR_ARG;
    const int32_t zone = time->timezone;
    if (zone < -kMaxZone || zone > kMaxZone) {
        FmtLibPdfDiag("FmtLibPdfSigConv2Date() Data error(time->timezone).\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    const time_t t = time_t(time->time) + time_t(zone) * 60;
    struct tm st {};
    const struct tm* local = std::localtime(&t);
    if (local != nullptr) st = *local;
    if (local == nullptr || st.tm_mon < 0 || st.tm_mon > 11 || st.tm_mday < 1 || st.tm_mday > 31 || st.tm_hour < 0 ||
        st.tm_hour > 23 || st.tm_min < 0 || st.tm_min > 59 || st.tm_sec < 0 || st.tm_sec > 61 || st.tm_wday < 0 ||
        st.tm_wday > 6 || st.tm_yday < 0 || st.tm_yday > 365) {
        FmtLibPdfDiag("FmtLibPdfSigConv2Date() Data error(t_st).\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    const int magnitude = zone < 0 ? -zone : zone;
    const int year = st.tm_year + 1900;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "D:%4d%02d%02d%02d%02d%02d%c%02d'%02d'", year, st.tm_mon + 1,
                                st.tm_mday, st.tm_hour, st.tm_min, st.tm_sec, zone < 0 ? '-' : '+', magnitude / 60,
                                magnitude % 60);
    if (n != kFmtLibPdfSigDate - 1) {  // a year of other than four digits
        FmtLibPdfDiag("FmtLibPdfSigConv2Date() Data error(t_st).\n");
        return FMTL_PDF_SIG_ERR_TYPE;
    }
    std::memcpy(out, text, kFmtLibPdfSigDate);
    return FMTL_PDF_SIG_OK;
}
