// The PDF maker's public calls: one task turns pages (one coded image or an IMS stream each)
// into one PDF file that the caller takes out of the task's output buffer piece by piece. The
// converter under them drives the input parser and the document writer in a fixed order and
// maps every internal failure onto a public status.
#pragma once

#include <cstdint>

#include "FmtLibPdfMaker.h"
#include "FmtLibPdfParser.h"

constexpr int32_t kFmtLibPdfOutBufSize = 30928;

enum : int32_t {  // results
    FMTL_PDF_DONE = 0,
    FMTL_PDF_NEED_INPUT = 1,
    FMTL_PDF_OUTPUT = 2,
    FMTL_PDF_ACCEPTED = 4,
    FMTL_PDF_PAGE_DONE = 16,
};

enum : int32_t {  // public failures
    FMTL_PDF_ERR_STATUS = 0x10001001,
    FMTL_PDF_ERR_ARGUMENT = 0x10001002,
    FMTL_PDF_ERR_WRITER = 0x10001008,
    FMTL_PDF_ERR_FILE = 0x10001010,
    FMTL_PDF_ERR_FILE_MEMORY = 0x10001020,
    FMTL_PDF_ERR_DATA = 0x10001040,
    FMTL_PDF_ERR_INTERNAL = 0x10001100,
    FMTL_PDF_ERR_MEMORY = 0x10002001,
    FMTL_PDF_ERR_IMS_SHORT = 0x10008100,
    FMTL_PDF_ERR_IMS_HEADER = 0x10008101,
    FMTL_PDF_ERR_IMS_RECORD = 0x10008102,
    FMTL_PDF_ERR_IMS_TRAILER = 0x10008104,
    FMTL_PDF_ERR_SIGNING = 0x10008110,
};

struct FMTLIBPdfParam {
    uint8_t status;
    uint8_t substatus;
    int32_t pageSize;  // bytes handed out since the page began
    bool handed;       // the buffer's bytes were handed out and counted, not yet taken
    FmtLibPdfOutBuf out;
    FmtLibPdfParserParam parser;
    FmtLibPdfMakerParam maker;
    FmtLibPdfImageParam image;
};

struct FmtLibPdfTaskInitParam {
    FMTLIBPdfParam** handle;
    uint16_t max_pages;  // 1 to 8191
};

// One page as the caller describes it; read during FmtLibPdfPageInit only.
struct FmtLibPdfPageInParam {
    uint8_t type;        // 0 one coded image, 1 an IMS stream
    uint16_t rotate;
    int32_t pageWidth, pageHeight;  // 0.01 mm; 0 from the image
    int32_t xOffset, yOffset;
    int32_t image_size;  // one image: coded bytes, 0 when not known
    int32_t width, height;
    uint8_t ComponentsPerPixel;
    uint8_t BitsPerComponent;
    uint8_t ColorSpace;  // 0 bi-level, 1 gray, 2 YCbCr
    uint8_t compression; // 3 MH, 4 MMR, 7 JPEG
    int32_t resx, resy;
};

// Every call takes the caller's task number first (it names the task's temporary files, in
// FmtLibPdfTaskInit2 only) and returns a result above or a public failure. The trailing
// pointers are the caller's output variables; each must be given.
int32_t FmtLibPdfTaskInit(int number, const FmtLibPdfTaskInitParam* param);
int32_t FmtLibPdfTaskInit2(int number, FMTLIBPdfParam* handle, const char* const* directory);
int32_t FmtLibPdfFileInit(int number, FMTLIBPdfParam* handle, const FmtLibPdfFileParam* fileparam);
int32_t FmtLibPdfPageInit(int number, FMTLIBPdfParam* handle, const FmtLibPdfPageInParam* page, int32_t* chunkSize,
                          const uint8_t** data, int32_t* size);
int32_t FmtLibPdfGetProcessData(int number, FMTLIBPdfParam* handle, const uint8_t** data, int32_t* size,
                                int32_t* chunkSize);
int32_t FmtLibPdfPutOriginalData(int number, FMTLIBPdfParam* handle, const uint8_t* input, int32_t inputSize,
                                 const uint8_t** data, int32_t* size);
// The PDF bytes to write come out through data and size with the result 2.
int32_t FmtLibPdfConvertData(int number, FMTLIBPdfParam* handle, const void* check, const uint8_t** data,
                             int32_t* size);
int32_t FmtLibPdfBufferEnd(int number, FMTLIBPdfParam* handle, const uint8_t** data, int32_t* size);
int32_t FmtLibPdfPageEnd(int number, FMTLIBPdfParam* handle, const uint8_t** data, int32_t* size, int32_t* pageSize);
int32_t FmtLibPdfFileEnd(int number, FMTLIBPdfParam* handle, const uint8_t** data, int32_t* size);
int32_t FmtLibPdfTaskEnd(int number, FMTLIBPdfParam* handle);
int32_t FmtLibPdfCancel(int number, FMTLIBPdfParam* handle);

// The public status of an internal code of any layer.
int32_t FmtLibPdfCvtError(int32_t error_num);
