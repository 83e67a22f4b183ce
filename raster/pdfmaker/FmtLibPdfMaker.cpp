// The PDF maker's document writer: header, information, catalogue, page tree, /Encrypt object,
// cross-reference table and trailer, and the one output path of every byte.
#include "FmtLibPdfMaker.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "FmtLibPdfDiag.h"
#include "FmtLibPdfMakerText.h"

namespace {

constexpr int32_t kMaxFileSize = 2147483647;
constexpr int kCatalogNo = 2;
constexpr int kPagesNo = 3;
constexpr int kInfoNo = 1;

int32_t freeRoom(const FmtLibPdfOutBuf* b) { return b->size - b->fill; }

// Reads what the spill file holds of one block back into the table, the whole block or fail.
int32_t readBlock(FmtLibPdfMakerParam* p, int entries) {
    auto* bytes = reinterpret_cast<uint8_t*>(p->object.xrefTbl);
    const int want = entries * 4;
    int got = 0;
    while (got < want) {
        const int32_t n = FmtLibPdfDiskRead(p->object.xrefFile, bytes + got, want - got);
        if (n <= 0) {
            FmtLibPdfDiag("FmtLibPdfMakerFileXref() HDD Error(read = %d, want = %d)\n", got, want);
            return n < 0 ? n : FMTL_PDF_MAKER_ERR_MEMORY;
        }
        got += n;
    }
    return FMTL_PDF_MAKER_OK;
}

}  // namespace

int32_t FmtLibPdfMakerDataError(const char* function, const char* what) {
    FmtLibPdfDiag("%s() Data error(%s).\n", function, what);
    return FMTL_PDF_MAKER_ERR_DATA;
}

bool FmtLibPdfMakerImageOpen(const FmtLibPdfMakerParam* p) { return p->image.status == 1 || p->image.status == 2; }

int32_t FmtLibPdfMakerImageOpenError(const char* function, const FmtLibPdfMakerParam* p) {
    FmtLibPdfDiag("%s() Sequence(Image status = %d).\n", function, p->image.status);
    return FMTL_PDF_MAKER_ERR_SEQUENCE;
}

int32_t FmtLibPdfMakerEmit(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(p->line, sizeof p->line, format, args);
    va_end(args);
    return FmtLibPdfMakerPutWordMain(p, b, p->line, 0, 0, 0, 0) == 0 ? 0 : FMTL_PDF_MAKER_ERR_OUTPUT;
}

int32_t FmtLibPdfMakerEmitStream(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t objno, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(p->line, sizeof p->line, format, args);
    va_end(args);
    return FmtLibPdfMakerPutWordMain(p, b, p->line, objno, FMTL_PDF_ENC_STREAM_IMAGE, 1, 1) == 0
               ? 0
               : FMTL_PDF_MAKER_ERR_OUTPUT;
}

int32_t FmtLibPdfMakerEndStream(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t objno) {
    static const uint8_t none = 0;
    return FmtLibPdfMakerPutDataMain(p, b, &none, 0, objno, FMTL_PDF_ENC_STREAM_IMAGE, 0, 1) == 0
               ? 0
               : FMTL_PDF_MAKER_ERR_OUTPUT;
}

