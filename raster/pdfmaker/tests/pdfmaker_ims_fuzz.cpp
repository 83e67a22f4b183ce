// Fuzz body over the PDF maker's page input, which comes from callers' files: the first byte
// picks one-image or IMS input, the next two the chunk size (any size, words whole or not), for
// a one-image page the next bytes fill its record; the rest is the page's input. One file is
// driven through the public calls to its end or its first failure, then the task is cancelled
// and ended.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FmtLibPdfTask.h"
#include "fuzz_reader.h"

namespace {

const FmtLibPdfSecParam kNoSecurity{};
const FmtLibPdfSigParam kNoSignature{};
const FmtLibPdfFileParam kFile{"fuzz", nullptr, 0, &kNoSecurity, &kNoSignature};

// The page loop of one page; false at the first failure.
bool page(FMTLIBPdfParam* task, const FmtLibPdfPageInParam& record, const uint8_t* input, size_t length, size_t chunk) {
    const uint8_t* data = nullptr;
    int32_t size = 0, aux = 0;
    if (FmtLibPdfPageInit(0, task, &record, &aux, &data, &size) != 0) return false;
    int32_t rc = FmtLibPdfGetProcessData(0, task, &data, &size, &aux);
    const uint8_t check = 0;
    size_t at = 0;
    // Each round either consumes input or hands out output: the bound only guards the body.
    for (int rounds = 0; rounds < 1000000; ++rounds) {
        switch (rc) {
        case FMTL_PDF_ACCEPTED: rc = FmtLibPdfConvertData(0, task, &check, &data, &size); break;
        case FMTL_PDF_OUTPUT: rc = FmtLibPdfGetProcessData(0, task, &data, &size, &aux); break;
        case FMTL_PDF_NEED_INPUT: {
            const size_t n = chunk < length - at ? chunk : length - at;
            if (n > 0) {
                rc = FmtLibPdfPutOriginalData(0, task, input + at, int32_t(n), &data, &size);
                at += n;
            } else {
                rc = FmtLibPdfBufferEnd(0, task, &data, &size);
            }
            break;
        }
        case FMTL_PDF_PAGE_DONE: {
            int32_t pageSize = 0;
            return FmtLibPdfPageEnd(0, task, &data, &size, &pageSize) == 0;
        }
        default: return false;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    FuzzReader r{d, n};
    FmtLibPdfPageInParam record{};
    record.type = r.byte() & 1;
    size_t chunk = size_t(r.byte()) | size_t(r.byte()) << 8;
    if (chunk == 0) chunk = 30900;
    if (record.type == 0) {
        record.rotate = uint16_t(90 * (r.byte() & 3));
        record.image_size = r.word();
        record.width = r.word() & 0x3FFF;
        record.height = r.word() & 0x3FFF;
        record.ComponentsPerPixel = r.byte();
        record.BitsPerComponent = r.byte();
        record.ColorSpace = r.byte();
        record.compression = r.byte();
        record.resx = record.resy = 200;
    }
    FMTLIBPdfParam* task = nullptr;
    const FmtLibPdfTaskInitParam init{&task, 2};
    if (FmtLibPdfTaskInit(0, &init) != 0) return 0;
    const char* none = "";
    FmtLibPdfTaskInit2(0, task, &none);
    if (FmtLibPdfFileInit(0, task, &kFile) == 0 && page(task, record, r.d, r.n, chunk)) {
        const uint8_t* data = nullptr;
        int32_t size = 0, aux = 0;
        const uint8_t check = 0;
        int32_t rc = FmtLibPdfFileEnd(0, task, &data, &size);
        while (rc == FMTL_PDF_ACCEPTED || rc == FMTL_PDF_OUTPUT)
            rc = rc == FMTL_PDF_OUTPUT ? FmtLibPdfGetProcessData(0, task, &data, &size, &aux)
                                       : FmtLibPdfConvertData(0, task, &check, &data, &size);
    }
    FmtLibPdfCancel(0, task);
    FmtLibPdfTaskEnd(0, task);
    return 0;
}
