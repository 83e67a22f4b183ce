// The PDF maker's task: the public calls check their arguments, the converter under them keeps
// the task's state and drives the input parser and the document writer.
#include "FmtLibPdfTask.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "FmtLibPdfDiag.h"

namespace {

enum : uint8_t {
    kIdle = 0,
    kFileStarted = 1,
    kFileEnding = 2,
    kPageStarted = 3,
    kPageDone = 4,
    kPageEnding = 5,
    kFeeding = 6,
    kInputEnded = 7,
};

enum : uint8_t {  // the image sub-state while feeding
    kNoImage = 0,
    kImageOpen = 1,
    kImageComplete = 2,
};

constexpr int32_t kMaxPageSize = 2147483647;

int32_t invalid(const char* function) {
    FmtLibPdfDiag("%s() Invalid argument.\n", function);
    return FMTL_PDF_ERR_ARGUMENT;
}

int32_t statusError(const char* function, int status) {
    FmtLibPdfDiag("%s() Status error(status = %d).\n", function, status);
    return FMTL_PDF_ERR_STATUS;
}

// What a public status of a step's result is: results pass, failures are mapped.
int32_t mapped(int32_t rc) { return rc < 0 ? FmtLibPdfCvtError(rc) : rc; }

int32_t putOutbuf(FMTLIBPdfParam* h, const uint8_t** data, int32_t* size) {
    *data = h->out.pBuf;
    *size = h->out.fill;
    // Bytes handed out again, not yet taken, are counted once.
    if (!h->handed) {
        if (h->pageSize > kMaxPageSize - h->out.fill) {
            FmtLibPdfDiag("FmtLibPdfCvtPutOutbuf() Page size error(Page size = %d).\n",
                          int32_t(uint32_t(h->pageSize) + uint32_t(h->out.fill)));
            FmtLibPdfDiag("FmtLibPdfCvtPutOutbuf() Page size error(Max size = %d).\n", kMaxPageSize);
            return FmtLibPdfCvtError(FMTL_PDF_MAKER_ERR_DATA);
        }
        h->pageSize += h->out.fill;
        h->handed = true;
    }
    return FMTL_PDF_OUTPUT;
}

int32_t busy(FMTLIBPdfParam* h) {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    FmtLibPdfImageParam image{};
    const int32_t rc = FmtLibPdfParserGetImage(&h->parser, &image, &data, &size);
    if (rc < 0) return rc;
    switch (rc) {
    case FMTL_PDF_PARSER_NEED_DATA: return 1;
    case FMTL_PDF_PARSER_IMAGE:
        if (h->substatus == kImageComplete) {
            if (int32_t t = FmtLibPdfMakerImageTrailer(&h->maker, &h->out)) return t;
            h->substatus = kNoImage;
        }
        if (h->substatus != kNoImage) {
            FmtLibPdfDiag("FmtLibPdfCvtBusy() Status error(substatus = %d).\n", h->substatus);
            return FMTL_PDF_MAKER_ERR_SEQUENCE;
        }
        if (int32_t t = FmtLibPdfMakerImageHeader(&h->maker, &h->out, &image)) return t;
        h->substatus = kImageOpen;
        return 0;
    case FMTL_PDF_PARSER_DATA:
    case FMTL_PDF_PARSER_LAST_DATA:
        if (h->substatus != kImageOpen) {
            FmtLibPdfDiag("FmtLibPdfCvtBusy() Status error(substatus = %d).\n", h->substatus);
            return FMTL_PDF_MAKER_ERR_SEQUENCE;
        }
        if (size <= 0) {
            FmtLibPdfDiag("FmtLibPdfCvtBusy() Image size error(size = %d).\n", size);
            return FMTL_PDF_MAKER_ERR_DATA;
        }
        if (int32_t t = FmtLibPdfMakerImageData(&h->maker, &h->out, data, size)) return t;
        if (rc == FMTL_PDF_PARSER_LAST_DATA) h->substatus = kImageComplete;
        return 0;
    default:
        FmtLibPdfDiag("FmtLibPdfCvtBus() FmtLibPdfParserGetImage Result error(result = %d).\n", rc);
        return -5;
    }
}

using Step = int32_t (*)(FmtLibPdfMakerParam*, FmtLibPdfOutBuf*);

const Step kFileSteps[] = {
    FmtLibPdfMakerFileForm,    FmtLibPdfMakerFileCatalog, FmtLibPdfMakerFileAppeaData, FmtLibPdfMakerFileN0,
    FmtLibPdfMakerFileN2,      FmtLibPdfMakerFileSecondLv, FmtLibPdfMakerFileTopLv,     FmtLibPdfMakerFileAnnot,
    FmtLibPdfMakerFilePages,   FmtLibPdfMakerFileEncrypt,  FmtLibPdfMakerFileSignature, FmtLibPdfMakerFileXref,
    FmtLibPdfMakerFileTrailer,
};
constexpr int kFileStepCount = int(sizeof kFileSteps / sizeof kFileSteps[0]);

// --- The converter ---

int32_t cvtTaskInit(FMTLIBPdfParam** out, uint16_t max_pages) {
    auto* h = static_cast<FMTLIBPdfParam*>(std::calloc(1, sizeof(FMTLIBPdfParam)));
    if (h == nullptr) {
        FmtLibPdfDiag("FmtLibPdfCvtTaskInit() : malloc() error(FMTLIBPdfParam).\n");
        return FMTL_PDF_ERR_MEMORY;
    }
    h->out.pBuf = static_cast<uint8_t*>(std::calloc(1, kFmtLibPdfOutBufSize));
    if (h->out.pBuf == nullptr) {
        FmtLibPdfDiag("FmtLibPdfCvtTaskInit() : malloc() error(Output Buffer).\n");
        std::free(h);
        return FMTL_PDF_ERR_MEMORY;
    }
    h->out.size = kFmtLibPdfOutBufSize;
    if (int32_t rc = FmtLibPdfParserInit(&h->parser)) {
        std::free(h->out.pBuf);
        std::free(h);
        return FmtLibPdfCvtError(rc);
    }
    if (int32_t rc = FmtLibPdfMakerInit(&h->maker, max_pages)) {
        FmtLibPdfParserEnd(&h->parser);
        std::free(h->out.pBuf);
        std::free(h);
        return FmtLibPdfCvtError(rc);
    }
    h->status = kIdle;
    *out = h;
    return 0;
}

int32_t cvtConvertData(FMTLIBPdfParam* h, const uint8_t** data, int32_t* size) {
    const char* f = "FmtLibPdfCvtConvertData";
    if (h->status == kIdle || h->status == kFileStarted || h->status == kPageStarted || h->status == kPageDone)
        return statusError(f, h->status);
    if (h->out.fill > 0) {
        if (h->status == kFeeding || h->substatus == 0) return putOutbuf(h, data, size);
        return FMTL_PDF_ERR_DATA;
    }
    // A failed step leaves the file unusable: its temporary files go at once.
    auto failed = [h](int32_t rc) {
        FmtLibPdfMakerDeleteTmp(&h->maker);
        return FmtLibPdfCvtError(rc);
    };
    switch (h->status) {
    case kFeeding: {
        const int32_t rc = busy(h);
        if (rc < 0) return failed(rc);
        if (rc == 1) return FMTL_PDF_NEED_INPUT;
        break;
    }
    case kInputEnded:
        if (int32_t rc = FmtLibPdfMakerImageTrailer(&h->maker, &h->out)) return failed(rc);
        break;
    case kPageEnding: {
        if (h->substatus >= 2) return FMTL_PDF_PAGE_DONE;
        int32_t media[2] = {}, res[2] = {};
        if (int32_t rc = FmtLibPdfParserGetPageParam(&h->parser, media, res)) return failed(rc);
        const int32_t rc = h->substatus == 0
                               ? FmtLibPdfMakerPageContent(&h->maker, &h->out, media[0], media[1], res[0], res[1])
                               : FmtLibPdfMakerPagePage(&h->maker, &h->out, media[0], media[1], res[0], res[1]);
        if (rc < 0) return failed(rc);
        if (rc == 0) ++h->substatus;
        break;
    }
    case kFileEnding: {
        if (h->substatus >= kFileStepCount) {
            h->status = kIdle;
            h->substatus = 0;
            return FMTL_PDF_DONE;
        }
        const int32_t rc = kFileSteps[h->substatus](&h->maker, &h->out);
        if (rc < 0) return failed(rc);
        if (rc == 0) ++h->substatus;
        break;
    }
    default: return statusError(f, h->status);
    }
    return putOutbuf(h, data, size);
}

}  // namespace