int32_t FmtLibPdfMakerInit(FmtLibPdfMakerParam* pparam, uint16_t max_pages) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerInit", "pparam");
    if (max_pages < 1 || max_pages > kFmtLibPdfMaxPages) {
        FmtLibPdfDiag("FmtLibPdfMakerInit() Data error(max_pages = %d).\n", max_pages);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    std::memset(pparam, 0, sizeof *pparam);
    pparam->resume = -1;
    pparam->page.maxPages = max_pages;
    auto fail = [pparam](const char* message, int32_t rc) {
        FmtLibPdfDiag("%s", message);
        FmtLibPdfMakerEnd(pparam);
        return rc;
    };
    pparam->object.xrefTbl = static_cast<uint32_t*>(std::calloc(kFmtLibPdfXrefBlock, sizeof(uint32_t)));
    if (pparam->object.xrefTbl == nullptr)
        return fail("FmtLibPdfMakerInit() malloc() error(Maker object.xref_tbl).\n", FMTL_PDF_MAKER_ERR_MEMORY);
    pparam->page.objnoTbl = static_cast<int32_t*>(std::calloc(max_pages, sizeof(int32_t)));
    if (pparam->page.objnoTbl == nullptr)
        return fail("FmtLibPdfMakerInit() malloc() error(Maker page.objno_tbl).\n", FMTL_PDF_MAKER_ERR_MEMORY);
    pparam->image.paramTbl =
        static_cast<FmtLibPdfMakerImageEntry*>(std::calloc(kFmtLibPdfMaxImages, sizeof(FmtLibPdfMakerImageEntry)));
    if (pparam->image.paramTbl == nullptr)
        return fail("FmtLibPdfMakerInit() malloc() error(Maker image.param_tbl).\n", FMTL_PDF_MAKER_ERR_MEMORY);
    for (FMTLIBPdfDiskParam** disk : {&pparam->object.xrefFile, &pparam->sig.signFile, &pparam->sig.appeaFile}) {
        if (int32_t rc = FmtLibPdfDiskInit(disk)) return fail("FmtLibPdfMakerInit() HDD error.\n", rc);
    }
    if (int32_t rc = FmtLibPdfEncCreate(&pparam->enc.hdl))
        return fail("FmtLibPdfMakerInit() FmtLibPdfEncCreate error.\n", rc);
    if (int32_t rc = FmtLibPdfSigCreate(&pparam->sig.hdl))
        return fail("FmtLibPdfMakerInit() FmtLibPdfSigCreate error.\n", rc);
    pparam->enc.dicNo = -1;
    pparam->enc.state = 1;
    pparam->sig.digestOn = 1;
    pparam->sig.countOn = 1;
    pparam->object.count = 6;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerInit2(FmtLibPdfMakerParam* pparam, int number, const char* directory) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerInit2", "pparam");
    const struct {
        FMTLIBPdfDiskParam* disk;
        const char* suffix;
    } files[] = {{pparam->object.xrefFile, "fmtl_pdf_makerxref.tmp"},
                 {pparam->sig.signFile, "fmtl_pdf_makersign.tmp"},
                 {pparam->sig.appeaFile, "fmtl_pdf_makersigappea.tmp"}};
    for (const auto& f : files) {
        if (int32_t rc = FmtLibPdfDiskSetParam(f.disk, number, directory, f.suffix)) {
            FmtLibPdfDiag("FmtLibPdfMakerInit2() HDD error.\n");
            return rc;
        }
    }
    if (int32_t rc = FmtLibPdfMakerDeleteTmp(pparam)) return rc;
    if (int32_t rc = FmtLibPdfEncDiskInit(pparam->enc.hdl, number, directory)) {
        FmtLibPdfDiag("FmtLibPdfMakerInit2() FmtLibPdfEncDiskInit error.\n");
        return rc;
    }
    if (int32_t rc = FmtLibPdfSigDiskInit(pparam->sig.hdl, number, directory)) {
        FmtLibPdfDiag("FmtLibPdfMakerInit2() FmtLibPdfSigDiskInit error.\n");
        return rc;
    }
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerEnd(FmtLibPdfMakerParam* pparam) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerEnd", "pparam");
    int32_t result = FMTL_PDF_MAKER_OK;
    // The task's files go with it, whatever state the file was left in.
    FmtLibPdfMakerCloseAppea(pparam);
    FmtLibPdfMakerDeleteTmp(pparam);
    for (FMTLIBPdfDiskParam** disk : {&pparam->object.xrefFile, &pparam->sig.signFile, &pparam->sig.appeaFile}) {
        if (*disk == nullptr) continue;
        if (int32_t rc = FmtLibPdfDiskEnd(*disk); rc != 0 && result == 0) {
            FmtLibPdfDiag("FmtLibPdfMakerEnd() HDD error.\n");
            result = rc;
        }
        *disk = nullptr;
    }
    if (pparam->enc.hdl != nullptr) {
        if (int32_t rc = FmtLibPdfEncDestroy(pparam->enc.hdl); rc != 0 && result == 0) {
            FmtLibPdfDiag("FmtLibPdfMakerEnd() FmtLibPdfEncDestroy error.\n");
            result = rc;
        }
        pparam->enc.hdl = nullptr;
    }
    if (pparam->sig.hdl != nullptr) {
        if (int32_t rc = FmtLibPdfSigDestroy(pparam->sig.hdl); rc != 0 && result == 0) {
            FmtLibPdfDiag("FmtLibPdfMakerEnd() FmtLibPdfSigDestroy error.\n");
            result = rc;
        }
        pparam->sig.hdl = nullptr;
    }
    std::free(pparam->image.paramTbl);
    std::free(pparam->page.objnoTbl);
    std::free(pparam->object.xrefTbl);
    pparam->image.paramTbl = nullptr;
    pparam->page.objnoTbl = nullptr;
    pparam->object.xrefTbl = nullptr;
    return result;
}

