// The PDF maker's input side: a page given as one coded image or as an IMS stream, taken in
// chunks and turned into events for the converter (an image's description, pieces of its data,
// a request for more input), with the page's size in pixels and its resolution.
#pragma once

#include <cstdint>

#include "FmtLibPdfMaker.h"

constexpr int32_t kFmtLibPdfInbufSize = 30900;  // the largest chunk taken
constexpr int32_t kFmtLibPdfImsRecord = 68;     // an object record: type and 16 words
constexpr int32_t kFmtLibPdfMaxWidth = 10300;

enum : int32_t {
    FMTL_PDF_PARSER_NEED_DATA = 1,
    FMTL_PDF_PARSER_IMAGE = 2,
    FMTL_PDF_PARSER_DATA = 3,
    FMTL_PDF_PARSER_LAST_DATA = 4,
    FMTL_PDF_PARSER_ERR_MEMORY = -1,
    FMTL_PDF_PARSER_ERR_STATUS = -2,
    FMTL_PDF_PARSER_ERR_DATA = -3,
    FMTL_PDF_PARSER_ERR_SHORT = -6,    // a word needed beyond the chunk
    FMTL_PDF_PARSER_ERR_HEADER = -7,
    FMTL_PDF_PARSER_ERR_RECORD = -8,
    FMTL_PDF_PARSER_ERR_TRAILER = -9,
};

enum : uint8_t {
    FMTL_PDF_INPUT_ONE_IMAGE = 0,
    FMTL_PDF_INPUT_IMS = 1,
};

// What the page record gives the parser.
struct FmtLibPdfParserInParam {
    uint8_t type;        // FMTL_PDF_INPUT_*
    int32_t image_size;  // one image: coded bytes, 0 when not known
    int32_t width, height;
    uint8_t ComponentsPerPixel;
    uint8_t BitsPerComponent;
    uint8_t ColorSpace;  // 0 bi-level, 1 gray, 2 YCbCr
    uint8_t compression; // 3 MH, 4 MMR, 7 JPEG
    int32_t resx, resy;
};

struct FmtLibPdfParserBuf {
    int32_t size;
    int32_t fill;
    int32_t offset;
    const uint8_t* data;
};

struct FmtLibPdfParserParam {
    uint8_t status;
    uint8_t type;
    int32_t objects;         // records read on this page
    int32_t width, height;
    int32_t resx, resy;
    FmtLibPdfParserBuf inbuf;
    int32_t tmpFill;         // bytes of a cut record or terminator kept in tmp
    uint8_t* tmp;            // kFmtLibPdfImsRecord
    FmtLibPdfImageParam image;
    int32_t delivered;       // data bytes of the current image handed out
    int32_t padding;         // bytes after the last object's data still to skip, up to 3
};

int32_t FmtLibPdfParserInit(FmtLibPdfParserParam* pparam);
int32_t FmtLibPdfParserEnd(FmtLibPdfParserParam* pparam);
int32_t FmtLibPdfParserInitParam(FmtLibPdfParserParam* pparam);
int32_t FmtLibPdfParserGetInbufSize(FmtLibPdfParserParam* pparam, int32_t* size);
int32_t FmtLibPdfParserSetParam(FmtLibPdfParserParam* pparam, const FmtLibPdfParserInParam* inparam);
int32_t FmtLibPdfParserSetData(FmtLibPdfParserParam* pparam, const uint8_t* data, int32_t size);
// 1 more input wanted, 2 a description in pimage, 3 a piece of data, 4 the image's last piece.
int32_t FmtLibPdfParserGetImage(FmtLibPdfParserParam* pparam, FmtLibPdfImageParam* pimage, const uint8_t** data,
                                int32_t* size);
int32_t FmtLibPdfParserGetPageParam(FmtLibPdfParserParam* pparam, int32_t* media_size, int32_t* res);