int32_t FmtLibPdfCvtError(int32_t error_num) {
    switch (error_num) {
    case -1: return FMTL_PDF_ERR_MEMORY;
    case -2: return FMTL_PDF_ERR_STATUS;
    case -3: return FMTL_PDF_ERR_DATA;
    case -4: return FMTL_PDF_ERR_WRITER;
    case -5: return FMTL_PDF_ERR_INTERNAL;
    case -6: return FMTL_PDF_ERR_IMS_SHORT;
    case -7: return FMTL_PDF_ERR_IMS_HEADER;
    case -8: return FMTL_PDF_ERR_IMS_RECORD;
    case -9: return FMTL_PDF_ERR_IMS_TRAILER;
    case -10: return FMTL_PDF_ERR_FILE;
    case -11: return FMTL_PDF_ERR_FILE_MEMORY;
    case -12: return FMTL_PDF_ERR_WRITER;
    case -21: return FMTL_PDF_ERR_SIGNING;
    default:
        if ((error_num <= -13 && error_num >= -20) || error_num == -22 || error_num == -23) return FMTL_PDF_ERR_DATA;
        FmtLibPdfDiag("FmtLibPdfCvtError() Unknown error(error_num = %d).\n", error_num);
        return FMTL_PDF_ERR_INTERNAL;
    }
}