int32_t FmtLibPdfMakerInitParam(FmtLibPdfMakerParam* pparam) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerInitParam", "pparam");
    pparam->resume = -1;
    pparam->object.count = 6;
    pparam->object.fileSize = 0;
    pparam->object.startxref = 0;
    pparam->object.infoOffset = 0;
    std::memset(pparam->object.xrefTbl, 0, kFmtLibPdfXrefBlock * sizeof(uint32_t));
    FmtLibPdfMakerCloseAppea(pparam);
    FmtLibPdfMakerDeleteTmp(pparam);
    auto* tbl = pparam->page.objnoTbl;
    const uint16_t maxPages = pparam->page.maxPages;
    pparam->page = {};
    pparam->page.objnoTbl = tbl;
    pparam->page.maxPages = maxPages;
    std::memset(tbl, 0, size_t(maxPages) * sizeof(int32_t));
    auto* images = pparam->image.paramTbl;
    pparam->image = {};
    pparam->image.paramTbl = images;
    std::memset(images, 0, kFmtLibPdfMaxImages * sizeof(FmtLibPdfMakerImageEntry));
    pparam->enc.on = 0;
    pparam->enc.aes = 0;
    pparam->enc.dicNo = -1;
    pparam->enc.state = 1;
    int32_t result = FMTL_PDF_MAKER_OK;
    if (int32_t rc = FmtLibPdfEncCancel(pparam->enc.hdl)) {
        FmtLibPdfDiag("FmtLibPdfMakerInitParam() FmtLibPdfEncCancel error.\n");
        result = rc;
    }
    {
        auto* signFile = pparam->sig.signFile;
        auto* appeaFile = pparam->sig.appeaFile;
        auto* hdl = pparam->sig.hdl;
        pparam->sig = {};
        pparam->sig.signFile = signFile;
        pparam->sig.appeaFile = appeaFile;
        pparam->sig.hdl = hdl;
        pparam->sig.digestOn = 1;
        pparam->sig.countOn = 1;
    }
    if (int32_t rc = FmtLibPdfSigCancel(pparam->sig.hdl); rc != 0 && result == 0) {
        FmtLibPdfDiag("FmtLibPdfMakerInitParam() FmtLibPdfSigCancel error.\n");
        result = rc;
    }
    std::memset(pparam->fileId, 0, sizeof pparam->fileId);
    return result;
}

int32_t FmtLibPdfMakerSetParam(FmtLibPdfMakerParam* pparam, const FmtLibPdfFileParam* fileparam, uint8_t* version) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetParam", "pparam");
    if (fileparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetParam", "fileparam");
    if (version == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetParam", "version");
    if (fileparam->sec_param == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetParam", "fileparam->sec_param");
    if (fileparam->sig_param == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetParam", "fileparam->sig_param");
    const FmtLibPdfSecParam& sec = *fileparam->sec_param;
    version[0] = 1;
    version[1] = 3;
    if (sec.security == FMTL_PDF_SEQURITY_PASSWORD || sec.security == FMTL_PDF_SEQURITY_CERTIFICATE) {
        const bool password = sec.security == FMTL_PDF_SEQURITY_PASSWORD;
        switch (sec.encrypt) {
        case FMTL_PDF_ENCRYPT_RC4_40:
            if (!password) goto unknown;
            version[1] = 3;
            break;
        case FMTL_PDF_ENCRYPT_RC4_128: version[1] = password ? 4 : 5; break;
        case FMTL_PDF_ENCRYPT_AES_128: version[1] = 6; break;
        default:
        unknown:
            FmtLibPdfDiag("FmtLibPdfMakerSetParam() unknown encrypt type(%d).\n", sec.encrypt);
            return FMTL_PDF_MAKER_ERR_ENCRYPT;
        }
    }
    const bool signing = fileparam->sig_param->type_of_signature != 0;
    if (signing && version[1] <= 5) version[1] = 5;
    if (sec.security != FMTL_PDF_SEQURITY_NONE) {
        if (int32_t rc = FmtLibPdfEncSetFileID(pparam->fileId)) {
            FmtLibPdfDiag("FmtLibPdfMakerSetParam() set file ID err(%d).\n", rc);
            return rc;
        }
        if (int32_t rc = FmtLibPdfEncInitInfo(pparam->enc.hdl, &sec, version, pparam->fileId, fileparam->tib)) {
            FmtLibPdfDiag("FmtLibPdfMakerSetParam() FmtLibPdfEncInitInfo error(%d).\n", rc);
            return rc;
        }
        pparam->enc.on = 1;
        pparam->enc.aes = sec.encrypt == FMTL_PDF_ENCRYPT_AES_128;
    }
    if (signing) {
        if (int32_t rc = FmtLibPdfMakerSetSigParam(pparam, fileparam)) {
            FmtLibPdfDiag("FmtLibPdfMakerSetParam() FmtLibPdfMakerSetSigParam error(%d).\n", rc);
            return rc;
        }
    }
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerObjectStart(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int flags, int32_t* number) {
    if (pparam == nullptr || pbuf == nullptr || number == nullptr)
        return FmtLibPdfMakerDataError("FmtLibPdfMakerObjectStart", "pparam, pbuf, number");
    if ((flags & 2) == 0) *number = ++pparam->object.count;
    if (int32_t rc = FmtLibPdfMakerSetXref(pparam, *number)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%d 0 obj\n", *number)) return rc;
    if (flags & 1) return FmtLibPdfMakerEmit(pparam, pbuf, "<<\n");
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerObjectEnd(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int flags) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerObjectEnd", "pparam, pbuf");
    if (flags & 1) {
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, ">>\n")) return rc;
    }
    return FmtLibPdfMakerEmit(pparam, pbuf, "endobj\n");
}

int32_t FmtLibPdfMakerSetXref(FmtLibPdfMakerParam* pparam, int32_t number) {
    auto& o = pparam->object;
    if (number == kInfoNo) o.infoOffset = o.fileSize;
    if (o.count <= kFmtLibPdfXrefBlock) {
        o.xrefTbl[number - 1] = uint32_t(o.fileSize);
        return FMTL_PDF_MAKER_OK;
    }
    if (number >= 7) {
        const int index = (number - 1) % kFmtLibPdfXrefBlock;
        if (index == 0) {
            if (int32_t rc = FmtLibPdfDiskWrite(o.xrefFile, o.xrefTbl, kFmtLibPdfXrefBlock * 4)) {
                FmtLibPdfDiag("FmtLibPdfMakerSetXref() HDD Error\n");
                return rc;
            }
        }
        o.xrefTbl[index] = uint32_t(o.fileSize);
        return FMTL_PDF_MAKER_OK;
    }
    const uint32_t offset = uint32_t(o.fileSize);
    if (int32_t rc = FmtLibPdfDiskSeekWrite(o.xrefFile, long(number - 1) * 4, SEEK_SET, &offset, 4)) {
        FmtLibPdfDiag("FmtLibPdfMakerSetXref() HDD Error\n");
        return rc;
    }
    return FMTL_PDF_MAKER_OK;
}

void FmtLibPdfMakerXrefEntry(uint32_t offset, char* out) {
    std::snprintf(out, 21, "%010ld 00000 %c\r\n", long(offset), offset == 0 ? 'f' : 'n');
}

void FmtLibPdfMakerPutFileId(const uint8_t* id, char* out) {
    char hex[2 * kFmtLibPdfFileIdSize + 1];
    for (int i = 0; i < kFmtLibPdfFileIdSize; ++i) std::snprintf(hex + 2 * i, 3, "%02X", id[i]);
    std::snprintf(out, 76, "/ID [<%s><%s>]\n", hex, hex);
}

int32_t FmtLibPdfMakerFileHeader(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* version) {
    if (pparam == nullptr || pbuf == nullptr || version == nullptr)
        return FmtLibPdfMakerDataError("FmtLibPdfMakerFileHeader", "pparam, pbuf, version");
    if (pparam->object.fileSize != 0) {
        FmtLibPdfDiag("FmtLibPdfMakerFileHeader() Sequence(position = %ld).\n", long(pparam->object.fileSize));
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    return FmtLibPdfMakerEmit(pparam, pbuf, "%%PDF-%d.%d\n", version[0], version[1]);
}

namespace {

// key, "(", the string's bytes (encrypted for object 1, or escaped as a literal string needs),
// ")"; 0 or the output failure.
int32_t emitInfoString(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const char* key, const uint8_t* value,
                       size_t length) {
    uint8_t escaped[2 * kFmtLibPdfMakerLine];
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%s(", key)) return rc;
    std::memcpy(pparam->line, value, length);
    pparam->line[length] = 0;
    int32_t rc = 0;
    if (pparam->enc.on) {
        rc = FmtLibPdfMakerPutDataMain(pparam, pbuf, reinterpret_cast<const uint8_t*>(pparam->line), int32_t(length),
                                       kInfoNo, FMTL_PDF_ENC_STRING, 0, 1);
    } else {
        const int32_t n = FmtLibPdfEscape(reinterpret_cast<const uint8_t*>(pparam->line), int32_t(length), escaped);
        rc = FmtLibPdfMakerPutDataMain(pparam, pbuf, escaped, n, kInfoNo, FMTL_PDF_ENC_STRING, 0, 0);
    }
    if (rc != 0) return FMTL_PDF_MAKER_ERR_OUTPUT;
    return FmtLibPdfMakerEmit(pparam, pbuf, ")");
}

}  // namespace

int32_t FmtLibPdfMakerFileInfo(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const char* creator,
                               const FmtLibPdfSigTime*, const FmtLibPdfInfoEntry* info, int32_t info_count) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileInfo", "pparam, pbuf");
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileInfo", pparam);
    if (creator == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileInfo", "creator = NULL");
    // Every further entry is whole or the file is not begun: a text cut here would be another.
    if (info_count < 0 || (info_count > 0 && info == nullptr)) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileInfo", "info");
    for (int32_t i = 0; i < info_count; ++i)
        if (info[i].key == nullptr || info[i].key[0] != '/' || std::strlen(info[i].key) > 32 || info[i].length < 0 ||
            info[i].length > kFmtLibPdfMakerLine - 1 || (info[i].length > 0 && info[i].value == nullptr))
            return FmtLibPdfMakerDataError("FmtLibPdfMakerFileInfo", "info entry");
    int32_t number = kInfoNo;
    if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 3, &number)) return rc;
    // A creator longer than the line is cut at a character's start.
    size_t length = std::strlen(creator);
    if (length > size_t(kFmtLibPdfMakerLine - 1)) {
        length = kFmtLibPdfMakerLine - 1;
        while (length > 0 && (uint8_t(creator[length]) & 0xC0) == 0x80) --length;
    }
    for (const char* key : {"/Creator", "/Producer"})
        if (int32_t rc = emitInfoString(pparam, pbuf, key, reinterpret_cast<const uint8_t*>(creator), length)) return rc;
    for (int32_t i = 0; i < info_count; ++i)
        if (int32_t rc = emitInfoString(pparam, pbuf, info[i].key, info[i].value, size_t(info[i].length))) return rc;
    return FmtLibPdfMakerObjectEnd(pparam, pbuf, 1);
}

int32_t FmtLibPdfMakerFileCatalog(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileCatalog", "pparam, pbuf");
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileCatalog", pparam);
    int32_t number = kCatalogNo;
    if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 3, &number)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Type /Catalog\n/Pages %d 0 R\n", kPagesNo)) return rc;
    if (pparam->sig.on) {
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/AcroForm %d 0 R\n", pparam->sig.acroFormNo)) return rc;
    }
    return FmtLibPdfMakerObjectEnd(pparam, pbuf, 1);
}

int32_t FmtLibPdfMakerFilePages(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFilePages", "pparam, pbuf");
    if (pparam->page.num == 0) {
        FmtLibPdfDiag("FmtLibPdfMakerFilePages() Sequence(page_num = 0).\n");
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFilePages", pparam);
    int32_t first = 0;
    if (pparam->resume < 0) {
        int32_t number = kPagesNo;
        if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 3, &number)) return rc;
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Type /Pages\n/Count %d\n/Kids [ ", pparam->page.num))
            return rc;
    } else {
        first = pparam->resume;
        pparam->resume = -1;
    }
    for (int32_t i = first; i < pparam->page.num; ++i) {
        if (freeRoom(pbuf) < kFmtLibPdfMakerRoom) {
            pparam->resume = i;
            return FMTL_PDF_MAKER_AGAIN;
        }
        if (i > 0 && i % 10 == 0) {
            if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "\n")) return rc;
        }
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%d 0 R ", pparam->page.objnoTbl[i])) return rc;
    }
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "]\n")) return rc;
    if (int32_t rc = FmtLibPdfMakerObjectEnd(pparam, pbuf, 1)) return rc;
    pparam->page.num = 0;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerFileEncrypt(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileEncrypt", "pparam, pbuf");
    if (!pparam->enc.on) return FMTL_PDF_MAKER_OK;
    if (pparam->enc.dicNo < 0) {
        int32_t number = 0;
        if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 1, &number)) return rc;
        pparam->enc.dicNo = number;
    }
    uint8_t* at = pbuf->pBuf + pbuf->fill;
    FmtLibPdfOutBuf room{freeRoom(pbuf), 0, at};
    int32_t written = 0;
    const int32_t rc = FmtLibPdfEncReadDic(pparam->enc.hdl, &room, &written);
    if (rc < 0) {
        FmtLibPdfDiag("FmtLibPdfMakerFileEncrypt() FmtLibPdfEncReadDic err.\n");
        return rc;
    }
    pbuf->fill += written;
    if (int32_t out = FmtLibPdfMakerOutPutData(pparam, at, written)) return out;
    if (rc == FMTL_PDF_ENC_MORE || freeRoom(pbuf) < kFmtLibPdfMakerRoom) return FMTL_PDF_MAKER_AGAIN;
    return FmtLibPdfMakerObjectEnd(pparam, pbuf, 1);
}