int32_t FmtLibPdfTaskInit(int, const FmtLibPdfTaskInitParam* param) {
    if (param == nullptr || param->handle == nullptr) return invalid("FmtLibPdfTaskInit");
    return cvtTaskInit(param->handle, param->max_pages);
}

int32_t FmtLibPdfTaskInit2(int number, FMTLIBPdfParam* h, const char* const* directory) {
    if (h == nullptr || directory == nullptr) return invalid("FmtLibPdfTaskInit2");
    if (h->status != kIdle) return statusError("FmtLibPdfCvtTaskInit2", h->status);
    return mapped(FmtLibPdfMakerInit2(&h->maker, number, *directory));
}

int32_t FmtLibPdfFileInit(int, FMTLIBPdfParam* h, const FmtLibPdfFileParam* fileparam) {
    if (h == nullptr || fileparam == nullptr) return invalid("FmtLibPdfFileInit");
    if (h->status != kIdle) return statusError("FmtLibPdfCvtFileInit", h->status);
    h->pageSize = 0;
    h->out.fill = 0;
    h->handed = false;
    std::memset(h->out.pBuf, 0, size_t(h->out.size));
    uint8_t version[2] = {};
    if (int32_t rc = FmtLibPdfMakerInitParam(&h->maker)) return FmtLibPdfCvtError(rc);
    auto fail = [h](int32_t rc) {
        // What the refused file had begun goes: its bytes and its temporary files.
        h->out.fill = 0;
        FmtLibPdfMakerInitParam(&h->maker);
        return FmtLibPdfCvtError(rc);
    };
    if (int32_t rc = FmtLibPdfMakerSetParam(&h->maker, fileparam, version)) return fail(rc);
    if (int32_t rc = FmtLibPdfMakerFileHeader(&h->maker, &h->out, version)) return fail(rc);
    if (int32_t rc = FmtLibPdfMakerFileInfo(&h->maker, &h->out, fileparam->creator, fileparam->time, fileparam->info,
                                            fileparam->info_count))
        return fail(rc);
    h->status = kFileStarted;
    h->substatus = 0;
    return 0;
}

int32_t FmtLibPdfPageInit(int, FMTLIBPdfParam* h, const FmtLibPdfPageInParam* page, int32_t* chunkSize,
                          const uint8_t** data, int32_t* size) {
    if (h == nullptr || page == nullptr || chunkSize == nullptr || data == nullptr || size == nullptr)
        return invalid("FmtLibPdfPageInit");
    if (h->status != kFileStarted && h->status != kPageDone) return statusError("FmtLibPdfCvtPageInit", h->status);
    const FmtLibPdfParserInParam parser{page->type,        page->image_size,       page->width,
                                        page->height,      page->ComponentsPerPixel, page->BitsPerComponent,
                                        page->ColorSpace,  page->compression,      page->resx,
                                        page->resy};
    const FmtLibPdfMakerPageIn in{page->rotate, page->pageWidth, page->pageHeight, page->xOffset, page->yOffset};
    FmtLibPdfParserInitParam(&h->parser);
    FmtLibPdfMakerPageParam(&h->maker);
    if (int32_t rc = FmtLibPdfParserSetParam(&h->parser, &parser)) return FmtLibPdfCvtError(rc);
    if (int32_t rc = FmtLibPdfMakerSetPageParam(&h->maker, &in)) return FmtLibPdfCvtError(rc);
    FmtLibPdfParserGetInbufSize(&h->parser, chunkSize);
    h->pageSize = 0;
    h->status = kPageStarted;
    h->substatus = 0;
    return 0;
}

int32_t FmtLibPdfGetProcessData(int, FMTLIBPdfParam* h, const uint8_t** data, int32_t* size, int32_t* chunkSize) {
    if (h == nullptr || data == nullptr || size == nullptr || chunkSize == nullptr)
        return invalid("FmtLibPdfGetProcessData");
    switch (h->status) {
    case kIdle:
    case kFileStarted:
    case kPageDone: return statusError("FmtLibPdfCvtGetProcessData", h->status);
    case kPageStarted:
        // The file's first bytes are still to be handed out with the page's first output.
        h->status = kFeeding;
        h->substatus = kNoImage;
        return FMTL_PDF_ACCEPTED;
    case kInputEnded:
        h->status = kPageEnding;
        h->substatus = 0;
        h->out.fill = 0;
        h->handed = false;
        return FMTL_PDF_ACCEPTED;
    default:
        h->out.fill = 0;
        h->handed = false;
        return FMTL_PDF_ACCEPTED;
    }
}

int32_t FmtLibPdfPutOriginalData(int, FMTLIBPdfParam* h, const uint8_t* input, int32_t inputSize, const uint8_t** data,
                                 int32_t* size) {
    if (h == nullptr || input == nullptr || inputSize <= 0 || data == nullptr || size == nullptr)
        return invalid("FmtLibPdfPutOriginalData");
    if (h->status != kFeeding) return statusError("FmtLibPdfCvtPutOriginalData", h->status);
    if (int32_t rc = FmtLibPdfParserSetData(&h->parser, input, inputSize)) return FmtLibPdfCvtError(rc);
    return FMTL_PDF_ACCEPTED;
}

int32_t FmtLibPdfConvertData(int, FMTLIBPdfParam* h, const void* check, const uint8_t** data, int32_t* size) {
    if (h == nullptr || check == nullptr || data == nullptr || size == nullptr) return invalid("FmtLibPdfConvertData");
    return cvtConvertData(h, data, size);
}

int32_t FmtLibPdfBufferEnd(int, FMTLIBPdfParam* h, const uint8_t** data, int32_t* size) {
    if (h == nullptr || data == nullptr || size == nullptr) return invalid("FmtLibPdfBufferEnd");
    if (h->status != kFeeding) return statusError("FmtLibPdfCvtBufferEnd", h->status);
    if (h->substatus != kImageOpen && h->substatus != kImageComplete) {
        FmtLibPdfDiag("FmtLibPdfCvtBufferEnd() Status error(substatus = %d).\n", h->substatus);
        return FMTL_PDF_ERR_STATUS;
    }
    h->status = kInputEnded;
    h->substatus = 0;
    return FMTL_PDF_ACCEPTED;
}

int32_t FmtLibPdfPageEnd(int, FMTLIBPdfParam* h, const uint8_t** data, int32_t* size, int32_t* pageSize) {
    if (h == nullptr || data == nullptr || size == nullptr || pageSize == nullptr) return invalid("FmtLibPdfPageEnd");
    if (h->status != kPageEnding || h->substatus < 2) return statusError("FmtLibPdfCvtPageEnd", h->status);
    *pageSize = h->pageSize;
    h->status = kPageDone;
    return 0;
}

int32_t FmtLibPdfFileEnd(int, FMTLIBPdfParam* h, const uint8_t** data, int32_t* size) {
    if (h == nullptr || data == nullptr || size == nullptr) return invalid("FmtLibPdfFileEnd");
    if (h->status != kPageDone) return statusError("FmtLibPdfCvtFileEnd", h->status);
    h->status = kFileEnding;
    h->substatus = 0;
    return FMTL_PDF_ACCEPTED;
}

int32_t FmtLibPdfTaskEnd(int, FMTLIBPdfParam* h) {
    if (h == nullptr) return invalid("FmtLibPdfTaskEnd");
    if (int32_t rc = FmtLibPdfMakerEnd(&h->maker)) return FmtLibPdfCvtError(rc);
    if (int32_t rc = FmtLibPdfParserEnd(&h->parser)) return FmtLibPdfCvtError(rc);
    std::free(h->out.pBuf);
    std::free(h);
    return 0;
}

int32_t FmtLibPdfCancel(int, FMTLIBPdfParam* h) {
    if (h == nullptr) return invalid("FmtLibPdfCancel");
    h->status = kIdle;
    h->substatus = 0;
    h->out.fill = 0;
    h->handed = false;
    FmtLibPdfParserInitParam(&h->parser);
    FmtLibPdfMakerInitParam(&h->maker);
    return 0;
}