int32_t FmtLibPdfMakerFileXref(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileXref", "pparam, pbuf");
    auto& o = pparam->object;
    // A signed file's table was written ahead into the sign file, before the signature.
    if (pparam->sig.on && pparam->sig.countOn) return FmtLibPdfMakerCopySigned(pparam, pbuf, pparam->sig.xrefLeft, false);
    if (o.infoOffset == 0) {
        FmtLibPdfDiag("FmtLibPdfMakerFileXref() Sequence(No data in PDF file).\n");
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileXref", pparam);
    const bool spilled = o.count > kFmtLibPdfXrefBlock;
    int32_t first = 0;
    if (pparam->resume < 0) {
        // Written ahead of a signature, the table lands after the signature dictionary.
        o.startxref = o.fileSize;
        if (pparam->sig.on && !pparam->sig.countOn) o.startxref += pparam->sig.tailSize + int32_t(pparam->sig.dicSize);
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "xref\n0 %d\n0000000000 65535 f\r\n", o.count + 1)) return rc;
        if (spilled) {
            const int last = o.count % kFmtLibPdfXrefBlock == 0 ? kFmtLibPdfXrefBlock : o.count % kFmtLibPdfXrefBlock;
            if (int32_t rc = FmtLibPdfDiskWrite(o.xrefFile, o.xrefTbl, last * 4)) {
                FmtLibPdfDiag("FmtLibPdfMakerFileXref() HDD Error\n");
                return rc;
            }
        }
    } else {
        first = pparam->resume;
        pparam->resume = -1;
    }
    char entry[21];
    for (int32_t i = first; i < o.count; ++i) {
        if (freeRoom(pbuf) < kFmtLibPdfMakerRoom) {
            pparam->resume = i;
            return FMTL_PDF_MAKER_AGAIN;
        }
        if (spilled && i % kFmtLibPdfXrefBlock == 0) {
            const int entries = o.count - i < kFmtLibPdfXrefBlock ? o.count - i : kFmtLibPdfXrefBlock;
            if (int32_t rc = readBlock(pparam, entries)) return rc;
        }
        FmtLibPdfMakerXrefEntry(o.xrefTbl[i % kFmtLibPdfXrefBlock], entry);
        if (FmtLibPdfMakerPutWordMain(pparam, pbuf, entry, 0, 0, 0, 0) != 0) return FMTL_PDF_MAKER_ERR_OUTPUT;
    }
    if (spilled) {
        if (int32_t rc = FmtLibPdfDiskDelete(o.xrefFile)) return rc;
    }
    o.infoOffset = 0;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerFileTrailer(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileTrailer", "pparam, pbuf");
    auto& o = pparam->object;
    if (pparam->sig.on && pparam->sig.countOn) return FmtLibPdfMakerCopySigned(pparam, pbuf, pparam->sig.trailerLeft, true);
    if (o.startxref == 0) {
        FmtLibPdfDiag("FmtLibPdfMakerFileTrailer() Sequence(Nothing xref).\n");
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileTrailer", pparam);
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "trailer\n<<\n/Size %d\n/Root %d 0 R\n", o.count + 1, kCatalogNo))
        return rc;
    if (pparam->enc.on) {
        char id[76];
        FmtLibPdfMakerPutFileId(pparam->fileId, id);
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Encrypt %d 0 R\n%s", pparam->enc.dicNo, id)) return rc;
    }
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Info %d 0 R\n>>\nstartxref\n%ld\n%%%%EOF\n", kInfoNo,
                                        long(o.startxref)))
        return rc;
    o.startxref = 0;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerPutWordMain(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const char* text, int32_t objno,
                                  int32_t dataType, int more, int encrypt) {
    if (text == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerPutWordMain", "inbuf");
    const size_t length = std::strlen(text);
    if (length > size_t(kMaxFileSize)) {
        FmtLibPdfDiag("FmtLibPdfMakerPutWordMain() Internal error(strlen)\n");
        return FMTL_PDF_MAKER_ERR_MEMORY;
    }
    const int32_t rc = FmtLibPdfMakerPutDataMain(pparam, pbuf, reinterpret_cast<const uint8_t*>(text),
                                                 int32_t(length), objno, dataType, more, encrypt);
    if (rc != 0) FmtLibPdfDiag("FmtLibPdfMakerPutWordMain() error.\n");
    return rc;
}

int32_t FmtLibPdfMakerPutDataMain(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* data,
                                  int32_t length, int32_t objno, int32_t dataType, int more, int encrypt) {
    if (pparam == nullptr || pbuf == nullptr || data == nullptr || length < 0)
        return FmtLibPdfMakerDataError("FmtLibPdfMakerPutDataMain", "pparam, pbuf, data");
    const int32_t before = pbuf->fill;
    uint8_t* at = pbuf->pBuf + before;
    if (encrypt == 1 && pparam->enc.on) {
        if (int32_t rc = FmtLibPdfMakerEncryptData(pparam, pbuf, data, length, objno, dataType, more)) {
            FmtLibPdfDiag("FmtLibPdfMakerPutDataMain() EncryptData error.\n");
            return rc;
        }
    } else {
        if (length > freeRoom(pbuf)) {
            FmtLibPdfDiag("FmtLibPdfMakerPutDataMain() Internal buffer error\n");
            return FMTL_PDF_MAKER_ERR_MEMORY;
        }
        if (length > 0) std::memcpy(at, data, size_t(length));
        pbuf->fill += length;
    }
    return FmtLibPdfMakerOutPutData(pparam, at, pbuf->fill - before);
}

int32_t FmtLibPdfMakerEncryptData(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* data,
                                  int32_t length, int32_t objno, int32_t dataType, int more) {
    if (pparam->enc.state == 1) {
        const FmtLibPdfObjRef ref{objno, 0};
        if (int32_t rc = FmtLibPdfEncEncryptStart(pparam->enc.hdl, &ref, dataType)) {
            FmtLibPdfDiag("FmtLibPdfMakerEncryptData() FmtLibPdfEncEncryptStart err.\n");
            return rc;
        }
        pparam->enc.state = 2;
    }
    if (length > 0) {
        FmtLibPdfOutBuf room{freeRoom(pbuf), 0, pbuf->pBuf + pbuf->fill};
        const int32_t n = FmtLibPdfEncEncryptProceed(pparam->enc.hdl, &room, data, length);
        if (n < 0) {
            FmtLibPdfDiag("FmtLibPdfMakerEncryptData() FmtLibPdfEncEncryptProceed() err.\n");
            FmtLibPdfOutBuf rest{freeRoom(pbuf), 0, pbuf->pBuf + pbuf->fill};
            if (FmtLibPdfEncEncryptEnd(pparam->enc.hdl, &rest) < 0)
                FmtLibPdfDiag("FmtLibPdfMakerEncryptData() FmtLibPdfEncEncryptEnd() err.\n");
            pparam->enc.state = 1;
            return n;
        }
        pbuf->fill += n;
    }
    if (more) return FMTL_PDF_MAKER_OK;
    FmtLibPdfOutBuf room{freeRoom(pbuf), 0, pbuf->pBuf + pbuf->fill};
    const int32_t n = FmtLibPdfEncEncryptEnd(pparam->enc.hdl, &room);
    pparam->enc.state = 1;
    if (n < 0) {
        FmtLibPdfDiag("FmtLibPdfMakerEncryptData() FmtLibPdfEncEncryptEnd err.\n");
        return n;
    }
    pbuf->fill += n;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerOutPutData(FmtLibPdfMakerParam* pparam, const uint8_t* data, int32_t length) {
    if (int32_t rc = FmtLibPdfMakerDigestData(pparam, data, length)) {
        FmtLibPdfDiag("FmtLibPdfMakerOutPutData() FmtLibPdfMakerDigestData error.\n");
        return rc;
    }
    return FmtLibPdfMakerAddFileSize(pparam, length);
}

int32_t FmtLibPdfMakerDigestData(FmtLibPdfMakerParam* pparam, const uint8_t* data, int32_t length) {
    if (!pparam->sig.on || !pparam->sig.digestOn || length <= 0) return FMTL_PDF_MAKER_OK;
    if (pparam->sig.hdl == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerDigestData", "pparam->sig.hdl");
    if (int32_t rc = FmtLibPdfSigAddDigest(pparam->sig.hdl, data, length)) {
        FmtLibPdfDiag("FmtLibPdfMakerDigestData() ZoviRuv FmtLibPdfSigAddDigest error.\n");
        return rc;
    }
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerAddFileSize(FmtLibPdfMakerParam* pparam, int32_t length) {
    if (!pparam->sig.countOn) return FMTL_PDF_MAKER_OK;
    const int64_t sum = int64_t(pparam->object.fileSize) + length;
    if (sum > kMaxFileSize) {
        FmtLibPdfDiag("FmtLibPdfMakerAddFileSize() File size error(file_size = %d).\n", int32_t(uint32_t(sum)));
        FmtLibPdfDiag("FmtLibPdfMakerAddFileSize() File size error(max_size = %d).\n", kMaxFileSize);
        return FMTL_PDF_MAKER_ERR_MEMORY;
    }
    pparam->object.fileSize = int32_t(sum);
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerCloseAppea(FmtLibPdfMakerParam* pparam) {
    if (pparam == nullptr || pparam->sig.appeaFile == nullptr) return FMTL_PDF_MAKER_OK;
    if (pparam->sig.appeaFile->status < FMTL_PDF_DISK_CLOSED) return FMTL_PDF_MAKER_OK;
    return FmtLibPdfDiskClose(pparam->sig.appeaFile);
}

int32_t FmtLibPdfMakerDeleteTmp(FmtLibPdfMakerParam* pparam) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerDeleteTmp", "pparam");
    int32_t result = FMTL_PDF_MAKER_OK;
    for (FMTLIBPdfDiskParam* disk : {pparam->object.xrefFile, pparam->sig.signFile}) {
        if (disk == nullptr || disk->status < FMTL_PDF_DISK_NO_HDD) continue;
        if (int32_t rc = FmtLibPdfDiskDelete(disk); rc != 0 && result == 0) result = rc;
    }
    return result;
}
